#pragma once
// The scripts the extension evaluates in the page's own world, kept as
// compat.js and bridge.js beside this file and compiled in.

namespace jlz::webkit {

// Evaluated in every frame before the page's scripts: the members a
// standards engine lacks.
extern const char* const kCompatScript;
// Evaluated in the main frame: an array of the helpers resolve(object, name),
// put(object, key, value) and invoke(method, self, ...args).
extern const char* const kBridgeScript;

}  // namespace jlz::webkit
