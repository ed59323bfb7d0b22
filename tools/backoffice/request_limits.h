#pragma once
// The simulator's HTTP server with limits on what one request may take: a
// request must arrive whole within a time limit and within a number of
// bytes, and enough workers serve connections that a few slow clients
// cannot hold all of them. httplib's own limits are per read (a client
// that sends one byte every few seconds is never cut off) and, for a body
// without a length, none at all.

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
  // Connections served at once; more wait for a worker.
  std::size_t workers = 48;
};

class LimitedServer : public httplib::Server {
 public:
  explicit LimitedServer(RequestLimits limits = {});
  const RequestLimits& limits() const { return limits_; }

 private:
  // Called by httplib's worker for each accepted connection: serves its
  // requests one after the other, each under the limits, then closes it.
  bool process_and_close_socket(socket_t sock) override;
  // Waits for the first byte of the next request on a kept-alive
  // connection; false when none comes in time or the server stops.
  bool NextRequestArrives(socket_t sock) const;
  void LingeringClose(socket_t sock) const;

  RequestLimits limits_;
};

}  // namespace backoffice
