/*
 * Converts a walk's answer into the program's lists, refusing the whole answer when its list count
 * differs from the walk's or it exceeds the wire caps; object handles become objects through the
 * caller's factory, and every other value goes through ProgramValue.
 */
#include "platform/gtk/webkit/walk_answer.h"

#include "platform/gtk/webkit/engine_text.h"

namespace jlz::webkit {

std::optional<browser::WalkLists> TakeWalkLists(wire::Answer answer, std::uint32_t lists,
                                                const std::function<browser::Variant(wire::ObjectId)>& object) {
  // Either failure yields nothing, so no partial lists reach the walk.
  if (answer.lists.size() != lists || !wire::WithinAnswerCaps(answer)) return std::nullopt;
  browser::WalkLists taken(answer.lists.size());
  for (std::size_t k = 0; k < taken.size(); ++k) {
    std::vector<wire::Value>& from = answer.lists[k];
    taken[k].reserve(from.size());
    for (wire::Value& value : from) {
      const auto* handle = std::get_if<wire::ObjectId>(&value);
      taken[k].push_back(handle != nullptr ? object(*handle) : ProgramValue(value));
    }
    // Each list's wire values go as soon as they are read.
    std::vector<wire::Value>().swap(from);
  }
  return taken;
}

}  // namespace jlz::webkit
