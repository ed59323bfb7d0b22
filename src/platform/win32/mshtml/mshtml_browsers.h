#pragma once
// The browser host on the system's web browser control: one control per
// browser of the program, in a minimal OLE container of our own, and the
// document objects that ObjectFromLresult yields, reached through IDispatch.

#include <memory>

#include "platform/win32/browser_factory.h"
#include "platform/win32/mshtml/container.h"

namespace jlz::mshtml {

// `open_elsewhere` opens another site's address that a page asked a new
// window for; by default the desktop's browser (ShellExecute).
std::unique_ptr<win32::BrowserFactory> MakeMshtmlBrowsers(OpenElsewhere open_elsewhere = {});

}  // namespace jlz::mshtml
