// Message boxes and the program's other dialogs: no owner, the title given,
// an OK button only, and task-modal: every window of the program is
// disabled while one is up and gets its own enabled state back afterwards.
// Timers keep ticking meanwhile.

#include "platform/gtk/gtk_host.h"
#include "platform/gtk/style.h"
#include "platform/gtk/text.h"

namespace jlz::gtk {

std::vector<std::pair<platform::WindowHandle, bool>> GtkHost::DisableAllWindows() {
  std::vector<std::pair<platform::WindowHandle, bool>> states;
  for (const auto& [handle, window] : windows_) {
    states.emplace_back(handle, window->enabled);
    EnableNativeWindow(handle, false);
  }
  return states;
}

void GtkHost::RestoreWindows(const std::vector<std::pair<platform::WindowHandle, bool>>& states) {
  for (const auto& [handle, enabled] : states) EnableNativeWindow(handle, enabled);
}

int GtkHost::RunDialog(GtkDialog* dialog) {
  const auto states = DisableAllWindows();
  struct Answer {
    bool given = false;
    int response = GTK_RESPONSE_NONE;
  } answer;
  const gulong handler = g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) {
                                            auto* answer = static_cast<Answer*>(data);
                                            answer->given = true;
                                            answer->response = response;
                                          }),
                                          &answer);
  // Shown as it was built: a file chooser keeps parts of its own hidden.
  gtk_widget_show(GTK_WIDGET(dialog));
  // Any answer dismisses it: a button, Enter, Esc or the close box.
  ++dialogs_running_;
  while (!answer.given && !quit_posted_) g_main_context_iteration(nullptr, TRUE);
  --dialogs_running_;
  g_signal_handler_disconnect(dialog, handler);
  RestoreWindows(states);
  return answer.response;
}

namespace {

// Ctrl+C (or Ctrl+Insert) anywhere in a message box copies its whole text,
// as a Windows message box does; the mouse selects part of it.
gboolean OnMessageBoxKey(GtkWidget* box, GdkEventKey* event, gpointer) {
  const bool control = (event->state & GDK_CONTROL_MASK) != 0;
  const guint key = gdk_keyval_to_lower(event->keyval);
  if (!control || (key != GDK_KEY_c && key != GDK_KEY_Insert)) return FALSE;
  gchar* text = nullptr;
  g_object_get(box, "text", &text, nullptr);
  gtk_clipboard_set_text(gtk_widget_get_clipboard(box, GDK_SELECTION_CLIPBOARD), text != nullptr ? text : "", -1);
  g_free(text);
  return TRUE;
}

GtkWidget* MakeMessageBox(const std::string& text, const std::string& title, platform::MessageIcon icon) {
  const GtkMessageType type = icon == platform::MessageIcon::Error ? GTK_MESSAGE_ERROR : GTK_MESSAGE_OTHER;
  GtkWidget* box =
      gtk_message_dialog_new(nullptr, GtkDialogFlags(0), type, GTK_BUTTONS_NONE, "%s", ToDisplayUtf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(box), ToUtf8(title).c_str());
  MarkAsProgramWindow(box);
  // A word wider than the box wraps too, as MessageBox wraps it, instead of
  // widening the box past the screen.
  GList* labels =
      gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))));
  for (GList* label = labels; label != nullptr; label = label->next) {
    if (!GTK_IS_LABEL(label->data)) continue;
    gtk_label_set_line_wrap_mode(GTK_LABEL(label->data), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_selectable(GTK_LABEL(label->data), TRUE);
  }
  g_list_free(labels);
  // The focus starts on OK, not on the selectable text, so Enter dismisses the box.
  gtk_widget_grab_focus(gtk_dialog_add_button(GTK_DIALOG(box), "确定", GTK_RESPONSE_OK));
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  g_signal_connect(box, "key-press-event", G_CALLBACK(OnMessageBoxKey), nullptr);
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
  return box;
}

}  // namespace

void GtkHost::ShowMessageBox(const std::string& text, const std::string& title, platform::MessageIcon icon) {
  GtkWidget* box = MakeMessageBox(text, title, icon);
  gtk_widget_show_all(box);
  RunDialog(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

bool GtkHost::ShowPageMessageBox(const std::string& text, const std::string& title, const std::string& stop) {
  GtkWidget* box = MakeMessageBox(text, title, platform::MessageIcon::None);
  GtkWidget* check = nullptr;
  if (!stop.empty()) {
    check = gtk_check_button_new_with_label(ToUtf8(stop).c_str());
    gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))), check, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(box);
  RunDialog(GTK_DIALOG(box));
  const bool stopped = check != nullptr && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check));
  gtk_widget_destroy(box);
  return stopped;
}

}  // namespace jlz::gtk
