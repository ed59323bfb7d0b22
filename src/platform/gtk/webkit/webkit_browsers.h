#pragma once
// The browser host of the Linux host: one WebKitGTK 4.1 web view per
// browser control, all on one network session and cookie store, and the
// bridge that carries the page object's late-bound calls to the page.
// The GTK host installs it when it is created for the client.

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/gtk/browser_factory.h"
#include "platform/gtk/gtk_host.h"

namespace jlz::webkit {

std::unique_ptr<gtk::BrowserFactory> MakeWebKitBrowsers(gtk::GtkHost& host);

// The web view of the browser control `control`, or nullptr (another host's
// browsers, or no such control): for the page probe, tests and benchmarks.
WebKitWebView* WebViewOf(gtk::GtkHost& host, platform::WindowHandle control);

// Closes the program's end of the browser's channel, as the program does
// when the page breaks the channel's format or limits: for tests.
void CloseChannelOf(gtk::GtkHost& host, platform::WindowHandle control);

}  // namespace jlz::webkit
