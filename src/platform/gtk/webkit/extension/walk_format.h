#pragma once
// How the extension hands a walk to walk.js and how values cross between
// them, written once: page_objects.cpp takes these tables as C++ constants,
// and walk.js as script constants generated from them at build time
// (scripts.cpp.in), beside the operation codes of browser/walk_ops.h.
//
// A compiled program is a list of numbers: the header, then each step's
// fields, then each call's argument registers (a count and the registers,
// where the call's ARGS field points). Each row: the name in C++, the name in
// walk.js, the place.
#define JLZ_WALK_HEADER(ROW)   \
  ROW(Registers, REGISTERS, 0) \
  ROW(Lists, LISTS, 1)         \
  ROW(StepCount, STEP_COUNT, 2)

#define JLZ_WALK_STEP_FIELDS(ROW) \
  ROW(Op, OP, 0)                  \
  ROW(A, A, 1)                    \
  ROW(B, B, 2)                    \
  ROW(K, K, 3)                    \
  ROW(Target, TARGET, 4)          \
  ROW(Args, ARGS, 5)

// A value as it crosses, a kind and a number each (a string's place among
// the strings, an object's handle). Each row: the name in C++, the name in
// walk.js, the kind.
#define JLZ_WALK_VALUE_KINDS(ROW) \
  ROW(Empty, EMPTY, 0)            \
  ROW(FalseValue, FALSE, 1)       \
  ROW(TrueValue, TRUE, 2)         \
  ROW(Number, NUMBER_VALUE, 3)    \
  ROW(String, STRING, 4)          \
  ROW(Object, OBJECT, 5)          \
  ROW(Document, DOCUMENT, 6)

#include <cstddef>
#include <cstdint>

namespace jlz::webkit {

enum class WalkHeader : std::uint8_t {
#define JLZ_WALK_ENUMERATOR(name, script_name, place) name = (place),
  JLZ_WALK_HEADER(JLZ_WALK_ENUMERATOR)
};
enum class WalkStepField : std::uint8_t { JLZ_WALK_STEP_FIELDS(JLZ_WALK_ENUMERATOR) };
enum class WalkValueKind : std::uint8_t { JLZ_WALK_VALUE_KINDS(JLZ_WALK_ENUMERATOR) };
#undef JLZ_WALK_ENUMERATOR

// The sizes count the rows, so the places must run from 0 in order. Each
// macro below is one term of a longer expression, so its replacement cannot
// stand in parentheses of its own.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define JLZ_WALK_ONE_MORE(name, script_name, place) +1
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define JLZ_WALK_IN_PLACE(name, script_name, place) &&(place) == at++
inline constexpr std::size_t kWalkHeaderSize = 0 JLZ_WALK_HEADER(JLZ_WALK_ONE_MORE);
inline constexpr std::size_t kWalkStepSize = 0 JLZ_WALK_STEP_FIELDS(JLZ_WALK_ONE_MORE);
static_assert([] {
  int at = 0;
  return true JLZ_WALK_HEADER(JLZ_WALK_IN_PLACE);
}());
static_assert([] {
  int at = 0;
  return true JLZ_WALK_STEP_FIELDS(JLZ_WALK_IN_PLACE);
}());
#undef JLZ_WALK_IN_PLACE
#undef JLZ_WALK_ONE_MORE

}  // namespace jlz::webkit
