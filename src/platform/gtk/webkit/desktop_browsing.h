#pragma once
// What users of any browser expect of a browser they can see and work in:
// back and forward (Alt+Left/Right and the mouse's side buttons), reload (F5,
// Ctrl+R), zoom (Ctrl+plus/minus/0), find on the page (Ctrl+F), a page of
// our own when a page cannot be loaded, a line along the top while a page
// loads, links that open a new window shown (in the same view for the
// page's own site, in the desktop's browser for another), and downloads
// saved where the user chooses. All of it lives on the UI side, on the
// views' and the context's signals.

#include <webkit2/webkit2.h>

#include <cstdint>

#include "platform/gtk/gtk_host.h"

namespace jlz::webkit {

// Gives the view the keys, buttons and pages above.
void AddDesktopBrowsing(gtk::GtkHost& host, WebKitWebView* view);
// Takes out of a context menu the items that would open an image, a frame
// or a medium in a new window (the view's context menu is built so).
void RemoveNewWindowItems(WebKitContextMenu* menu);
// DWebBrowserEvents2::NavigateError's status (platform/vocabulary.h) for
// the page the view shows; 0 when it loaded.
std::uint32_t NavigateErrorOf(WebKitWebView* view);
// Downloads of every view of the context ask where to save.
void AskWhereToSaveDownloads(WebKitWebContext* context);

}  // namespace jlz::webkit
