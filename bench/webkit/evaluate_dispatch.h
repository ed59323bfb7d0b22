#pragma once
// The baseline the benchmarks compare the bridge with: the same late-bound
// calls, each made as one plain evaluate of a script in the page (the
// engine's own call-a-function API, with the name and arguments passed as
// values) and waited for on the main loop. Objects stay in a table in the
// page, as the bridge's do. Only the benchmarks use it.

#include <webkit2/webkit2.h>

#include <vector>

#include "browser/dispatch_ref.h"

namespace jlz::bench {

// The document of `view` through the baseline.
browser::DispatchRef EvaluateDocument(WebKitWebView* view);

// The catalogue's whole walk as one plain evaluate, written by hand in the
// page's script: the same elements in the same order, "type" read afresh for
// each comparison, every element found kept in the page's table as a call
// would keep it; the thirteen lists of their numbers. The reference a walk
// in one round trip is held to.
std::vector<std::vector<double>> EvaluateCatalogue(WebKitWebView* view);

}  // namespace jlz::bench
