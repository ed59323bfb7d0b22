// The slot table. Each row binds one entry point of WebPage; the binding
// reads the entry point's own parameter and result types, so one piece of
// code converts the arguments of every operation and no slot has a body of
// its own here.

#include "page/operation_table.h"

#include <cmath>
#include <tuple>
#include <type_traits>
#include <utility>

namespace jlz::page {

// The table's access to what only it may do: reset the refusal record before
// a call, and run the destructor's releases for slot 0.
struct SlotAccess {
  // InvokeSlot calls this before every slot, so a refusal left over from an earlier call is never
  // reported for the current one.
  static void ResetRefusal(WebPage& page) { page.last_refusal_ = Refusal::None; }
  // Slot 0 uses this: it runs the destructor's releases on a page that stays in the caller's
  // hands.
  static void ReleaseAll(WebPage& page) { page.ReleaseAll(); }
};

namespace {

// --- Arguments: how each parameter type is filled from a call -----------------

template <typename Held, ValueKind Kind, Passing How>
struct ArgBase {
  using HeldType = Held;
  // Binder gathers these specs into kParams, where they drive the argument-count check and the
  // kind named in a conversion error.
  static constexpr ParamSpec kSpec{Kind, How};
  // By default the method receives a reference to the held value, so a const string or object
  // parameter binds to storage that lives through the call.
  static Held& Pass(Held& held) { return held; }
  // Only the out document overrides this; every other argument is left as it was after the call.
  static void WriteBack(SlotCall&, std::size_t, Held&) {}
};

// The argument at `index`, or nothing when the call leaves it off or gives
// an empty variant in the place of an optional one.
const Variant* Given(const SlotCall& call, std::size_t index) {
  // Both a missing index and an empty variant count as not given, so an optional parameter can be
  // skipped in the middle of a call by passing an empty variant.
  if (index >= call.args.size() || call.args[index].IsEmpty()) return nullptr;
  return &call.args[index];
}

// There are three outcomes: an empty variant is accepted as an empty reference, any other
// non-object is rejected with nullopt, and an object is unwrapped.
std::optional<DispatchRef> ObjectOf(const Variant& value) {
  if (value.IsEmpty()) return DispatchRef();
  if (value.Type() != browser::VariantType::Object) return std::nullopt;
  return value.ToObject();
}

template <typename P>
struct Arg;

template <>
struct Arg<std::int32_t> : ArgBase<std::int32_t, ValueKind::Int32, Passing::Required> {
  // ToInt32 decides what fits; its nullopt becomes the message "argument N is not a 32-bit whole
  // number".
  static std::optional<std::int32_t> Take(SlotCall& call, std::size_t i) { return call.args[i].ToInt32(); }
};

template <>
struct Arg<double> : ArgBase<double, ValueKind::Number, Passing::Required> {
  static std::optional<double> Take(SlotCall& call, std::size_t i) { return call.args[i].ToNumber(); }
};

template <typename E>
requires std::is_enum_v<E>
struct Arg<E> : ArgBase<E, ValueKind::Bool, Passing::Required> {
  // Enum parameters such as the time-out mode arrive as truth values: true becomes the enumerator
  // with value 1 and false the one with value 0.
  static std::optional<E> Take(SlotCall& call, std::size_t i) {
    const auto truth = call.args[i].ToBool();
    if (!truth) return std::nullopt;
    return static_cast<E>(*truth ? 1 : 0);
  }
};

template <>
struct Arg<const std::string&> : ArgBase<std::string, ValueKind::Text, Passing::Required> {
  static std::optional<std::string> Take(SlotCall& call, std::size_t i) { return call.args[i].ToText(); }
};

template <>
struct Arg<const Variant&> : ArgBase<Variant, ValueKind::Variant, Passing::Required> {
  // Any variant is taken as it is, an empty one included, so this parameter never fails
  // conversion.
  static std::optional<Variant> Take(SlotCall& call, std::size_t i) { return call.args[i]; }
};

template <>
struct Arg<const DispatchRef&> : ArgBase<DispatchRef, ValueKind::Object, Passing::Required> {
  // An empty variant is accepted here as an empty reference; only a non-object value is refused.
  static std::optional<DispatchRef> Take(SlotCall& call, std::size_t i) { return ObjectOf(call.args[i]); }
};

// A window handle: a whole number that fits 32 bits, signed or not, made a
// handle as the system widens one.
template <>
struct Arg<WindowHandle> : ArgBase<WindowHandle, ValueKind::Window, Passing::Required> {
  static std::optional<WindowHandle> Take(SlotCall& call, std::size_t i) {
    const auto number = call.args[i].ToNumber();
    // The number must be whole and lie in the range from -2147483648 to 4294967295, so 3.5 and 5e9
    // are both refused.
    if (!number || std::trunc(*number) != *number || *number < -2147483648.0 || *number > 4294967295.0) {
      return std::nullopt;
    }
    // Going through int64 makes the unsigned conversion defined for negative values; -1 becomes
    // 4294967295, so -1 and 4294967295 name the same handle.
    return platform::NumberToHandle(static_cast<std::uint32_t>(static_cast<std::int64_t>(*number)));
  }
};

template <>
struct Arg<std::optional<std::int32_t>> : ArgBase<std::optional<std::int32_t>, ValueKind::Int32, Passing::Optional> {
  static std::optional<std::optional<std::int32_t>> Take(SlotCall& call, std::size_t i) {
    const Variant* given = Given(call, i);
    // A missing or empty argument is a valid call that yields an empty optional; only a value that
    // is present but not a 32-bit whole number fails.
    if (given == nullptr) return std::optional<std::int32_t>();
    const auto number = given->ToInt32();
    if (!number) return std::nullopt;
    return std::optional<std::int32_t>(*number);
  }
};

template <>
struct Arg<const std::optional<DispatchRef>&>
    : ArgBase<std::optional<DispatchRef>, ValueKind::Object, Passing::Optional> {
  static std::optional<std::optional<DispatchRef>> Take(SlotCall& call, std::size_t i) {
    const Variant* given = Given(call, i);
    // As with the optional number, absence gives an empty optional, while a present non-object
    // refuses the call.
    if (given == nullptr) return std::optional<DispatchRef>();
    auto object = ObjectOf(*given);
    if (!object) return std::nullopt;
    return std::optional<DispatchRef>(std::move(*object));
  }
};

// GetDocumentFromWindow's document: starts as given (or empty) and is
// written back into its place after the call.
template <>
struct Arg<DispatchRef&> : ArgBase<DispatchRef, ValueKind::Object, Passing::Out> {
  static std::optional<DispatchRef> Take(SlotCall& call, std::size_t i) {
    // With no argument the document starts empty; a given non-object still refuses the call, since
    // ObjectOf is used.
    return i < call.args.size() ? ObjectOf(call.args[i]) : DispatchRef();
  }
  static void WriteBack(SlotCall& call, std::size_t i, DispatchRef& held) {
    // The argument list grows when the call left the place off, so the caller always finds the
    // document at its parameter's index afterwards.
    if (call.args.size() <= i) call.args.resize(i + 1);
    call.args[i] = held.IsEmpty() ? Variant() : Variant(held);
  }
};

template <>
struct Arg<WindowList&> : ArgBase<WindowList*, ValueKind::WindowList, Passing::InOut> {
  // List parameters use no call argument: the method fills call.windows directly, and the caller
  // reads the list there after the call.
  static std::optional<WindowList*> Take(SlotCall& call, std::size_t) { return &call.windows; }
  static WindowList& Pass(WindowList* held) { return *held; }
};

template <>
struct Arg<ElementList&> : ArgBase<ElementList*, ValueKind::ElementList, Passing::InOut> {
  // As with windows, the list lives in the call record (call.elements), not in call.args.
  static std::optional<ElementList*> Take(SlotCall& call, std::size_t) { return &call.elements; }
  static ElementList& Pass(ElementList* held) { return *held; }
};

// --- Results ------------------------------------------------------------------

template <typename R>
constexpr ValueKind kResultKind = ValueKind::None;  // void
template <>
constexpr ValueKind kResultKind<bool> = ValueKind::Bool;
template <>
constexpr ValueKind kResultKind<std::int32_t> = ValueKind::Int32;
template <>
constexpr ValueKind kResultKind<double> = ValueKind::Number;
template <>
constexpr ValueKind kResultKind<std::string> = ValueKind::Text;
template <>
constexpr ValueKind kResultKind<DateTime> = ValueKind::DateTime;
template <>
constexpr ValueKind kResultKind<DispatchRef> = ValueKind::Object;
template <>
constexpr ValueKind kResultKind<Variant> = ValueKind::Variant;
template <>
constexpr ValueKind kResultKind<WindowHandle> = ValueKind::Window;

// Every result type with a Variant constructor goes through here; the non-template overloads below
// are preferred for Variant and WindowHandle.
template <typename R>
Variant ToVariant(R value) {
  return Variant(std::move(value));
}
Variant ToVariant(Variant value) {
  return value;
}
// A window handle as the 32-bit number it is, unsigned.
Variant ToVariant(WindowHandle window) {
  // A double holds every 32-bit value exactly, and the result lies inside the range that Take
  // accepts, so a returned handle can be passed straight back in.
  return Variant(static_cast<double>(platform::HandleToNumber(window)));
}

// --- Binding an entry point -----------------------------------------------------

SlotOutcome BadArguments(std::string problem) {
  // The result stays empty; because InvokeSlot turns only a Done outcome into Refused, a refusal
  // is never reported over bad arguments.
  SlotOutcome outcome;
  outcome.status = CallStatus::BadArguments;
  outcome.problem = std::move(problem);
  return outcome;
}

// Too few or too many arguments for `params`; empty when the count fits.
std::string CountProblem(const SlotCall& call, std::span<const ParamSpec> params) {
  std::size_t least = 0, most = 0;
  for (const ParamSpec& param : params) {
    // Only Required places raise the minimum; Optional and Out places raise the maximum, and InOut
    // lists raise neither, so GetDocumentFromWindow(WindowHandle, DispatchRef&) takes 1 to 2
    // arguments and FindAllBrowserWindows exactly 1.
    least += param.passing == Passing::Required ? 1 : 0;
    most += param.passing == Passing::InOut ? 0 : 1;
  }
  if (call.args.size() < least) return "needs at least " + std::to_string(least) + " arguments";
  if (call.args.size() > most) return "takes at most " + std::to_string(most) + " arguments";
  return {};
}

template <auto Method, typename R, typename... P>
struct Binder {
  static constexpr std::array<ParamSpec, sizeof...(P)> kParams{Arg<P>::kSpec...};

