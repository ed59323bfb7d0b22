#pragma once
// Helpers the page object's units share: walking a path of members from one
// object to another, and the number conversions its operations repeat. A
// path goes to the page as one walk (browser/walk.h): one round trip however
// many steps it has, with the page seeing the same reads in the same order.

#include <cstdint>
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

using Steps = std::vector<Step>;

// Follows `steps` from `start` and returns the object at the end. No
// intermediate object outlives the walk; a step that fails (or yields no
// object) leaves nothing, on which the rest fail softly without reaching the
// page.
browser::DispatchRef Follow(const browser::DispatchRef& start, const Steps& steps);

// Follows `steps` from `start` and reads `member` of the object at the end,
// in the same walk; the empty value when any step or the read fails.
browser::Variant FollowRead(const browser::DispatchRef& start, const Steps& steps, std::string_view member);

// The same read as text (empty when it is none), and as a count: a
// collection's "length" cut toward zero.
std::string FollowText(const browser::DispatchRef& start, const Steps& steps, std::string_view member);
std::int32_t FollowLength(const browser::DispatchRef& start, const Steps& steps);

// A number cut toward zero to a 32-bit integer; NaN and magnitudes beyond
// the range give 0, the empty value.
std::int32_t Truncate(double value);

// The 0-based index handed to a collection's "item" for a 1-based number,
// as a floating-point number (computed without overflow for any number).
inline browser::Variant ItemIndex(std::int32_t number) {
  return browser::Variant(static_cast<double>(number) - 1.0);
}

}  // namespace jlz::page::path
