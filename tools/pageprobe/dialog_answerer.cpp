/*
 * Polls the top-level windows every 20 ms for visible message dialogs. For each one it records the
 * text, runs on_box and answers it with OK. Take hands over the texts gathered so far and empties
 * the list.
 */
#include "dialog_answerer.h"

#include <utility>

namespace jlz::probe {

DialogAnswerer::DialogAnswerer() {
  // A timer source ticks inside the message box's own loop too.
  source_ = g_timeout_add(20, Scan, this);
}

DialogAnswerer::~DialogAnswerer() {
  // Removing the timer keeps Scan from running on a destroyed object.
  g_source_remove(source_);
}

std::vector<std::string> DialogAnswerer::Take() {
  return std::exchange(texts_, {});
}

gboolean DialogAnswerer::Scan(gpointer self) {
  auto* answerer = static_cast<DialogAnswerer*>(self);
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    if (!GTK_IS_MESSAGE_DIALOG(item->data) || !gtk_widget_get_visible(GTK_WIDGET(item->data))) continue;
    gchar* text = nullptr;
    g_object_get(item->data, "text", &text, nullptr);
    answerer->texts_.push_back(text != nullptr ? text : "");
    g_free(text);
    if (answerer->on_box) answerer->on_box();
    gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_OK);
  }
  g_list_free(windows);
  return G_SOURCE_CONTINUE;
}

}  // namespace jlz::probe
