#pragma once
// A raw HTTP peer on 127.0.0.1 for the tests of the HTTP read: it takes one
// connection, keeps the request's head and sends a fixed answer (which may
// stop half-way), or it stays silent, leaving the connection in the
// system's backlog. Every wait is bounded, so a test never hangs on it.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace jlz::testing {

class RawServer {
 public:
  enum class Behaviour { Answer, Silent };

  // `accept_wait_ms` bounds the wait for the client's connection.
  explicit RawServer(std::string answer, Behaviour behaviour = Behaviour::Answer, int accept_wait_ms = 5000)
      : answer_(std::move(answer)), accept_wait_ms_(accept_wait_ms) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // The request's head, complete once the client has its answer.
  std::string request;

 private:
  void Serve() {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, accept_wait_ms_) <= 0) return;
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
    if (!answer_.empty()) (void)!send(client, answer_.data(), answer_.size(), MSG_NOSIGNAL);
    close(client);
  }

  std::string answer_;
  int accept_wait_ms_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace jlz::testing
