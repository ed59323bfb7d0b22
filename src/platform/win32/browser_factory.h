#pragma once
// The hook through which the browser host puts browser controls into the
// windows of this host. The windowing host creates every control; for a
// browser control it asks the factory for the control's window, and
// forwards navigation, destruction and ObjectFromLresult to it. Until a
// browser host is installed, an empty sunken frame holds the browser's place.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "browser/dispatch_ref.h"
#include "platform/host.h"

namespace jlz::win32 {

class BrowserFactory {
 public:
  virtual ~BrowserFactory() = default;

  // The outer child window of a browser control at `place` in `parent`; it
  // starts loading `address` unless that is empty. nullptr when it cannot be made.
  virtual HWND CreateBrowser(HWND parent, const RECT& place, int id, const std::string& address) = 0;
  // IWebBrowser2::Navigate: returns at once.
  virtual void Navigate(HWND control, const std::string& address) = 0;
  // IWebBrowser2::get_Busy: still loading a page.
  virtual bool Busy(HWND control) = 0;
  // get_LocationURL, get_LocationName, get_Busy and the last NavigateError's status.
  virtual platform::BrowserReport Report(HWND control) = 0;
  // Just before the host destroys the control's window.
  virtual void DestroyBrowser(HWND control) = 0;
  // ObjectFromLresult for the HTML document interface, as a reference.
  virtual browser::DispatchRef ObjectFromResult(std::intptr_t result) = 0;
  // A key message for the window with the focus: when that window is part
  // of a browser control, the control's in-place object translates it first
  // (its page's Tab, Enter, Delete and clipboard keys); true when it took it.
  virtual bool TranslateKey(MSG& message) = 0;
};

// The factory a host starts with: an empty sunken frame in each browser's
// place, and no document ever.
std::unique_ptr<BrowserFactory> MakePlaceholderBrowsers();

}  // namespace jlz::win32
