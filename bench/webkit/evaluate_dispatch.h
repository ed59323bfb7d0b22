#pragma once
// The baseline the benchmarks compare the bridge with: the same late-bound
// calls, each made as one plain evaluate of a script in the page (the
// engine's own call-a-function API, with the name and arguments passed as
// values) and waited for on the main loop. Objects stay in a table in the
// page, as the bridge's do. Only the benchmarks use it.

#include <webkit2/webkit2.h>

#include "browser/dispatch_ref.h"

namespace jlz::bench {

// The document of `view` through the baseline.
browser::DispatchRef EvaluateDocument(WebKitWebView* view);

}  // namespace jlz::bench
