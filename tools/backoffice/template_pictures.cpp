/*
 * Draws a small sketch picture for each site template and serves it as JPEG bytes. Canvas holds
 * one RGB buffer of the fixed picture size. Draw fills that buffer with rectangles in the
 * template's colours, stamps the template number in enlarged captcha digits, then encodes it.
 * TemplatePicture draws every template on its first call and keeps the results in a static array
 * indexed by template number.
 */
#include "template_pictures.h"

#include <array>

#include "captcha.h"
#include "site_schema.h"

namespace backoffice {

namespace {

constexpr int kQuality = 80;
constexpr int kDigitScale = 3;

class Canvas {
 public:
  Canvas() {
    picture_.width = kTemplatePictureWidth;
    picture_.height = kTemplatePictureHeight;
    // Three bytes per pixel, row after row: pixel (x, y) starts at byte (y * width + x) * 3, so
    // 120 by 90 gives 32400 bytes.
    picture_.rgb.resize(static_cast<std::size_t>(picture_.width) * picture_.height * 3);
  }
  // The rectangle is clipped at the right and bottom edges; every caller here passes a
  // non-negative corner.
  void Fill(int x, int y, int width, int height, unsigned rgb) {
    for (int row = y; row < y + height && row < picture_.height; ++row) {
      for (int column = x; column < x + width && column < picture_.width; ++column) {
        auto* pixel = &picture_.rgb[(static_cast<std::size_t>(row) * picture_.width + column) * 3];
        // rgb is read as 0xRRGGBB: 0x999999 writes 0x99 to each of the three bytes.
        pixel[0] = static_cast<std::uint8_t>(rgb >> 16);
        pixel[1] = static_cast<std::uint8_t>(rgb >> 8);
        pixel[2] = static_cast<std::uint8_t>(rgb);
      }
    }
  }
  // Draws the digits of `number` with the captcha's font, enlarged.
  void Number(int x, int y, int number, unsigned rgb) {
    for (char c : std::to_string(number)) {
      const Glyph& glyph = DigitGlyph(c - '0');
      for (int row = 0; row < kGlyphHeight; ++row) {
        for (int column = 0; column < kGlyphWidth; ++column) {
          // Each glyph row is a bit mask whose highest of kGlyphWidth bits is the leftmost column;
          // a set bit becomes a 3 by 3 block of pixels.
          if ((glyph[row] >> (kGlyphWidth - 1 - column)) & 1) {
            Fill(x + column * kDigitScale, y + row * kDigitScale, kDigitScale, kDigitScale, rgb);
          }
        }
      }
      // Moves right by one glyph plus one blank column, all scaled by kDigitScale.
      x += (kGlyphWidth + 1) * kDigitScale;
    }
  }
  const Picture& picture() const { return picture_; }

 private:
  Picture picture_;
};

std::string Draw(int number) {
  const SiteTemplate& look = TemplateAt(number);
  Canvas canvas;
  // The accent colour is the background left showing around the text lines and the side column.
  canvas.Fill(0, 0, kTemplatePictureWidth, kTemplatePictureHeight, look.accent_rgb);
  canvas.Fill(0, 0, kTemplatePictureWidth, 28, look.header_rgb);  // the header band
  canvas.Number(6, 3, number, 0xFFFFFF);
  canvas.Fill(0, 28, kTemplatePictureWidth, 6, 0xFFFFFF);  // the menu bar
  // Five menu items 22 pixels apart: the last spans x 94 to 109, inside the 120-pixel width.
  for (int item = 0; item < 5; ++item) canvas.Fill(6 + item * 22, 30, 16, 2, look.header_rgb);
  canvas.Fill(6, 40, 30, 44, 0xFFFFFF);  // a side column, then lines of text
  // Line lengths cycle 72, 62, 52, so the longest ends at x 114.
  for (int line = 0; line < 6; ++line) canvas.Fill(42, 42 + line * 7, 72 - (line % 3) * 10, 3, 0x999999);
  return EncodeJpeg(canvas.picture(), kQuality);
}

}  // namespace

const std::string& TemplatePicture(int number) {
  // Drawn once, on first use; later readers only read.
  static const std::array<std::string, kTemplateCount + 1> pictures = [] {
    std::array<std::string, kTemplateCount + 1> drawn;
    // Index 0 is left empty so that the array is indexed by template number directly.
    for (int n = 1; n <= kTemplateCount; ++n) drawn[static_cast<std::size_t>(n)] = Draw(n);
    return drawn;
  }();
  static const std::string none;
  // Numbers out of range get a reference to an empty static string, so the returned reference is
  // always valid to hold.
  return number >= 1 && number <= kTemplateCount ? pictures[static_cast<std::size_t>(number)] : none;
}

}  // namespace backoffice
