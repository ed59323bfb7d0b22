#pragma once
// The program's end of one page's channel: a non-blocking socket with the
// bytes still to send and the bytes received but not yet taken. Releases of
// handles wait here and travel with the next request.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/gtk/webkit/wire.h"

namespace jlz::webkit {

class Channel {
 public:
  // Takes over `fd`.
  explicit Channel(int fd);
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  int fd() const { return fd_; }
  // The peer has gone or broke the format: every call fails from now on.
  bool broken() const { return fd_ < 0; }
  bool WantsToWrite() const { return !outbox_.empty(); }
  // A call on the page ran out of time: its script does not return, and
  // every call fails at once until the page moves on (commits a new load).
  bool stuck() const { return stuck_; }
  void MarkStuck(bool stuck) { stuck_ = stuck; }

  // Queues `request` with the pending releases and a fresh sequence number,
  // which it returns.
  std::uint32_t Queue(wire::Request& request);
  // Sends what the socket takes without blocking; false once the channel is
  // broken.
  bool Send();
  // Receives what one read of the socket gives without blocking (a frame
  // that needs more reads waits for the next wake-up); false once the
  // channel is broken.
  bool Receive();
  // The answer to `seq` if it has arrived. Answers to earlier requests that
  // gave up waiting are dropped on the way.
  std::optional<wire::Answer> Take(std::uint32_t seq);

  // Hands a handle back. It goes with the next request, or on its own once
  // many have gathered.
  void Release(std::uint64_t id);
  // Ends the channel: its handles fail softly from now on.
  void Close();

  int fd_;
  std::uint32_t next_seq_ = 0;
  std::string outbox_;
  std::string inbox_;
  std::vector<std::uint64_t> releases_;
  bool stuck_ = false;
};

}  // namespace jlz::webkit
