#include "request_limits.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "browser/text_rules.h"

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
  // `arrived`: what the gatherer read of the request already.
  LimitedStream(socket_t sock, const RequestLimits& limits, const std::atomic<socket_t>& listening, std::string arrived)
      : sock_(sock), limits_(limits), listening_(listening), arrived_(std::move(arrived)) {}

  // Starts the limits of the request.
  void BeginRequest() {
    read_deadline_ = Clock::now() + limits_.arrival;
    write_deadline_.reset();
    budget_ =
        limits_.head_bytes + limits_.body_bytes - std::min(arrived_.size(), limits_.head_bytes + limits_.body_bytes);
    over_budget_ = false;
    late_ = false;
    request_too_large = false;
  }
  // The request ran out of time or bytes: the connection must not be reused.
  bool spoilt() const { return over_budget_ || late_; }

  // What was read and not taken by the request: the start of the next one.
  std::string Leftover() const {
    return arrived_.substr(std::min(taken_, arrived_.size())) +
           std::string(buffer_.data() + buffered_, buffer_.data() + filled_);
  }

  bool is_readable() const override {
    return taken_ < arrived_.size() || buffered_ < filled_ || Wait(POLLIN, read_deadline_);
  }
  bool is_writable() const override { return Wait(POLLOUT, WriteDeadline()); }

  ssize_t read(char* ptr, size_t size) override {
    if (taken_ < arrived_.size()) {
      const std::size_t count = std::min(size, arrived_.size() - taken_);
      std::memcpy(ptr, arrived_.data() + taken_, count);
      taken_ += count;
      return static_cast<ssize_t>(count);
    }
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
  std::string arrived_;
  std::size_t taken_ = 0;  // of arrived_
  std::array<char, kBufferSize> buffer_{};
  std::size_t buffered_ = 0;  // the next byte of buffer_ to hand out
  std::size_t filled_ = 0;
  std::size_t budget_ = 0;
  bool over_budget_ = false;
  bool late_ = false;  // the request did not arrive in time
  Clock::time_point read_deadline_{};
  std::optional<Clock::time_point> write_deadline_;
};

// Whether `bytes` hold a whole request head, and its body when the head
// gives its length; a body in chunks is the worker's to read, within the
// request's limits.
bool Arrived(const std::string& bytes) {
  const std::size_t head_end = bytes.find("\r\n\r\n");
  if (head_end == std::string::npos) return false;
  const std::string head = jlz::text::AsciiLowered(std::string_view(bytes).substr(0, head_end + 2));
  const std::size_t length_at = head.find("\r\ncontent-length:");
  if (length_at == std::string::npos) return true;
  const std::size_t value = head.find_first_not_of(" \t", length_at + 17);
  if (value == std::string::npos) return true;  // no length to wait for: the worker refuses the head
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(head.data() + value, head.data() + head.size(), length);
  return error != std::errc() || bytes.size() - head_end - 4 >= length;
}

void CloseNow(socket_t sock) {
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

}  // namespace

// httplib's task queue, taken over: its accept loop "enqueues" each
// connection, which goes here to one thread that reads what every waiting
// connection sends until a request has arrived whole, then hands it to a
// worker of a pool of its own. Idle and slow connections wait here, each
// within its time limit, and hold no worker.
class RequestGatherer final : public httplib::TaskQueue {
 public:
  explicit RequestGatherer(LimitedServer& server) : server_(server), workers_(server.limits().workers) {
    if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    thread_ = std::thread([this] { Run(); });
  }
  ~RequestGatherer() override {
    server_.gatherer_ = nullptr;
    for (const int end : wake_) {
      if (end >= 0) ::close(end);
    }
  }
  // The accept loop's job serves the connection, which only hands it to Add.
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {
    {
      std::lock_guard hold(mutex_);
      stopping_ = true;
    }
    Wake();
    thread_.join();
    workers_.shutdown();  // a worker may give a connection back meanwhile
    for (const Waiting& left : incoming_) CloseNow(left.sock);
    incoming_.clear();
  }
  // A connection that waits for a request, of which `arrived` came already.
  void Add(socket_t sock, std::string arrived, std::size_t requests_left) {
    {
      std::lock_guard hold(mutex_);
      incoming_.push_back({sock, std::move(arrived), requests_left, {}});
    }
    Wake();
  }

 private:
  struct Waiting {
    socket_t sock;
    std::string bytes;
    std::size_t requests_left;
    Clock::time_point deadline;
  };

