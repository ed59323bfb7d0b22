#pragma once
// The size a resizable window was left at, kept per design name in the
// user's configuration folder, so that it reopens at that size (and
// maximised if it was), as desktop programs do.

#include "platform/gtk/gtk_host.h"

namespace jlz::gtk {

// Gives a window that was just built the size it was left at, if one was kept.
void RestoreWindowSize(GtkHost& host, NativeWindow& window);
// Keeps the window's size before it is destroyed. A folder or file that is
// refused keeps nothing, and the program goes on.
void RememberWindowSize(GtkHost& host, const NativeWindow& window);

}  // namespace jlz::gtk
