#pragma once
// A download's own small window, as desktop browsers show one: the file's
// name, a bar of its progress and a button to cancel it; when it ends, what
// became of it, and a desktop notice that it is done.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace jlz::webkit {

// Shows the progress of `download`, whose destination has been chosen, in
// a window over `parent` (nullable). The window lives until the user closes it.
void ShowDownloadWindow(WebKitDownload* download, GtkWindow* parent);

}  // namespace jlz::webkit