  void Wake() const {
    const char byte = 1;
    if (wake_[1] >= 0 && ::write(wake_[1], &byte, 1) < 0) {
      // Full: the gatherer is awake already.
    }
  }
  // An idle connection waits for its request's first byte as long as a
  // kept-alive one may; from that byte on, the request has its time limit.
  Clock::time_point DeadlineOf(const Waiting& waiting) const {
    if (waiting.bytes.empty()) return Clock::now() + std::chrono::seconds(server_.keep_alive_timeout_sec_);
    return Clock::now() + server_.limits().arrival;
  }
  // Takes in the connections added meanwhile; false once the server stops.
  bool TakeIncoming(std::vector<Waiting>& waiting) {
    std::lock_guard hold(mutex_);
    for (Waiting& added : incoming_) {
      added.deadline = DeadlineOf(added);
      waiting.push_back(std::move(added));
    }
    incoming_.clear();
    return !stopping_;
  }
  // Reads what came; false when the peer closed the connection.
  bool ReadMore(Waiting& waiting) const {
    const RequestLimits& limits = server_.limits();
    const std::size_t room = limits.head_bytes + limits.body_bytes - waiting.bytes.size();
    std::array<char, kBufferSize> chunk;
    const ssize_t n = ::recv(waiting.sock, chunk.data(), std::min(chunk.size(), room), 0);
    if (n <= 0) return false;
    if (waiting.bytes.empty()) waiting.deadline = Clock::now() + limits.arrival;
    waiting.bytes.append(chunk.data(), static_cast<std::size_t>(n));
    return true;
  }
  void Run();

  LimitedServer& server_;
  httplib::ThreadPool workers_;
  std::thread thread_;
  int wake_[2] = {-1, -1};
  std::mutex mutex_;
  std::vector<Waiting> incoming_;
  bool stopping_ = false;
};

void RequestGatherer::Run() {
  std::vector<Waiting> waiting;
  std::vector<pollfd> polls;
  while (TakeIncoming(waiting)) {
    polls.assign(1, pollfd{wake_[0], POLLIN, 0});
    for (const Waiting& w : waiting) polls.push_back({w.sock, POLLIN, 0});
    ::poll(polls.data(), polls.size(), static_cast<int>(kStopCheck.count()));
    char drained[64];
    while (wake_[0] >= 0 && ::read(wake_[0], drained, sizeof drained) > 0) {
    }
    const RequestLimits& limits = server_.limits();
    std::vector<Waiting> still;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
      Waiting& w = waiting[i];
      const bool full = w.bytes.size() >= limits.head_bytes + limits.body_bytes;
      if (polls[i + 1].revents != 0 && !full && !ReadMore(w)) {
        CloseNow(w.sock);
      } else if (full || Arrived(w.bytes)) {
        workers_.enqueue([server = &server_, sock = w.sock, bytes = std::move(w.bytes), left = w.requests_left] {
          server->Serve(sock, bytes, left);
        });
      } else if (Clock::now() >= w.deadline) {
        CloseNow(w.sock);
      } else {
        still.push_back(std::move(w));
      }
    }
    waiting.swap(still);
  }
  for (const Waiting& w : waiting) CloseNow(w.sock);
}

LimitedServer::LimitedServer(RequestLimits limits) : limits_(limits) {
  set_payload_max_length(limits_.body_bytes);
  new_task_queue = [this] {
    gatherer_ = new RequestGatherer(*this);
    return gatherer_;
  };
  // A body sent in chunks has no length for httplib to check; the stream's
  // budget stops it, and this turns httplib's 400 into the 413 it is.
  set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (request_too_large) res.status = 413;
  });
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
  if (gatherer_ == nullptr) {
    CloseNow(sock);
    return false;
  }
  gatherer_->Add(sock, {}, keep_alive_max_count_);
  return true;
}

void LimitedServer::Serve(socket_t sock, std::string arrived, std::size_t requests_left) {
  LimitedStream stream(sock, limits_, svr_sock_, std::move(arrived));
  stream.BeginRequest();
  bool closed = false;
  const bool served = process_request(stream, requests_left <= 1, closed, {});
  if (stream.spoilt()) {
    LingeringClose(sock);
  } else if (served && !closed && requests_left > 1 && gatherer_ != nullptr) {
    gatherer_->Add(sock, stream.Leftover(), requests_left - 1);
    return;
  }
  CloseNow(sock);
}

}  // namespace backoffice
