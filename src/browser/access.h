#pragma once
// Typed, late-bound access to the page's object model: the only way the page
// object reaches a page. An empty object, a missing member, a failed call or
// a result that does not convert yields the empty value of the kind asked
// for (empty text, 0, false, an empty reference, an empty variant), with no
// message. Only PutProperty reports failure.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "browser/dispatch.h"
#include "browser/dispatch_ref.h"
#include "browser/variant.h"

namespace jlz::browser {

using Args = std::initializer_list<Variant>;

std::string GetTextProperty(const DispatchRef& object, std::string_view member);
double GetNumberProperty(const DispatchRef& object, std::string_view member);
bool GetBoolProperty(const DispatchRef& object, std::string_view member);
DateTime GetDateTimeProperty(const DispatchRef& object, std::string_view member);
DispatchRef GetObjectProperty(const DispatchRef& object, std::string_view member);
Variant GetVariantProperty(const DispatchRef& object, std::string_view member);

void CallMethod(const DispatchRef& object, std::string_view member, std::span<const Variant> args = {});
bool CallBoolMethod(const DispatchRef& object, std::string_view member, std::span<const Variant> args = {});
DispatchRef CallObjectMethod(const DispatchRef& object, std::string_view member, std::span<const Variant> args = {});

bool PutProperty(const DispatchRef& object, std::string_view member, const Variant& value);

double VariantToNumber(const Variant& value);

// Runs `program` from `start` (see walk.h); from an empty reference it runs
// without reaching any page, every read failing softly.
WalkLists Walk(const DispatchRef& start, const WalkProgram& program, std::span<const Variant> inputs = {});

// Overloads that take a braced list of arguments: CallMethod(doc, "write", {Variant(html)}).
inline void CallMethod(const DispatchRef& o, std::string_view m, Args a) {
  CallMethod(o, m, std::span(a.begin(), a.size()));
}
inline bool CallBoolMethod(const DispatchRef& o, std::string_view m, Args a) {
  return CallBoolMethod(o, m, std::span(a.begin(), a.size()));
}
inline DispatchRef CallObjectMethod(const DispatchRef& o, std::string_view m, Args a) {
  return CallObjectMethod(o, m, std::span(a.begin(), a.size()));
}

}  // namespace jlz::browser
