#include "platform/gtk/webkit/bridge.h"

#include <poll.h>

#include <algorithm>

#include "platform/gtk/webkit/main_loop_wait.h"

namespace jlz::webkit {
namespace {

// A page whose script never returns must not hang the program: after this
// long without an answer (a script dialog's time aside) the call fails
// softly and the page counts as stuck, so that the calls after it fail at
// once instead of each waiting as long (a login is several calls).
constexpr gint64 kCallLimitUs = gint64{10} * G_USEC_PER_SEC;
// The longest single sleep, so that the limit is checked now and then.
constexpr int kRoundMs = 100;
// How long a call waits on its socket alone before the wait runs the main
// loop too.
constexpr int kSocketAloneMs = 2;
constexpr gint64 kSocketAloneUs = gint64{kSocketAloneMs} * 1000;

}  // namespace

Bridge::~Bridge() {
  if (release_source_ != 0) g_source_remove(release_source_);
  if (holding_) host_.ReleaseProgramEvents();
}

void Bridge::HoldProgramEvents() {
  // A release still pending from the last call is not needed: the hold goes on.
  if (release_source_ != 0) g_source_remove(release_source_);
  release_source_ = 0;
  if (!holding_) host_.HoldProgramEvents();
  holding_ = true;
}

void Bridge::ReleaseLater() {
  // The held events run when the main loop next dispatches: after the
  // program's current handler, or inside a loop it runs itself.
  if (holding_ && release_source_ == 0)
    release_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, OnReleaseHold, this, nullptr);
}

gboolean Bridge::OnReleaseHold(gpointer self) {
  auto* bridge = static_cast<Bridge*>(self);
  bridge->release_source_ = 0;
  bridge->holding_ = false;
  bridge->host_.ReleaseProgramEvents();
  return G_SOURCE_REMOVE;
}

std::optional<wire::Answer> Bridge::Call(Channel& channel, wire::Request& request) {
  if (waiting_ || channel.broken() || channel.stuck()) return std::nullopt;
  waiting_ = true;
  HoldProgramEvents();
  const std::uint32_t seq = channel.Queue(request);
  auto answer = Await(channel, seq);
  waiting_ = false;
  ReleaseLater();
  if (!answer && channel.stuck() && on_stuck_) on_stuck_(channel);
  return answer;
}

std::optional<wire::Answer> Bridge::Await(Channel& channel, std::uint32_t seq) {
  // No spinning: both waits below wake on the answer itself, and a busy
  // machine gives a spinner's core to nobody. Most answers come within tens
  // of microseconds, so the first wait is on the socket alone: one poll,
  // where a turn of the main loop costs a handful of system calls more. A
  // page that takes longer may need the main loop to answer (a script
  // dialog goes through it), so after a moment the wait runs the loop.
  const gint64 started = g_get_monotonic_time();
  gint64 deadline = started + kCallLimitUs;
  unsigned dialogs = dialogs_;
  if (!channel.Send()) return std::nullopt;
  for (;;) {
    if (auto answer = channel.Take(seq)) return answer;
    if (channel.broken()) return std::nullopt;
    const gint64 now = g_get_monotonic_time();
    if (dialogs != dialogs_) {
      dialogs = dialogs_;
      deadline = now + kCallLimitUs;
    }
    if (now >= deadline) {
      channel.MarkStuck(true);
      return std::nullopt;
    }
    const short events = static_cast<short>(POLLIN | (channel.WantsToWrite() ? POLLOUT : 0));
    short ready = 0;
    if (now - started < kSocketAloneUs) {
      pollfd socket{channel.fd(), events, 0};
      if (poll(&socket, 1, kSocketAloneMs) > 0) ready = socket.revents;
    } else {
      const int remaining_ms = static_cast<int>((deadline - now + 999) / 1000);
      ready = PollWithMainContext(channel.fd(), events, std::min(remaining_ms, kRoundMs));
    }
    if ((ready & POLLOUT) != 0 && !channel.Send()) return std::nullopt;
    if ((ready & (POLLIN | POLLHUP | POLLERR)) != 0 && !channel.Receive()) return std::nullopt;
  }
}

bool Bridge::RunUntil(const std::function<bool()>& done, int timeout_ms) {
  HoldProgramEvents();
  const gint64 deadline = g_get_monotonic_time() + gint64{timeout_ms} * 1000;
  bool finished = done();
  for (gint64 now = g_get_monotonic_time(); !finished && now < deadline; now = g_get_monotonic_time()) {
    PollWithMainContext(-1, 0, std::min(static_cast<int>((deadline - now + 999) / 1000), kRoundMs));
    finished = done();
  }
  ReleaseLater();
  return finished;
}

}  // namespace jlz::webkit
