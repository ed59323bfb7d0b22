#pragma once
// The simulator's HTTP server with limits on what one request may take: a
// request must arrive whole within a time limit and within a number of
// bytes. httplib's own limits are per read (a client that sends one byte
// every few seconds is never cut off) and, for a body without a length,
// none at all. And a connection takes a worker only once its request has
// arrived: one thread gathers what every connection sends, so that clients
// that send slowly, or connect and send nothing, hold no worker however
// many they are (httplib would give each connection a worker from its
// accept to its close).

#include <cstddef>
// <mutex> also brings the clocks and durations; see options.h for why not <chrono>.
#include <mutex>

#include <httplib.h>

namespace backoffice {

struct RequestLimits {
  // The request line, the headers and the body must all arrive within this.
  std::chrono::milliseconds arrival{5000};
  // Writing the answer must end within this once it has begun.
  std::chrono::milliseconds answer{5000};
  // The largest body, with a length or in chunks; a larger one gets 413.
  std::size_t body_bytes = 1 << 20;
  // The request line and headers, on top of the body.
  std::size_t head_bytes = 64 << 10;
  // Requests served at once; more wait for a worker.
  std::size_t workers = 48;
};

class RequestGatherer;

class LimitedServer : public httplib::Server {
 public:
  explicit LimitedServer(RequestLimits limits = {});
  const RequestLimits& limits() const { return limits_; }

 private:
  friend class RequestGatherer;
  // Called on the accepting thread for each accepted connection: hands it
  // to the gatherer and returns at once.
  bool process_and_close_socket(socket_t sock) override;
  // On a worker: serves the request whose first `arrived` bytes the
  // gatherer read; the connection goes back to the gatherer for its next
  // request, or is closed.
  void Serve(socket_t sock, std::string arrived, std::size_t requests_left);
  void LingeringClose(socket_t sock) const;

  RequestLimits limits_;
  RequestGatherer* gatherer_ = nullptr;  // the task queue httplib holds while it listens
};

}  // namespace backoffice