  static SlotOutcome Invoke(WebPage& page, SlotCall& call) {
    // The count is checked before any Take runs, because the Required takers index call.args
    // without a bounds test of their own.
    if (std::string problem = CountProblem(call, kParams); !problem.empty()) return BadArguments(problem);
    return InvokeWith(page, call, std::index_sequence_for<P...>{});
  }

  template <std::size_t... I>
  static SlotOutcome InvokeWith(WebPage& page, SlotCall& call, std::index_sequence<I...>) {
    // All arguments are converted before any of them is checked; a failed conversion is kept as
    // nullopt in its place.
    std::tuple<std::optional<typename Arg<P>::HeldType>...> held{Arg<P>::Take(call, I)...};
    std::string problem;
    ((problem.empty() && !std::get<I>(held)
          ? void(problem = "argument " + std::to_string(I + 1) + " is not " + std::string(KindName(kParams[I].kind)))
          : void()),
     ...);
    if (!problem.empty()) return BadArguments(problem);
    SlotOutcome outcome;
    if constexpr (std::is_void_v<R>) {
      (page.*Method)(Arg<P>::Pass(*std::get<I>(held))...);
    } else {
      // The method runs only once every argument has converted; write-backs follow it, so the out
      // document holds whatever the method stored.
      outcome.result = ToVariant((page.*Method)(Arg<P>::Pass(*std::get<I>(held))...));
    }
    (Arg<P>::WriteBack(call, I, *std::get<I>(held)), ...);
    return outcome;
  }
};

template <auto Method, typename Signature = decltype(Method)>
struct BinderOf;
// This splits the member pointer's type into its result and parameters; the const specialisation
// below covers const entry points such as ColorToHex.
template <auto Method, typename R, typename... P>
struct BinderOf<Method, R (WebPage::*)(P...)> {
  using Type = Binder<Method, R, P...>;
  using Result = R;
};
template <auto Method, typename R, typename... P>
struct BinderOf<Method, R (WebPage::*)(P...) const> {
  using Type = Binder<Method, R, P...>;
  using Result = R;
};

template <auto Method>
constexpr Operation Bind(std::string_view name) {
  using Of = BinderOf<Method>;
  // An entry point that returns a type with no value kind fails to compile here instead of binding
  // with an unusable result.
  static_assert(std::is_void_v<typename Of::Result> || kResultKind<typename Of::Result> != ValueKind::None,
                "an entry point's result type needs a value kind");
  return {name, Of::Type::kParams, kResultKind<typename Of::Result>, &Of::Type::Invoke};
}

// Slots 0 and 1 are the destructor and the copy, which no member pointer names.
SlotOutcome ReleaseLikeDestructor(WebPage& page, SlotCall& call) {
  // Slots 0 and 1 accept no arguments at all, not even empty variants.
  if (!call.args.empty()) return BadArguments("takes at most 0 arguments");
  SlotAccess::ReleaseAll(page);
  return {};
}

SlotOutcome MakeCopy(WebPage& page, SlotCall& call) {
  if (!call.args.empty()) return BadArguments("takes at most 0 arguments");
  // The copy is made with WebPage's copy constructor and handed to the caller through call.copy,
  // which owns it from then on.
  call.copy = std::make_unique<WebPage>(page);
  return {};
}

// The rows, in slot order, from the one list of entry points. The name is
// the entry point's own spelling.
#define JLZ_SLOT(name) Bind<&WebPage::name>(#name),
// Slot numbers follow from this order: destructor at 0, copy at 1, then the entry points from slot
// 2 in the order of JLZ_WEB_PAGE_OPERATIONS, so reordering that list renumbers every later slot.
constexpr std::array<Operation, kSlotCount> kOperations = {{{"destructor", {}, ValueKind::None, &ReleaseLikeDestructor},
                                                            {"copy", {}, ValueKind::Page, &MakeCopy},
                                                            JLZ_WEB_PAGE_OPERATIONS(JLZ_SLOT)}};
#undef JLZ_SLOT

}  // namespace

std::string_view KindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::None: return "nothing";
    case ValueKind::Bool: return "a truth value";
    case ValueKind::Int32: return "a 32-bit whole number";
    case ValueKind::Number: return "a number";
    case ValueKind::Text: return "text";
    case ValueKind::DateTime: return "a date-time";
    case ValueKind::Object: return "an object";
    case ValueKind::Variant: return "a variant";
    case ValueKind::Window: return "a window handle";
    case ValueKind::WindowList: return "a list of window handles";
    case ValueKind::ElementList: return "a list of elements";
    case ValueKind::Page: return "a page object";
  }
  // This is reached only for a value outside the listed enumerators.
  return "?";
}

