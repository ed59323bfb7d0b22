// The message loop on GLib's main context: nested loops, pending work, the
// quit message, timers, Sleep and the end of the process.

#include <unistd.h>

#include "platform/gtk/gtk_host.h"

namespace jlz::gtk {
namespace {

using platform::WindowHandle;

// A bound on one round of pending work, so that a source that is always
// ready cannot keep ProcessPendingMessages from returning.
constexpr int kMaxPendingDispatches = 10000;

gboolean OnTimerTick(gpointer data) {
  const auto target = *static_cast<const SignalTarget*>(data);
  target.host->Deliver(
      [target] {
        NativeWindow* w = target.host->Find(target.window);
        NativeControl* c = target.host->FindControl(target.window, target.index);
        if (w != nullptr && c != nullptr && c->timer != 0) w->events->OnTimer(target.index);
      },
      {target.window, target.index});
  return G_SOURCE_CONTINUE;
}

}  // namespace

void GtkHost::StartTimer(WindowHandle window, int index, int period_ms) {
  NativeControl* c = FindControl(window, index);
  if (c == nullptr || period_ms <= 0) return;
  StopTimer(window, index);
  GSource* source = g_timeout_source_new(static_cast<guint>(period_ms));
  g_source_set_callback(source, OnTimerTick, new SignalTarget{this, window, index},
                        [](gpointer p) { delete static_cast<SignalTarget*>(p); });
  // A timer ticks again inside a message box or a modal loop that its own
  // handler opened, as WM_TIMER does.
  g_source_set_can_recurse(source, TRUE);
  c->timer = g_source_attach(source, nullptr);
  g_source_unref(source);
}

void GtkHost::StopTimer(WindowHandle window, int index) {
  NativeControl* c = FindControl(window, index);
  if (c == nullptr || c->timer == 0) return;
  g_source_remove(c->timer);
  c->timer = 0;
}

void GtkHost::StopTimers(NativeWindow& window) {
  for (size_t i = 0; i < window.controls.size(); ++i) {
    if (window.controls[i].timer != 0) g_source_remove(window.controls[i].timer);
    window.controls[i].timer = 0;
  }
}

int GtkHost::RunMessageLoop() {
  while (!quit_posted_) g_main_context_iteration(nullptr, TRUE);
  // GetMessage took the quit message: a later loop runs until the next one.
  quit_posted_ = false;
  return quit_code_;
}

void GtkHost::RunNestedLoop(const std::function<bool()>& done) {
  // The quit message ends a nested loop too, and stays for the outer loop.
  while (!done() && !quit_posted_) g_main_context_iteration(nullptr, TRUE);
}

void GtkHost::ProcessPendingMessages() {
  for (int i = 0; i < kMaxPendingDispatches && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

void GtkHost::PostQuit(int code) {
  quit_posted_ = true;
  quit_code_ = code;
  g_main_context_wakeup(nullptr);
}

void GtkHost::Sleep(int ms) {
  if (ms > 0) g_usleep(static_cast<gulong>(ms) * 1000);
}

void GtkHost::ExitProcess(int code) {
  // At once, as ExitProcess does: no exit handlers, no destructors.
  ::_exit(code);
}

}  // namespace jlz::gtk
