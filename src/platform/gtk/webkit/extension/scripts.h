#pragma once
// The scripts the extension evaluates in the page's own world, kept as
// compat.js, bridge.js and walk.js beside this file and compiled in.

namespace jlz::webkit {

// Evaluated in the main frame before the page's scripts: the members a
// standards engine lacks, as a table that only the bridge's lookup reads.
extern const char* const kCompatScript;
// Evaluated right after it: a function that takes that table and returns the
// helpers get(object, name), put(object, name, value), call(object, name,
// ...args) and adoptFrame(window, eval).
extern const char* const kBridgeScript;
// Evaluated last: a function that takes the bridge's lookup and the
// program's conversions and returns compile and run of a walk.
extern const char* const kWalkScript;

}  // namespace jlz::webkit
