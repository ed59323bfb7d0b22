#pragma once
// Connecting the host's signal handlers: each connection owns a copy of its
// SignalTarget, freed by GLib with the connection.

#include <gtk/gtk.h>

#include "platform/gtk/gtk_host.h"

namespace jlz::gtk {

inline void ConnectTarget(gpointer instance, const char* signal, GCallback handler, const SignalTarget& target) {
  g_signal_connect_data(
      instance, signal, handler, new SignalTarget(target),
      [](gpointer data, GClosure*) { delete static_cast<SignalTarget*>(data); }, GConnectFlags(0));
}

// The control a signal concerns, or nullptr once its window is gone.
inline NativeControl* TargetControl(gpointer data) {
  const auto* target = static_cast<const SignalTarget*>(data);
  return target->host->FindControl(target->window, target->index);
}

inline NativeWindow* TargetWindow(gpointer data) {
  const auto* target = static_cast<const SignalTarget*>(data);
  return target->host->Find(target->window);
}

// A click or change of the target's control, reported to its window as the loop delivers it.
inline void DeliverControlEvent(const SignalTarget& target) {
  target.host->Deliver([target] {
    if (NativeWindow* w = target.host->Find(target.window)) w->events->OnControlEvent(target.index);
  });
}

}  // namespace jlz::gtk
