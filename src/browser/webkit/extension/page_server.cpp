#include "browser/webkit/extension/page_server.h"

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
  watch_ = g_unix_fd_add(fd_, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), OnReadable, this);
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
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      inbox_.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
    return false;
  }
  std::string payload;
  for (;;) {
    const wire::Take take = wire::TakeFrame(inbox_, payload);
    if (take == wire::Take::NeedMore) break;
    if (take == wire::Take::Broken) return false;
    const auto request = wire::ParseRequest(payload);
    if (!request) return false;
    if (const auto answer = objects_.Serve(*request)) wire::AppendAnswer(outbox_, *answer);
  }
  return Flush();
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
