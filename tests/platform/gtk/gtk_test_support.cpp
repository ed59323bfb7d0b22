/*
 * Drives the GTK main loop and builds input events for the GTK host's tests. PumpUntil is the
 * bounded wait the others lean on: Settle is five rounds of it with no condition. The event
 * helpers build a GdkEvent, attach the default seat's device, dispatch it and free it.
 */
#include "gtk_test_support.h"

#include "platform/gtk/text.h"

namespace jlz::gtk::testing {

bool PumpUntil(const std::function<bool()>& done, int max_rounds) {
  for (int round = 0; round < max_rounds; ++round) {
    // Drains at most 1000 pending sources per round without blocking, so a source that keeps
    // rescheduling itself cannot hang the round.
    for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    if (done()) return true;
    g_usleep(10000);
  }
  return done();
}

void Settle() {
  PumpUntil([] { return false; }, 5);
}

void SendKey(GtkWidget* window, guint keyval, GdkModifierType state) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  event->key.keyval = keyval;
  event->key.state = state;
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

bool EmitButton(gpointer instance, const char* signal, GdkEventType type, guint button, GdkWindow* window) {
  GdkEvent* event = gdk_event_new(type);
  if (window != nullptr) event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.button = button;
  event->button.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gboolean handled = FALSE;
  g_signal_emit_by_name(instance, signal, event, &handled);
  gdk_event_free(event);
  return handled;
}

std::string Utf8(const std::string& gbk) {
  return ToUtf8(gbk);
}

}  // namespace jlz::gtk::testing
