/*
 * Turns captcha digits into a small JPEG. DrawCaptcha fills the picture with a random light paper
 * colour, scatters darker speckles, then draws each digit from a 5 x 7 bitmap glyph in a random
 * dark ink, nudged by up to one pixel. EncodeJpeg compresses the RGB picture through libjpeg into
 * memory. All randomness comes from the seed, so the same digits and seed always give the same
 * picture.
 */
#include "captcha.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <random>

#include <jpeglib.h>

namespace backoffice {

namespace {

// Indexed by digit value. Each row is a bitmask whose highest of kGlyphWidth bits is the leftmost
// column.
constexpr Glyph kDigits[10] = {
    {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110},  // 0
    {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110},  // 1
    {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111},  // 2
    {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110},  // 3
    {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010},  // 4
    {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110},  // 5
    {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110},  // 6
    {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000},  // 7
    {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110},  // 8
    {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100},  // 9
};

// Digit cells are 14 pixels apart; each digit is drawn bold (every pixel
// doubled to the right), so it is 6 pixels wide.
constexpr int kCellLeft = 4;
constexpr int kCellPitch = 14;
constexpr int kCellTop = 3;
constexpr int kSpeckles = 24;

struct Rgb {
  std::uint8_t r, g, b;
};

// Pixels outside the picture are dropped, so jittered or doubled pixels at an edge vanish quietly.
// Pixels are stored row by row, 3 bytes each: (x=2, y=1) starts at byte (width + 2) * 3.
void Put(Picture& picture, int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
  std::uint8_t* p = &picture.rgb[static_cast<std::size_t>((y * picture.width + x) * 3)];
  p[0] = colour.r;
  p[1] = colour.g;
  p[2] = colour.b;
}

Rgb RandomColour(std::mt19937& rng, int low, int high) {
  std::uniform_int_distribution<int> channel(low, high);
  return {static_cast<std::uint8_t>(channel(rng)), static_cast<std::uint8_t>(channel(rng)),
          static_cast<std::uint8_t>(channel(rng))};
}

void DrawGlyph(Picture& picture, const Glyph& glyph, int left, int top, Rgb ink) {
  for (int row = 0; row < kGlyphHeight; ++row) {
    for (int col = 0; col < kGlyphWidth; ++col) {
      // For row 0b01110 with a width of 5, column 0 tests bit 4 (clear) and columns 1 to 3 are
      // set.
      if (glyph[row] & (1u << (kGlyphWidth - 1 - col))) {
        Put(picture, left + col, top + row, ink);
        // This doubles each pixel to the right, which makes the digit bold. A pixel that overlaps
        // its neighbour is simply painted twice.
        Put(picture, left + col + 1, top + row, ink);
      }
    }
  }
}

// Everything that must survive a longjmp out of libjpeg lives here, in memory
// that libjpeg reaches through a pointer.
struct JpegErrorTrap {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  unsigned char* buffer;
  unsigned long size;
};

// error_exit must not return to libjpeg. The cast holds because err points at manager, which is
// the first member of the trap.
void JumpOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorTrap*>(info->err)->jump, 1);
}

}  // namespace

// There is no range check, so digit must be 0 to 9.
const Glyph& DigitGlyph(int digit) {
  return kDigits[digit];
}

Picture DrawCaptcha(std::string_view digits, std::uint32_t seed) {
  // The draws come in a fixed order: paper, then speckles, then x shift, y shift and ink for each
  // digit. Reordering them changes every picture for a given seed.
  std::mt19937 rng(seed);
  Picture picture{kCaptchaWidth, kCaptchaHeight, std::vector<std::uint8_t>(kCaptchaWidth * kCaptchaHeight * 3)};
  const Rgb paper = RandomColour(rng, 215, 250);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) Put(picture, x, y, paper);
  }
  // Speckles stay well lighter than the ink, so the digits remain legible.
  std::uniform_int_distribution<int> any_x(0, picture.width - 1);
  std::uniform_int_distribution<int> any_y(0, picture.height - 1);
  for (int i = 0; i < kSpeckles; ++i) {
    Put(picture, any_x(rng), any_y(rng), RandomColour(rng, 160, 200));
  }
  std::uniform_int_distribution<int> shift(-1, 1);
  // A character that is not a digit still uses up its draws but leaves its cell blank.
  for (std::size_t i = 0; i < digits.size() && i < kCaptchaDigits; ++i) {
    // For example, with i = 2 the left edge is 4 + 28 + shift, so it falls between 31 and 33.
    const int left = kCellLeft + kCellPitch * static_cast<int>(i) + shift(rng);
    const int top = kCellTop + shift(rng);
    const Rgb ink = RandomColour(rng, 0, 90);
    if (digits[i] >= '0' && digits[i] <= '9') {
      DrawGlyph(picture, kDigits[digits[i] - '0'], left, top, ink);
    }
  }
  return picture;
}

std::string EncodeJpeg(const Picture& picture, int quality) {
  jpeg_compress_struct info{};
  JpegErrorTrap trap{};
  info.err = jpeg_std_error(&trap.manager);
  trap.manager.error_exit = JumpOnError;
  // Nothing below may own a C++ object: a libjpeg error jumps straight back here.
  if (setjmp(trap.jump) != 0) {
    jpeg_destroy_compress(&info);
    std::free(trap.buffer);
    return {};
  }
  jpeg_create_compress(&info);
  // The buffer starts null, so libjpeg allocates it with malloc. That is why it is released with
  // std::free.
  jpeg_mem_dest(&info, &trap.buffer, &trap.size);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&picture.rgb[static_cast<std::size_t>(info.next_scanline) * picture.width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string jpeg(reinterpret_cast<const char*>(trap.buffer), trap.size);
  std::free(trap.buffer);
  return jpeg;
}

}  // namespace backoffice
