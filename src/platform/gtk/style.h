#pragma once
// The base style of every window of the program.

#include <gtk/gtk.h>

namespace jlz::gtk {

// Installs, once per process, a compact style under which 24-pixel edit
// boxes and buttons look as the designs mean them, with CJK fonts first,
// for the windows marked as the program's own.
void ApplyBaseStyle();

// Marks a window the program made (a window from a design, a message box,
// a menu's popup window, a download's window) as the program's own: the
// base style and the skin draw these and leave GTK's stock dialogs to the
// desktop's theme and font. A menu is marked through the popup window that
// holds it.
void MarkAsProgramWindow(GtkWidget* widget);

}  // namespace jlz::gtk
