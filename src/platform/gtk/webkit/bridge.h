#pragma once
// How the program waits for the engine. A late-bound call is synchronous:
// it sends its request and iterates the main loop until the answer comes,
// but no handler of the program runs meanwhile. Its input, timers and
// posted work are held from the first call until the loop regains control
// between the program's handlers, so that a whole operation of the page
// object (a catalogue of thousands of calls) runs as one, as it did on the
// original platform. A call made while another is waiting (from inside a
// script dialog) is refused, not sent.

#include <glib.h>

#include <functional>
#include <optional>

#include "platform/gtk/gtk_host.h"
#include "platform/gtk/webkit/channel.h"
#include "platform/gtk/webkit/wire.h"

namespace jlz::webkit {

class Bridge {
 public:
  explicit Bridge(gtk::GtkHost& host) : host_(host) {}
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  gtk::GtkHost& host() { return host_; }

  // One request and its answer; nothing when refused, broken or out of time.
  std::optional<wire::Answer> Call(Channel& channel, wire::Request& request);
  // Runs the main loop, with the program's events held, until `done` or
  // `timeout_ms` have passed; whether `done` came to hold.
  bool RunUntil(const std::function<bool()>& done, int timeout_ms);

  // A script dialog opens or closes: the user's time with it does not
  // count against a call's time limit.
  void NoteDialog() { ++dialogs_; }
  // What to do with a page whose call ran out of time, after the call has
  // failed: its script does not return, and the web process that runs it
  // serves every browser.
  void OnStuck(std::function<void(Channel&)> handler) { on_stuck_ = std::move(handler); }

 private:
  std::optional<wire::Answer> Await(Channel& channel, std::uint32_t seq);
  void HoldProgramEvents();
  void ReleaseLater();
  static gboolean OnReleaseHold(gpointer self);

  gtk::GtkHost& host_;
  bool waiting_ = false;
  bool holding_ = false;
  guint release_source_ = 0;
  unsigned dialogs_ = 0;
  std::function<void(Channel&)> on_stuck_;
};

}  // namespace jlz::webkit
