#pragma once
// What a skin's stylesheet says about the look of plain controls, for a
// skin library that draws them itself instead of handing the stylesheet to
// a toolkit: the palette and the font of the rules every skin of ours has.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skinlib {

// Colours as 0xRRGGBB.
struct SkinLook {
  std::uint32_t window_bg = 0, window_fg = 0;       // "window, ..." background-color, color
  std::uint32_t button_top = 0, button_bottom = 0;  // "button" background-image's gradient
  std::uint32_t button_fg = 0, border = 0;          // "button" color, border
  std::uint32_t entry_bg = 0, entry_fg = 0;         // "entry" background-color, color
  std::uint32_t accent = 0;                         // "frame > label" color (the border where missing)
  std::uint32_t header_bg = 0;                      // "notebook > header" background-color (the window's where missing)
  std::vector<std::string> font_families;           // "window, ..." font-family, in order; may be empty
  int font_points = 0;                              // "window, ..." font-size in points; 0 where missing
};

// The look of a stylesheet that names at least the window's, the button's
// and the entry's colours; nothing otherwise.
std::optional<SkinLook> LookOf(std::string_view css);

}  // namespace skinlib
