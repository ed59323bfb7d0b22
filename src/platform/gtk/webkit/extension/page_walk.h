#pragma once
// A walk (browser/walk.h) run next to the page: the program arrives in one
// request, runs in the page's engine (walk.js) over the page's objects
// through the same member lookup as single requests, and its output lists go
// back in one answer, the objects in them as new handles of the page's table.

#include "platform/gtk/webkit/extension/page_objects.h"

namespace jlz::webkit {

wire::Answer ServeWalk(PageObjects& objects, const wire::Request& request);

}  // namespace jlz::webkit
