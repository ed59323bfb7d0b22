#pragma once
// A raw HTTP peer on a loopback address (127.0.0.1 unless told) for the
// tests of the HTTP read: it takes one connection, keeps the request's head
// and sends a fixed answer (which may stop half-way, or come after a
// delay), or it stays silent, leaving the connection in the system's
// backlog. Every wait is bounded, so a test never hangs on it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace jlz::testing {

struct RawServerOptions {
  int delay_ms = 0;                // before the answer goes out
  const char* host = "127.0.0.1";  // another loopback address is another host to the client
  int accept_wait_ms = 5000;       // bounds the wait for the client's connection
};

class RawServer {
 public:
  enum class Behaviour { Answer, Silent };
  using Options = RawServerOptions;

  explicit RawServer(std::string answer, Behaviour behaviour = Behaviour::Answer, Options options = {})
      : answer_(std::move(answer)), options_(options) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, options_.host, &address.sin_addr);
    socklen_t length = sizeof address;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 4);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (behaviour == Behaviour::Answer) thread_ = std::thread([this] { Serve(); });
  }
  ~RawServer() {
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  std::string Base() const { return std::string("http://") + options_.host + ":" + std::to_string(port_); }
  // The request's head, complete once the client has its answer.
  std::string request;

 private:
  void Serve() {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, options_.accept_wait_ms) <= 0) return;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) return;
    char buffer[4096];
    for (int reads = 0; reads < 64 && request.find("\r\n\r\n") == std::string::npos; ++reads) {
      pollfd readable{client, POLLIN, 0};
      if (poll(&readable, 1, 5000) <= 0) break;
      const ssize_t n = read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    if (options_.delay_ms > 0) {
      pollfd closed{client, POLLRDHUP, 0};  // a client that gave up ends the delay
      poll(&closed, 1, options_.delay_ms);
    }
    if (!answer_.empty()) (void)!send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
    close(client);
  }

  std::string answer_;
  Options options_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace jlz::testing
