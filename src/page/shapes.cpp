// The shapes of the list operations, and the shared helpers of page/path.h.
// Every positional operation of the page object reaches its entry through
// Entry, so the position check and its record live here once.

#include <cmath>

#include "browser/access.h"
#include "browser/walk.h"
#include "page/path.h"
#include "page/web_page.h"

namespace jlz::page {

using namespace browser;

namespace path {

namespace {

// The walk for `steps` from the root; the register that holds their end.
WalkBuilder::Reg PathWalk(WalkBuilder& w, const Steps& steps) {
  // Each step reads from the register the previous step wrote, starting at the walk's root; with
  // no steps the root itself is returned.
  WalkBuilder::Reg at = w.Root();
  for (const Step& step : steps) {
    std::vector<WalkBuilder::Reg> args;
    args.reserve(step.args.size());
    // A step's arguments become constants of the walk, so their values travel inside the one
    // program; only Call steps pass them on.
    for (const Variant& arg : step.args) args.push_back(w.Constant(arg));
    const WalkBuilder::Reg next = w.NewRegister();
    if (step.kind == Step::Kind::Get) {
      w.Get(next, at, step.member);
    } else {
      w.Call(next, at, step.member, std::move(args));
    }
    at = next;
  }
  return at;
}

Variant FirstAnswer(WalkLists answer) {
  // Only the first value emitted into list 0 counts; a walk that emitted nothing, as when a step
  // failed, gives the empty Variant.
  return answer[0].empty() ? Variant() : std::move(answer[0].front());
}

}  // namespace

DispatchRef Follow(const DispatchRef& start, const Steps& steps) {
  // An empty path answers start itself without building a walk, so no round trip reaches the page.
  if (steps.empty()) return start;
  WalkBuilder w;
  w.EmitObject(0, PathWalk(w, steps));
  return FirstAnswer(Walk(start, w.Finish(1))).ToObject();
}

Variant FollowRead(const DispatchRef& start, const Steps& steps, std::string_view member) {
  WalkBuilder w;
  const WalkBuilder::Reg value = w.NewRegister();
  // The read is added after the path's last register, in the same walk; with no steps PathWalk
  // yields the root, so member is read from start itself.
  w.Get(value, PathWalk(w, steps), member);
  w.Emit(0, value);
  return FirstAnswer(Walk(start, w.Finish(1)));
}

std::string FollowText(const DispatchRef& start, const Steps& steps, std::string_view member) {
  return FollowRead(start, steps, member).ToText().value_or(std::string());
}

std::int32_t FollowLength(const DispatchRef& start, const Steps& steps) {
  return Truncate(VariantToNumber(FollowRead(start, steps, "length")));
}

std::int32_t Truncate(double value) {
  return WholeNumber(value);
}

}  // namespace path

const DispatchRef* WebPage::Entry(const ElementList& list, std::int32_t position) {
  // Positions are 1-based: position 1 is list[0]. The returned pointer points into list, so it is
  // only good until the list changes; nullptr means CheckPosition turned the position down.
  if (!CheckPosition(list, position)) return nullptr;
  return &list[static_cast<std::size_t>(position) - 1];
}

std::int32_t WebPage::Count(const ElementList& list) {
  return static_cast<std::int32_t>(list.size());
}

DispatchRef WebPage::EntryRef(const ElementList& list, std::int32_t position) {
  const DispatchRef* entry = Entry(list, position);
  return entry != nullptr ? *entry : DispatchRef();
}

std::string WebPage::EntryText(const ElementList& list, std::int32_t position, std::string_view member) {
  const DispatchRef* entry = Entry(list, position);
  return entry != nullptr ? GetTextProperty(*entry, member) : std::string();
}

DispatchRef WebPage::EntryObject(const ElementList& list, std::int32_t position, std::string_view member) {
  const DispatchRef* entry = Entry(list, position);
  return entry != nullptr ? GetObjectProperty(*entry, member) : DispatchRef();
}

std::int32_t WebPage::EntryWhole(const ElementList& list, std::int32_t position, std::string_view member) {
  const DispatchRef* entry = Entry(list, position);
  return entry != nullptr ? path::Truncate(VariantToNumber(GetVariantProperty(*entry, member))) : 0;
}

std::int32_t WebPage::EntryLength(const ElementList& list, std::int32_t position, std::string_view collection) {
  const DispatchRef* entry = Entry(list, position);
  // Reads the entry's named collection and its "length" in one walk, giving 0 when the position is
  // refused.
  return entry != nullptr ? path::FollowLength(*entry, {path::Get(collection)}) : 0;
}

bool WebPage::EntryChecked(const ElementList& list, std::int32_t position) {
  const DispatchRef* entry = Entry(list, position);
  if (entry == nullptr) return false;
  // "checked" is an automation truth value: true reads as -1.
  const double state = VariantToNumber(GetVariantProperty(*entry, "checked"));
  // Only values within 1e-7 of -1 count as checked; 0, and also a plain 1, read as unchecked.
  return std::fabs(state - -1.0) <= 1e-7;
}

void WebPage::CallEntry(const ElementList& list, std::int32_t position, std::string_view method) {
  if (const DispatchRef* entry = Entry(list, position)) CallMethod(*entry, method);
}

void WebPage::PutEntry(const ElementList& list, std::int32_t position, std::string_view member, const Variant& value) {
  if (const DispatchRef* entry = Entry(list, position)) PutProperty(*entry, member, value);
}

std::int32_t WebPage::FindByNameOrId(const ElementList& list, const std::string& text) {
  // One walk over the entries: per entry "name" goes before "id"; across
  // entries the lower position wins, and the walk stops at it.
  WalkBuilder w;
  using Reg = WalkBuilder::Reg;
  const Reg count = w.NewRegister();
  const Reg element = w.NewRegister();
  const Reg value = w.NewRegister();
  // at records the loop's index register while the body is built, so the code after the loop can
  // add 1 to it: a match at the second entry has index 1 and emits 2.
  Reg at = 0;
  const auto found = w.NewLabel();
  w.InputCount(count);
  w.Loop(count, [&](Reg i) {
    at = i;
    w.Input(element, i);
    w.Get(value, element, "name");
    w.JumpIfTextEquals(value, text, found);
    w.Get(value, element, "id");
    w.JumpIfTextEquals(value, text, found);
  });
  // Reached only when the loop ends with no match: the walk stops with nothing emitted, and the
  // function returns 0.
  w.Stop();
  w.Place(found);
  w.Add(value, at, 1.0);
  w.Emit(0, value);
  const WalkProgram walk = w.Finish(1);

  std::vector<Variant> entries;
  entries.reserve(list.size());
  DispatchRef start;
  for (const DispatchRef& entry : list) {
    // The walk starts at the first non-empty entry, but every entry, empty ones included, goes in
    // as an input, so input index i is position i + 1.
    if (start.IsEmpty()) start = entry;
    entries.emplace_back(entry);
  }
  const WalkLists answer = Walk(start, walk, entries);
  return answer[0].empty() ? 0 : path::Truncate(VariantToNumber(answer[0].front()));
}

}  // namespace jlz::page
