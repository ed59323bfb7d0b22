/*
 * Frames requests into an outgoing buffer and moves bytes both ways over a non-blocking socket.
 * Queue stamps each request with the next sequence number and the gathered releases, Send drains
 * the buffer, Receive adds one read to the incoming buffer, and Take parses frames until one
 * answers the asked sequence. Any socket error or bad frame closes the channel.
 */
#include "platform/gtk/webkit/channel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace jlz::webkit {
namespace {

// Enough to make a batch worth a message of its own, few enough to keep the
// page's table small while nothing else is asked.
constexpr size_t kReleaseBatch = 512;

}  // namespace

Channel::Channel(int fd) : fd_(fd) {
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

Channel::~Channel() {
  Close();
}

void Channel::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  outbox_.clear();
  inbox_.clear();
  releases_.clear();
}

std::uint32_t Channel::Queue(wire::Request& request) {
  request.seq = ++next_seq_;
  // A moved-from vector is only valid, not surely empty, so the clear keeps releases from being
  // sent twice.
  request.releases = std::move(releases_);
  releases_.clear();
  wire::AppendRequest(outbox_, request);
  return request.seq;
}

bool Channel::Send() {
  while (!outbox_.empty()) {
    const ssize_t n = send(fd_, outbox_.data(), outbox_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      // A partial send keeps the rest: 10 of 30 bytes sent leaves 20 queued.
      outbox_.erase(0, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      // Zero bytes sent or a hard error ends the channel.
      Close();
      return false;
    }
  }
  return !broken();
}

bool Channel::Receive() {
  if (broken()) return false;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      inbox_.append(buffer, static_cast<size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    Close();
    return false;
  }
}

std::optional<wire::Answer> Channel::Take(std::uint32_t seq) {
  std::string payload;
  for (;;) {
    const wire::Take take = wire::TakeFrame(inbox_, payload);
    if (take == wire::Take::NeedMore) return std::nullopt;
    // A malformed frame or an unparsable answer breaks the channel.
    auto answer = take == wire::Take::Frame ? wire::ParseAnswer(payload) : std::nullopt;
    if (!answer) {
      Close();
      return std::nullopt;
    }
    // Answers with any other sequence are dropped.
    if (answer->seq == seq) return answer;
  }
}

void Channel::Release(std::uint64_t id) {
  if (broken()) return;
  releases_.push_back(id);
  if (releases_.size() < kReleaseBatch) return;
  wire::Request request;
  request.op = wire::Op::Release;
  Queue(request);
  Send();  // what the socket does not take now goes with the next call
}

}  // namespace jlz::webkit
