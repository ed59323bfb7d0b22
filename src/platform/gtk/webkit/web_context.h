#pragma once
// The engine context every browser of the program shares: one network
// session, and so one cookie store, kept in memory only (the program keeps
// no state between runs), and the web-process extension of the bridge.

#include <webkit2/webkit2.h>

#include <string>

#include "platform/gtk/webkit/gobject_ptr.h"

namespace jlz::webkit {

GObjectPtr<WebKitWebContext> MakeWebContext();

// The folder holding the extension: lib/jlz-web-extensions beside the
// program's bin folder, else the one the build wrote it to.
std::string ExtensionDirectory();

}  // namespace jlz::webkit
