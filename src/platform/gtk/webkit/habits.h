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

#include <string>

#include "platform/gtk/gtk_host.h"

namespace jlz::webkit {

// Gives the view the keys, buttons and pages above.
void AddBrowserHabits(gtk::GtkHost& host, WebKitWebView* view);
// Downloads of every view of the context ask where to save.
void AddDownloadHabit(WebKitWebContext* context);

// The page shown when `address` could not be loaded: Chinese text, the
// address (escaped) and a link that loads it again. UTF-8.
std::string LoadErrorPage(const std::string& address, const std::string& reason);
// Whether `target` belongs to the same site (scheme, host and port) as `page`.
bool SameSite(const std::string& page, const std::string& target);

}  // namespace jlz::webkit
