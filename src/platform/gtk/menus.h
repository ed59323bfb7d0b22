#pragma once
// The menu bar of a window from its design: groups, items and submenus.

#include <gtk/gtk.h>

#include <vector>

#include "platform/design.h"
#include "platform/gtk/gtk_host.h"

namespace jlz::gtk {

// A menu bar whose items report their path (indices from the bar down) to
// the window's OnMenu; a caption of "-" is a separator.
GtkWidget* BuildMenuBar(GtkHost& host, platform::WindowHandle window,
                        const std::vector<platform::MenuItemDesign>& menu);

}  // namespace jlz::gtk
