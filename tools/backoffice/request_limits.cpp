#include "request_limits.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>

namespace backoffice {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a wait looks whether the server is stopping.
constexpr milliseconds kStopCheck{100};
constexpr std::size_t kBufferSize = 4096;
// How long, and how much, a cut-off request is read on after its answer.
constexpr milliseconds kLinger{2000};
constexpr std::size_t kLingerBytes = 16 << 20;

// Whether the request being read on this thread ran over its byte budget:
// the error handler, which runs on the same thread, then answers 413.
thread_local bool request_too_large = false;

void AddressOf(const sockaddr_storage& address, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
    ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

// A connection's socket as httplib reads and writes it, with a deadline for
// the whole of each request and each answer, and a byte budget per request.
class LimitedStream : public httplib::Stream {
 public:
  LimitedStream(socket_t sock, const RequestLimits& limits, const std::atomic<socket_t>& listening)
      : sock_(sock), limits_(limits), listening_(listening) {}

  // Starts the limits of the next request on the connection.
  void BeginRequest() {
    read_deadline_ = Clock::now() + limits_.arrival;
    write_deadline_.reset();
    budget_ = limits_.head_bytes + limits_.body_bytes;
    over_budget_ = false;
    late_ = false;
    request_too_large = false;
  }
  // The request ran out of time or bytes: the connection must not be reused.
  bool spoilt() const { return over_budget_ || late_; }

  bool is_readable() const override { return buffered_ < filled_ || Wait(POLLIN, read_deadline_); }
  bool is_writable() const override { return Wait(POLLOUT, WriteDeadline()); }

  ssize_t read(char* ptr, size_t size) override {
    if (buffered_ == filled_) {
      if (budget_ == 0) {
        over_budget_ = request_too_large = true;
        return -1;
      }
      if (!Wait(POLLIN, read_deadline_)) {
        late_ = true;
        return -1;
      }
      const ssize_t n = ::recv(sock_, buffer_.data(), std::min(buffer_.size(), budget_), 0);
      if (n <= 0) return n;
      budget_ -= static_cast<std::size_t>(n);
      buffered_ = 0;
      filled_ = static_cast<std::size_t>(n);
    }
    const std::size_t count = std::min(size, filled_ - buffered_);
    std::memcpy(ptr, buffer_.data() + buffered_, count);
    buffered_ += count;
    return static_cast<ssize_t>(count);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!write_deadline_) write_deadline_ = Clock::now() + limits_.answer;
    if (!Wait(POLLOUT, *write_deadline_)) return -1;
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressOf(address, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(sock_, reinterpret_cast<sockaddr*>(&address), &length) == 0) AddressOf(address, ip, port);
  }
  socket_t socket() const override { return sock_; }

 private:
  Clock::time_point WriteDeadline() const { return write_deadline_.value_or(Clock::now() + limits_.answer); }

  // Waits until the socket is ready for `events`, the deadline passes (false)
  // or the server stops (false). Waits in slices, so that a stop is seen.
  bool Wait(short events, Clock::time_point deadline) const {
    for (;;) {
      if (listening_ == INVALID_SOCKET) return false;
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return false;
      pollfd p{sock_, events, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(std::min(left, kStopCheck).count()));
      if (ready != 0) return ready > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
  }

  socket_t sock_;
  const RequestLimits& limits_;
  const std::atomic<socket_t>& listening_;
  std::array<char, kBufferSize> buffer_{};
  std::size_t buffered_ = 0;  // the next byte of buffer_ to hand out
  std::size_t filled_ = 0;
  std::size_t budget_ = 0;
  bool over_budget_ = false;
  bool late_ = false;  // the request did not arrive in time
  Clock::time_point read_deadline_{};
  std::optional<Clock::time_point> write_deadline_;
};

}  // namespace

LimitedServer::LimitedServer(RequestLimits limits) : limits_(limits) {
  set_payload_max_length(limits_.body_bytes);
  new_task_queue = [workers = limits_.workers] { return new httplib::ThreadPool(workers); };
  // A body sent in chunks has no length for httplib to check; the stream's
  // budget stops it, and this turns httplib's 400 into the 413 it is.
  set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (request_too_large) res.status = 413;
  });
}

bool LimitedServer::NextRequestArrives(socket_t sock) const {
  const auto deadline = Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_);
  for (;;) {
    if (svr_sock_ == INVALID_SOCKET) return false;
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{sock, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min(left, kStopCheck).count()));
    if (ready != 0) return ready > 0;
  }
}

// After an answer to a request that was cut off, the client may still be
// sending it. Closing a socket with unread bytes resets the connection, and
// the reset can destroy the answer before the client reads it; so the
// server says it will send no more, and reads what comes for a short while.
void LimitedServer::LingeringClose(socket_t sock) const {
  ::shutdown(sock, SHUT_WR);
  const auto deadline = Clock::now() + kLinger;
  std::array<char, kBufferSize> sink;
  for (std::size_t drained = 0; drained < kLingerBytes && Clock::now() < deadline;) {
    pollfd p{sock, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(kStopCheck.count())) <= 0) break;
    const ssize_t n = ::recv(sock, sink.data(), sink.size(), 0);
    if (n <= 0) break;
    drained += static_cast<std::size_t>(n);
  }
}

bool LimitedServer::process_and_close_socket(socket_t sock) {
  // An answer goes out as a head and a body, two writes: without this the
  // body waits for the client's delayed acknowledgement of the head.
  int yes = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  LimitedStream stream(sock, limits_, svr_sock_);
  bool served = false;
  for (std::size_t count = keep_alive_max_count_; count > 0 && NextRequestArrives(sock); --count) {
    stream.BeginRequest();
    bool closed = false;
    served = process_request(stream, count == 1, closed, {});
    if (stream.spoilt()) {
      LingeringClose(sock);
      break;
    }
    if (!served || closed) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return served;
}

}  // namespace backoffice
