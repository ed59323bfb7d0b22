#pragma once
// The browser host on the system's web browser control: one control per
// browser of the program, in a minimal OLE container of our own, and the
// document objects that ObjectFromLresult yields, reached through IDispatch.

#include <memory>

#include "platform/win32/browser_factory.h"

namespace jlz::mshtml {

std::unique_ptr<win32::BrowserFactory> MakeMshtmlBrowsers();

}  // namespace jlz::mshtml
