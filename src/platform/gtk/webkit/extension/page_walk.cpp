#include "platform/gtk/webkit/extension/page_walk.h"

#include <vector>

#include "browser/walk.h"
#include "platform/gtk/webkit/engine_text.h"

namespace jlz::webkit {

wire::Answer ServeWalk(PageObjects& objects, const wire::Request& request) {
  if (auto ran = objects.RunWalkInEngine(request)) return std::move(*ran);
  wire::Answer answer;
  const auto program = browser::DecodeWalk(request.name);
  if (!program) {
    answer.status = wire::Status::Failed;
    return answer;
  }
  // A page without the bridge's helpers (its window object is not set up):
  // every read and call fails, as each would on its own, and the program's
  // numbers still run.
  std::vector<browser::Variant> inputs;
  inputs.reserve(request.args.size());
  for (const wire::Value& arg : request.args) inputs.push_back(ProgramValue(arg));
  const browser::WalkLists lists = browser::RunWalk(*program, browser::Variant(), inputs, browser::DispatchAccess());
  answer.lists.reserve(lists.size());
  for (const std::vector<browser::Variant>& list : lists) {
    std::vector<wire::Value>& out = answer.lists.emplace_back();
    out.reserve(list.size());
    for (const browser::Variant& value : list) out.push_back(EngineValue(value).value_or(std::monostate()));
  }
  return answer;
}

}  // namespace jlz::webkit