const std::array<Operation, kSlotCount>& Operations() {
  return kOperations;
}

std::optional<std::size_t> SlotOf(std::string_view name) {
  // The lookup is linear and exact: names come from the macro's #name, so they match the member's
  // spelling case for case, and the first match wins.
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    if (kOperations[slot].name == name) return slot;
  }
  return std::nullopt;
}

SlotOutcome InvokeSlot(WebPage& page, std::size_t slot, SlotCall& call) {
  if (slot >= kSlotCount) {
    SlotOutcome outcome;
    outcome.status = CallStatus::NoSuchOperation;
    outcome.problem = "no slot " + std::to_string(slot);
    return outcome;
  }
  SlotAccess::ResetRefusal(page);
  SlotOutcome outcome = kOperations[slot].invoke(page, call);
  // Only a call that ran to completion is upgraded; the refusal it carries is the one the page
  // recorded during this call, since it was reset just before.
  if (outcome.status == CallStatus::Done && page.LastRefusal() != Refusal::None) {
    outcome.status = CallStatus::Refused;
    outcome.refusal = page.LastRefusal();
  }
  return outcome;
}

SlotOutcome InvokeByName(WebPage& page, std::string_view name, SlotCall& call) {
  // A found name takes the same path as a call by slot, including the refusal reset and check.
  if (const auto slot = SlotOf(name)) return InvokeSlot(page, *slot, call);
  SlotOutcome outcome;
  outcome.status = CallStatus::NoSuchOperation;
  outcome.problem = "no operation " + std::string(name);
  return outcome;
}

}  // namespace jlz::page
