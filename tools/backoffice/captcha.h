#pragma once
// The captcha picture: four digits drawn with the simulator's own bitmap font
// on a speckled background, sent as a small JPEG.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace backoffice {

inline constexpr int kCaptchaWidth = 60;
inline constexpr int kCaptchaHeight = 13;
inline constexpr int kCaptchaDigits = 4;

// Digits are 5 x 7 pixels; each row is five bits, the leftmost pixel in bit 4.
inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
using Glyph = std::array<std::uint8_t, kGlyphHeight>;
const Glyph& DigitGlyph(int digit);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, rows top down
};

// Draws `digits` (ASCII digits; anything else is left blank) into a
// kCaptchaWidth x kCaptchaHeight picture. `seed` chooses the colours, the
// speckles and the small offsets of each digit.
Picture DrawCaptcha(std::string_view digits, std::uint32_t seed);

// Encodes an RGB picture as a baseline JPEG. Empty on failure.
std::string EncodeJpeg(const Picture& picture, int quality);

}  // namespace backoffice
