#include "platform/gtk/webkit/extension/page_server.h"

#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace jlz::webkit {

void PageServer::Connect(int fd) {
  Disconnect();
  fd_ = fd;
  // An answer the program stops reading must not hold the page forever.
  const timeval limit{5, 0};
  setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  // The source may recurse: GLib otherwise takes a dispatched source's
  // descriptor out of the poll and puts it back, and each of the two wakes
  // the loop for one more turn, three system calls and a turn for every
  // request. A request that arrives inside a nested loop is only read
  // there (see Pump).
  GSource* source = g_unix_fd_source_new(fd_, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR));
  g_source_set_callback(source, G_SOURCE_FUNC(OnReadable), this, nullptr);
  g_source_set_can_recurse(source, TRUE);
  watch_ = g_source_attach(source, nullptr);
  g_source_unref(source);
}

void PageServer::Disconnect() {
  if (watch_ != 0) g_source_remove(watch_);
  watch_ = 0;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  inbox_.clear();
  outbox_.clear();
}

gboolean PageServer::OnReadable(gint, GIOCondition, gpointer self) {
  auto* server = static_cast<PageServer*>(self);
  // Woken by the socket itself: no spinning for the next request, which on
  // a busy machine would take the core the program needs to send it.
  if (server->Pump()) return G_SOURCE_CONTINUE;
  server->watch_ = 0;  // the source ends with this return
  server->Disconnect();
  return G_SOURCE_REMOVE;
}

bool PageServer::Pump() {
  // One read per wake-up: the source wakes again while bytes are left, and
  // a read that would find none costs a system call.
  char buffer[64 * 1024];
  ssize_t n = 0;
  do {
    n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n == 0) return false;
  if (n > 0) inbox_.append(buffer, static_cast<size_t>(n));
  if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
  // Inside a nested loop run by a request being served, what arrived waits
  // in the inbox: the outer turn serves it next, so answers keep the order
  // of their requests.
  if (serving_) return true;
  serving_ = true;
  bool whole = true;
  std::string payload;
  for (;;) {
    const wire::Take take = wire::TakeFrame(inbox_, payload);
    if (take == wire::Take::NeedMore) break;
    const auto request = take == wire::Take::Frame ? wire::ParseRequest(payload) : std::nullopt;
    if (!request) {
      whole = false;
      break;
    }
    if (const auto answer = objects_.Serve(*request)) Answer(*answer);
  }
  serving_ = false;
  return whole && Flush();
}

void PageServer::Answer(const wire::Answer& answer) {
  // An answer over the wire's caps would break the program's end of the
  // channel: the page's value fails softly instead, as a member that cannot
  // be read does.
  const size_t start = outbox_.size();
  if (wire::WithinAnswerCaps(answer)) {
    wire::AppendAnswer(outbox_, answer);
    if (outbox_.size() - start - sizeof(std::uint32_t) <= wire::kMaxFrameBytes) return;
    outbox_.resize(start);
  }
  wire::Answer failed;
  failed.seq = answer.seq;
  failed.status = wire::Status::Failed;
  wire::AppendAnswer(outbox_, failed);
}

bool PageServer::Flush() {
  size_t sent = 0;
  while (sent < outbox_.size()) {
    const ssize_t n = send(fd_, outbox_.data() + sent, outbox_.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  outbox_.clear();
  return true;
}

}  // namespace jlz::webkit
