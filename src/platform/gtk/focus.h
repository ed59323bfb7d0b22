#pragma once
// Keyboard focus as the designs have it: Tab and Shift+Tab walk the controls
// that are tab stops in the order of the design, a window opens with the
// focus on the first of them, and a browser the user cannot see never takes
// the focus, so keys never land in a hidden page.

#include "platform/gtk/gtk_host.h"

namespace jlz::gtk {

enum class Direction { Forward, Backward };

// Puts the focus on the first tab stop of the window, if it has one.
void FocusFirstControl(NativeWindow& window);
// Tab or Shift+Tab: moves the focus to the next tab stop; false when the
// key belongs to a page (the focus is in a browser) and must pass on.
bool MoveFocus(NativeWindow& window, Direction direction);
// Tab went past the last element of the page in the focused browser (or
// Shift+Tab past its first): the focus moves on to the next tab stop.
void LeavePage(NativeWindow& window, Direction direction);
// Whether the focus is inside a browser control.
bool FocusInBrowser(NativeWindow& window);
// A browser control takes the focus only while it is shown wholly inside
// its window's client area; called when it is made and when it is shown or hidden.
void UpdateBrowserFocusability(GtkHost& host, NativeWindow& window, NativeControl& control);

}  // namespace jlz::gtk
