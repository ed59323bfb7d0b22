#pragma once
// The hook through which the browser host puts web views into the windows of
// this host. The windowing host creates every control; for a browser control
// it asks the factory for the widget, places it, and forwards navigation,
// destruction, the document messages and the HTTP client's cookies to it.
// Until a browser host is installed, an empty frame holds the browser's place.
// Addresses arrive as the program gives them (GBK).

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "browser/dispatch_ref.h"
#include "platform/host.h"
#include "platform/types.h"

namespace jlz::gtk {

class GtkHost;

class BrowserFactory {
 public:
  virtual ~BrowserFactory() = default;

  // The widget of the browser control whose window in the tree is `control`;
  // it starts loading `address` unless that is empty. The browser may add its
  // own windows under `control` with GtkHost::AddTreeWindow.
  virtual GtkWidget* CreateBrowser(GtkHost& host, platform::WindowHandle control, const std::string& address) = 0;
  // IWebBrowser2::Navigate: returns at once.
  virtual void Navigate(platform::WindowHandle control, const std::string& address) = 0;
  // IWebBrowser2::get_Busy: a page is still loading.
  virtual bool Busy(platform::WindowHandle control) { return false; }
  // get_LocationURL, get_LocationName, get_Busy and NavigateError's status.
  virtual platform::BrowserReport Report(platform::WindowHandle control) { return {}; }
  // Whether the browser may take the keyboard focus: not while it is out of
  // sight. `widget` is the one CreateBrowser gave.
  virtual void SetFocusable(platform::WindowHandle control, GtkWidget* widget, bool focusable) {
    gtk_widget_set_can_focus(widget, focusable);
  }
  // Just before the host destroys the widget, with its window.
  virtual void DestroyBrowser(platform::WindowHandle control) = 0;

  // SendMessageTimeoutA to a window of the tree that is not one of the host's
  // own windows and controls (a browser's document window); 0 for no answer.
  virtual std::intptr_t AnswerMessage(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                      std::intptr_t lparam, int timeout_ms) {
    return 0;
  }
  // ObjectFromLresult on such an answer.
  virtual browser::DispatchRef ObjectFromResult(std::intptr_t result) { return {}; }

  // The process's cookie store, shared with HttpGet: the Cookie header value
  // for an address, and the Set-Cookie header values an answer brought.
  virtual std::string CookieHeader(const std::string& address) { return {}; }
  virtual void TakeCookies(const std::string& address, const std::vector<std::string>& set_cookie) {}
};

// The factory a host starts with: an empty sunken frame in each browser's place.
std::unique_ptr<BrowserFactory> MakePlaceholderBrowsers();

}  // namespace jlz::gtk
