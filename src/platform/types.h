#pragma once
// Plain values that cross the platform seam.

#include <cstdint>
#include <string>
#include <vector>

namespace jlz::platform {

// A window handle as the windowing system gives it: 32 bits, 0 for none.
using WindowHandle = std::uint32_t;

// Bytes of a file or an HTTP body.
using Bytes = std::vector<std::uint8_t>;

// A place and size in pixels.
struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace jlz::platform
