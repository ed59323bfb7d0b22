#pragma once
// The automation objects the bridge hands to the page object. Each is a
// handle in a page's table, reached over that page's channel: get, put and
// call by member name go to the page as they are made, in order, and
// nothing is cached.

#include <memory>

#include "browser/dispatch_ref.h"
#include "platform/gtk/webkit/session.h"
#include "platform/types.h"

namespace jlz::webkit {

// The document a browser shows at the time of each call, as the document
// taken from a browser window was on the original platform: it follows the
// browser to every page it loads.
browser::DispatchRef MakeDocumentObject(std::weak_ptr<Session> session, platform::WindowHandle control);

}  // namespace jlz::webkit
