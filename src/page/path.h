#pragma once
// Helpers the page object's units share: walking a path of members from one
// object to another, and the number conversions its operations repeat.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "browser/dispatch_ref.h"
#include "browser/variant.h"

namespace jlz::page::path {

// One step of a path: read a member as an object, or call a method for one.
struct Step {
  enum class Kind { Get, Call } kind;
  std::string_view member;
  std::vector<browser::Variant> args;
};

inline Step Get(std::string_view member) {
  return {Step::Kind::Get, member, {}};
}
inline Step Call(std::string_view member, std::vector<browser::Variant> args = {}) {
  return {Step::Kind::Call, member, std::move(args)};
}

// Follows `steps` from `start` and returns the object at the end. Each
// intermediate object is released as soon as the next one is in hand; a
// step that fails leaves an empty reference, on which the rest fail softly
// without reaching the page.
browser::DispatchRef Follow(const browser::DispatchRef& start, std::initializer_list<Step> steps);

// A number cut toward zero to a 32-bit integer; NaN and magnitudes beyond
// the range give 0, the empty value.
std::int32_t Truncate(double value);

// The 0-based index handed to a collection's "item" for a 1-based number,
// as a floating-point number (computed without overflow for any number).
inline browser::Variant ItemIndex(std::int32_t number) {
  return browser::Variant(static_cast<double>(number) - 1.0);
}

// The "length" of a collection, cut toward zero.
std::int32_t Length(const browser::DispatchRef& collection);

// Lower-cases the ASCII letters only, so that GBK text keeps its bytes' meaning.
std::string LowerAscii(std::string_view text);

}  // namespace jlz::page::path
