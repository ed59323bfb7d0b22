// Edit boxes: GTK's entry with the program's input rules applied to every
// insertion, typed or pasted, before GTK takes it.

#include <cstring>

#include "platform/edit_rules.h"
#include "platform/gtk/controls.h"
#include "platform/gtk/signals.h"
#include "platform/gtk/text.h"

namespace jlz::gtk {
namespace {

void OnInsertText(GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer data) {
  NativeControl* control = TargetControl(data);
  // setting_text is up only inside SetEditText, so text the program sets passes unchecked.
  if (control == nullptr || control->setting_text) return;
  const platform::EditOptions& options = control->design->edit;
  // GTK passes a negative length for nul-terminated text.
  const std::string typed(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
  // The filter applies to what comes in; the limit to the whole box's bytes.
  platform::EditOptions filter_only = options;
  filter_only.max_bytes = 0;
  // Filtering runs on GBK, converted from GTK's UTF-8, since the rules count bytes and characters
  // in GBK.
  std::string kept = platform::ApplyEditRules(filter_only, ToGbk(typed));
  if (options.max_bytes > 0) {
    const int used = static_cast<int>(ToGbk(gtk_entry_get_text(GTK_ENTRY(editable))).size());
    // LimitToBytes reads a limit of 0 as none: a full box takes nothing.
    kept = used < options.max_bytes ? platform::LimitToBytes(kept, options.max_bytes - used) : std::string();
  }
  const std::string accepted = ToUtf8(kept);
  // Unchanged text is left to GTK's default insertion.
  if (accepted == typed) return;
  // The original insertion is stopped and the reduced text inserted instead; the handler is
  // blocked meanwhile so it does not filter its own insertion, and position advances past it.
  g_signal_stop_emission_by_name(editable, "insert-text");
  if (accepted.empty()) {
    gtk_widget_error_bell(GTK_WIDGET(editable));
    return;
  }
  g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(OnInsertText), data);
  gtk_editable_insert_text(editable, accepted.c_str(), static_cast<gint>(accepted.size()), position);
  g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(OnInsertText), data);
}

void OnChanged(GtkEditable*, gpointer data) {
  NativeControl* control = TargetControl(data);
  if (control == nullptr || control->setting_text) return;
  // The target is copied into the lambda, and the window is looked up again when it runs, so
  // nothing happens if the window is gone.
  const auto target = *static_cast<const SignalTarget*>(data);
  target.host->Deliver([target] {
    if (NativeWindow* w = target.host->Find(target.window)) w->events->OnControlEvent(target.index);
  });
}

gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
  NativeControl* control = TargetControl(data);
  // Only whole-number boxes are rewritten; FALSE lets GTK finish its own focus-out handling.
  if (control == nullptr || !control->design->edit.whole_number) return FALSE;
  const std::string text = ToGbk(gtk_entry_get_text(GTK_ENTRY(control->widget)));
  const std::string number = platform::WholeNumberText(text);
  // For example, " 0042abc" becomes "42" and "0" becomes empty; through SetEditText, the rewrite
  // raises no change event.
  if (number != text) SetEditText(*control, number);
  return FALSE;
}

}  // namespace

GtkWidget* MakeEditBox(const SignalTarget& target, const platform::ControlDesign& design) {
  GtkWidget* entry = gtk_entry_new();
  GtkEntry* e = GTK_ENTRY(entry);
  gtk_entry_set_width_chars(e, 1);
  gtk_entry_set_text(e, ToUtf8(design.caption).c_str());
  const platform::EditOptions& options = design.edit;
  if (options.password_char != 0) {
    gtk_entry_set_visibility(e, FALSE);
    // The password character is one byte, converted to UTF-8 and taken as its first code point.
    gtk_entry_set_invisible_char(e, g_utf8_get_char(ToUtf8(std::string(1, options.password_char)).c_str()));
  }
  if (options.read_only) {
    gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
    gtk_style_context_add_class(gtk_widget_get_style_context(entry), "jlz-read-only");
  }
  if (options.centred) gtk_entry_set_alignment(e, 0.5f);
  ConnectTarget(entry, "insert-text", G_CALLBACK(OnInsertText), target);
  ConnectTarget(entry, "changed", G_CALLBACK(OnChanged), target);
  ConnectTarget(entry, "focus-out-event", G_CALLBACK(OnFocusOut), target);
  return entry;
}

void SetEditText(NativeControl& control, const std::string& gbk) {
  // gtk_entry_set_text emits insert-text and changed from within the call, so the flag makes
  // OnInsertText and OnChanged return at once.
  control.setting_text = true;
  gtk_entry_set_text(GTK_ENTRY(control.widget), ToUtf8(gbk).c_str());
  control.setting_text = false;
}

}  // namespace jlz::gtk
