#pragma once
// Plain values that cross the platform seam.

#include <cstdint>
#include <string>
#include <vector>

namespace jlz::platform {

// A window handle as the windowing system gives it, 0 for none. It is as wide
// as a pointer (HWND), although only its low 32 bits carry meaning: a 64-bit
// Windows keeps handles sign-extended from 32 bits so that 32- and 64-bit
// programs can pass them to each other.
using WindowHandle = std::uintptr_t;

// A handle as the 32-bit number the page object's callers see (HandleToULong),
// and back (LongToHandle, which sign-extends).
constexpr std::uint32_t HandleToNumber(WindowHandle window) {
  return static_cast<std::uint32_t>(window);
}
constexpr WindowHandle NumberToHandle(std::uint32_t number) {
  return static_cast<WindowHandle>(static_cast<std::intptr_t>(static_cast<std::int32_t>(number)));
}

// Bytes of a file or an HTTP body.
using Bytes = std::vector<std::uint8_t>;

// A place and size in pixels.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace jlz::platform
