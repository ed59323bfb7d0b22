#pragma once
// A walk's answer as the program reads it. Whatever the web process sends is
// treated as the network's bytes are: the answer must have the walk's shape
// and stay within the wire's caps, or the walk fails as a whole.

#include <functional>
#include <optional>

#include "browser/walk.h"
#include "platform/gtk/webkit/wire.h"

namespace jlz::webkit {

// The output lists of `answer` with their values in the program's terms, an
// object made by `object` from its handle; nothing unless the answer has
// exactly `lists` lists and stays within the caps.
std::optional<browser::WalkLists> TakeWalkLists(wire::Answer answer, std::uint32_t lists,
                                                const std::function<browser::Variant(wire::ObjectId)>& object);

}  // namespace jlz::webkit
