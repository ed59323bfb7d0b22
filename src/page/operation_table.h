#pragma once
// The slot table of WebPage: every operation, slots 0 to 174 in their fixed
// order, as a name, the kinds of its parameters and result, and a callable
// that takes its arguments as automation values. A caller that knows only a
// slot number or an operation's name (the page probe, which reads lines such
// as `SetTextInputValue 1 "abc"`) reaches any operation through it, with the
// same checks and conversions as a direct call.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser/variant.h"
#include "page/slots.h"
#include "page/web_page.h"

namespace jlz::page {

inline constexpr std::size_t kSlotCount = kSlotNames.size();

// What a parameter or a result of an operation is.
enum class ValueKind {
  None,    // no result
  Bool,    // also the enums TimeoutMode and Visibility, from a truth value
  Int32,   // a position, count, colour or other whole number
  Number,  // a 64-bit floating-point number
  Text,
  DateTime,
  Object,       // a DispatchRef; an empty variant stands for an empty reference
  Variant,      // passed through unconverted
  Window,       // a 32-bit window handle, carried as a number
  WindowList,   // SlotCall::windows
  ElementList,  // SlotCall::elements
  Page,         // SlotCall::copy
};
std::string_view KindName(ValueKind kind);

// How an operation takes a parameter. Required ones come first, then the
// optional ones; out and in-out ones come last.
enum class Passing { Required, Optional, Out, InOut };

struct ParamSpec {
  ValueKind kind;
  Passing passing;
};

// One call of an operation through the table.
struct SlotCall {
  // The arguments in order. An optional argument may be left off the end or
  // given as an empty variant. An out argument (GetDocumentFromWindow's
  // document) may be left off; the operation writes it back into its place.
  std::vector<Variant> args;
  WindowList windows;             // FindAllBrowserWindows' list, in and out
  ElementList elements;           // CollectElementsByTagName's list, in and out
  std::unique_ptr<WebPage> copy;  // the object that slot 1 makes
};

enum class CallStatus {
  Done,             // the operation ran
  Refused,          // a position outside its list: nothing was touched
  BadArguments,     // too few or too many arguments, or one that does not convert: nothing ran
  NoSuchOperation,  // a slot past 174 or an unknown name
};

struct SlotOutcome {
  CallStatus status = CallStatus::Done;
  Variant result;                   // empty for an operation without a result
  Refusal refusal = Refusal::None;  // why, when status is Refused
  std::string problem;              // what was wrong, when status is BadArguments
};

struct Operation {
  std::string_view name;
  std::span<const ParamSpec> params;
  ValueKind result;
  SlotOutcome (*invoke)(WebPage& page, SlotCall& call);
};

// The table, indexed by slot.
const std::array<Operation, kSlotCount>& Operations();
// The slot of the operation spelled exactly `name`, or nothing.
std::optional<std::size_t> SlotOf(std::string_view name);

// Runs one operation on `page`. Slot 0 performs the destructor's releases
// and leaves a detached object behind, since the object's memory belongs to
// its owner; slot 1 puts the copy in `call.copy`.
SlotOutcome InvokeSlot(WebPage& page, std::size_t slot, SlotCall& call);
SlotOutcome InvokeByName(WebPage& page, std::string_view name, SlotCall& call);

}  // namespace jlz::page
