#include "platform/gtk/focus.h"

#include <algorithm>

namespace jlz::gtk {
namespace {

using platform::ControlKind;

bool IsBrowser(const NativeControl& control) {
  return control.design->kind == ControlKind::Browser;
}

// Shown with everything that holds it, the window itself aside: a window
// about to open already knows where its focus goes.
bool ShownInWindow(GtkWidget* widget) {
  for (; widget != nullptr && !gtk_widget_is_toplevel(widget); widget = gtk_widget_get_parent(widget)) {
    if (!gtk_widget_get_visible(widget)) return false;
  }
  return true;
}

// A control the Tab key stops at now: a tab stop by its design, shown and
// enabled with everything that holds it; a browser only while the user sees
// it (a hidden one is never entered).
bool TakesTabStop(const NativeControl& control) {
  if (control.widget == nullptr || !control.design->tab_stop || !ShownInWindow(control.widget) ||
      !gtk_widget_is_sensitive(control.widget)) {
    return false;
  }
  return IsBrowser(control) ? control.seen : gtk_widget_get_can_focus(control.widget);
}

// Gives a control the focus; a browser's page takes it at its first
// element (or its last, going backwards). Whether the control took it.
bool Focus(NativeControl& control, Direction direction) {
  if (!IsBrowser(control)) {
    gtk_widget_grab_focus(control.widget);
    return true;
  }
  return gtk_widget_child_focus(control.widget,
                                direction == Direction::Forward ? GTK_DIR_TAB_FORWARD : GTK_DIR_TAB_BACKWARD);
}

// The control whose widget holds the focus (the widget or one inside it); -1 for none.
int FocusedControl(NativeWindow& window) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window.window));
  if (focus == nullptr) return -1;
  for (size_t i = 0; i < window.controls.size(); ++i) {
    GtkWidget* widget = window.controls[i].widget;
    if (widget != nullptr && (widget == focus || gtk_widget_is_ancestor(focus, widget))) {
      // A group box holds its controls' widgets too: the innermost control wins.
      if (window.controls[i].children == nullptr) return static_cast<int>(i);
    }
  }
  return -1;
}

// Moves the focus to the next tab stop after (or before) control `at`; -1
// and the count stand before the first and after the last.
void FocusNextFrom(NativeWindow& window, int at, Direction direction) {
  const int count = static_cast<int>(window.controls.size());
  const int step = direction == Direction::Forward ? 1 : -1;
  for (int n = 1; n <= count; ++n) {
    const int index = ((at + step * n) % count + count) % count;
    if (TakesTabStop(window.controls[index]) && Focus(window.controls[index], direction)) return;
  }
}

}  // namespace

void FocusFirstControl(NativeWindow& window) {
  // A window opens with the focus on a control of its own, never in a page.
  const auto first = std::find_if(window.controls.begin(), window.controls.end(),
                                  [](const NativeControl& c) { return TakesTabStop(c) && !IsBrowser(c); });
  if (first != window.controls.end()) gtk_window_set_focus(GTK_WINDOW(window.window), first->widget);
}

bool MoveFocus(NativeWindow& window, Direction direction) {
  if (FocusInBrowser(window)) return false;
  int at = FocusedControl(window);
  // The focus in something of the toolkit's own (a find bar) keeps its Tab.
  if (at < 0 && gtk_window_get_focus(GTK_WINDOW(window.window)) != nullptr) return false;
  // Without a focused control the walk starts before the first (or after the last).
  if (at < 0) at = direction == Direction::Forward ? -1 : static_cast<int>(window.controls.size());
  FocusNextFrom(window, at, direction);
  return true;  // with no tab stop at all the key still goes nowhere else
}

void LeavePage(NativeWindow& window, Direction direction) {
  const int at = FocusedControl(window);
  if (at >= 0 && IsBrowser(window.controls[at])) FocusNextFrom(window, at, direction);
}

bool FocusInBrowser(NativeWindow& window) {
  const int at = FocusedControl(window);
  return at >= 0 && IsBrowser(window.controls[at]);
}

void UpdateBrowserFocusability(GtkHost& host, NativeWindow& window, NativeControl& control) {
  if (!IsBrowser(control) || control.widget == nullptr) return;
  const platform::Rect& place = control.design->place;
  int client_width = 0, client_height = 0;
  gtk_widget_get_size_request(window.client, &client_width, &client_height);
  const bool inside = place.left >= 0 && place.top >= 0 && place.left + place.width <= client_width &&
                      place.top + place.height <= client_height && control.design->parent.empty();
  const bool seen = inside && gtk_widget_get_visible(control.widget);
  control.seen = seen;
  host.Browsers().SetFocusable(control.handle, control.widget, seen);
  if (!seen && FocusInBrowser(window)) FocusFirstControl(window);
}

}  // namespace jlz::gtk
