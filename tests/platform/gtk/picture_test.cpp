// Pictures for the drawing panel: recognition by the first bytes, one small
// file per format decoded pixel for pixel, our own PCX decoder over its
// layouts, and broken pictures (cut short, lying about their size, garbage
// after a good signature) that must come out as "no picture".

#include "platform/gtk/picture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

namespace jlz::gtk {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads a fixture from the JLZ_GTK_FIXTURES directory; a missing or unreadable file gives empty
// bytes and a failed expectation, and the calling test carries on with them.
Bytes Fixture(const std::string& name) {
  std::ifstream in(std::string(JLZ_GTK_FIXTURES) + "/" + name, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
  return bytes;
}

// Narrows each int to a byte, so a byte table can mix characters and numbers.
Bytes Of(std::initializer_list<int> values) {
  return Bytes(values.begin(), values.end());
}

// The 5 x 3 picture every fixture holds, as 0xRRGGBB.
constexpr std::uint32_t kExpected[3][5] = {
    {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000},
    {0xFFFF00, 0x00FFFF, 0xFF00FF, 0x808080, 0xFF8000},
    {0x008000, 0x800080, 0x000080, 0x404040, 0xC86432},
};

// Compares the red, green and blue bytes one by one and ignores alpha; with tolerance 12, 0xF40000
// counts as near 0xFF0000, since red differs by 11.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  }
  return true;
}

TEST(PictureTest, RecognisesFormatsByTheirFirstBytes) {
  struct Case {
    Bytes bytes;
    PictureFormat format;
  };
  const Case cases[] = {
      {Of({'B', 'M', 0, 0, 0, 0}), PictureFormat::Bmp},
      {Of({0xFF, 0xD8, 0xFF, 0xE0, 0, 0}), PictureFormat::Jpeg},
      {Of({'G', 'I', 'F', '8', '7', 'a'}), PictureFormat::Gif},
      {Of({'G', 'I', 'F', '8', '9', 'a'}), PictureFormat::Gif},
      {Of({'G', 'I', 'F', '8', '8', 'a'}), PictureFormat::None},
      {Of({0, 0, 1, 0, 1, 0}), PictureFormat::Ico},
      {Of({0, 0, 2, 0, 1, 0}), PictureFormat::Cur},
      {Of({0, 0, 1, 0, 0, 0}), PictureFormat::None},  // an icon file with no image
      {Of({0x0A, 5, 1, 8, 0, 0}), PictureFormat::Pcx},
      {Of({0x0A, 5, 1, 7, 0, 0}), PictureFormat::None},  // no such depth
      {Of({0x0A, 1, 1, 8, 0, 0}), PictureFormat::None},  // no such version
      {Of({'B', 'M', 0, 0, 0}), PictureFormat::None},    // fewer than 6 bytes
      {Of({}), PictureFormat::None},
      {Of({0x89, 'P', 'N', 'G', 0x0D, 0x0A}), PictureFormat::None},
  };
  // PrintToString lists the bytes of a failing case, since the cases carry no name.
  for (const Case& c : cases) EXPECT_EQ(SniffPicture(c.bytes), c.format) << ::testing::PrintToString(c.bytes);
}

TEST(PictureTest, DecodesOneFileOfEachFormat) {
  struct Case {
    const char* file;
    int tolerance;  // JPEG is lossy
  };
  const Case cases[] = {{"picture.bmp", 0},  {"picture.gif", 0},   {"picture.ico", 0}, {"picture.cur", 0},
                        {"picture8.pcx", 0}, {"picture24.pcx", 0}, {"picture.jpg", 12}};
  for (const Case& c : cases) {
    const std::optional<Image> image = DecodePicture(Fixture(c.file));
    ASSERT_TRUE(image.has_value()) << c.file;
    ASSERT_EQ(image->width, 5) << c.file;
    ASSERT_EQ(image->height, 3) << c.file;
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        const std::uint32_t pixel = image->Pixel(x, y);
        // Pixel gives 0xAARRGGBB: every decoded pixel must be opaque whatever its format, and only
        // the low 24 bits go to Near.
        EXPECT_EQ(pixel >> 24, 0xFFu) << c.file << " alpha at " << x << "," << y;
        EXPECT_TRUE(Near(pixel & 0xFFFFFF, kExpected[y][x], c.tolerance))
            << c.file << " at " << x << "," << y << ": " << std::hex << pixel;
      }
    }
  }
}

// A PCX file: the header's fields that matter, run-length encoded data, and
// an optional 256-colour palette.
Bytes Pcx(int bits, int planes, int width, int height, int line_bytes, const Bytes& data, const Bytes& palette16 = {},
          const Bytes& vga = {}) {
  // Bytes 0 to 3 are the ones the sniff cases vary; bytes 4 to 7 stay zero, so the size comes from
  // the maximum coordinates alone.
  Bytes b(128, 0);
  b[0] = 0x0A;
  b[1] = 5;
  b[2] = 1;
  b[3] = static_cast<std::uint8_t>(bits);
  // The maximum coordinates are stored low byte first as size minus one: a width of 4 writes 3 and
  // 0.
  b[8] = static_cast<std::uint8_t>((width - 1) & 0xFF);
  b[9] = static_cast<std::uint8_t>((width - 1) >> 8);
  b[10] = static_cast<std::uint8_t>((height - 1) & 0xFF);
  b[11] = static_cast<std::uint8_t>((height - 1) >> 8);
  // The 16-colour palette, 48 bytes, fills bytes 16 to 63.
  std::copy(palette16.begin(), palette16.end(), b.begin() + 16);
  b[65] = static_cast<std::uint8_t>(planes);
  // Only one byte of the line length is written, so a length above 255 keeps just its low byte;
  // the 30000-wide case below passes 30000 & 0xFF for that reason.
  b[66] = static_cast<std::uint8_t>(line_bytes);
  b.insert(b.end(), data.begin(), data.end());
  if (!vga.empty()) {
    // The 256-colour palette goes after the image data, behind a 0x0C byte.
    b.push_back(0x0C);
    b.insert(b.end(), vga.begin(), vga.end());
  }
  return b;
}

TEST(PictureTest, DecodesPcxLayouts) {
  // 16-colour palette: entry i is (i * 16, 0, 255 - i * 16).
  Bytes palette16;
  // Entry 5, for instance, is (80, 0, 175), that is 0x5000AF, the first pixel of the four-plane
  // case.
  for (int i = 0; i < 16; ++i) palette16.insert(palette16.end(), {std::uint8_t(i * 16), 0, std::uint8_t(255 - i * 16)});
  Bytes vga(768, 0);
  // Only entry 7 has a colour, 0x123456; the other entries stay black.
  vga[3 * 7] = 0x12, vga[3 * 7 + 1] = 0x34, vga[3 * 7 + 2] = 0x56;
  struct Case {
    const char* what;
    Bytes file;
    std::vector<std::uint32_t> row;  // the first row, 0xRRGGBB
  };
  // In the true-colour case 0xC2 0x11 is a run of two 0x11 filling the red line, 0x22 and 0x33
  // fill the green line and 0xC2 0x44 the blue one, giving pixels 0x112244 and 0x113344.
  const Case cases[] = {
      // 1 bit, 1 plane: black and white; 0xA0 = 1010 0000.
      {"monochrome", Pcx(1, 1, 4, 1, 2, Of({0xA0, 0x00})), {0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000}},
      // 1 bit, 4 planes: pixel 0 has planes 0 and 2 set (index 5), pixel 1 plane 3 (index 8).
      {"16 colours in 4 planes", Pcx(1, 4, 2, 1, 1, Of({0x80, 0x00, 0x80, 0x40}), palette16), {0x5000AF, 0x80007F}},
      // 4 bits packed: indices 1 and 15.
      {"16 colours packed", Pcx(4, 1, 2, 1, 1, Of({0x1F}), palette16), {0x1000EF, 0xF0000F}},
      // 8 bits with a palette after the image, and a run of three index-7 pixels.
      {"256 colours", Pcx(8, 1, 3, 1, 4, Of({0xC3, 7, 0}), {}, vga), {0x123456, 0x123456, 0x123456}},
      // 8 bits, 3 planes: red, green and blue lines.
      {"true colour", Pcx(8, 3, 2, 1, 2, Of({0xC2, 0x11, 0x22, 0x33, 0xC2, 0x44})), {0x112244, 0x113344}},
  };
  for (const Case& c : cases) {
    const std::optional<Image> image = DecodePicture(c.file);
    ASSERT_TRUE(image.has_value()) << c.what;
    ASSERT_EQ(image->width, static_cast<int>(c.row.size())) << c.what;
    for (size_t x = 0; x < c.row.size(); ++x) {
      // Each pixel is expected opaque, so the alpha byte is added to the expected colour.
      EXPECT_EQ(image->Pixel(static_cast<int>(x), 0), 0xFF000000u | c.row[x]) << c.what << " pixel " << x;
    }
  }
}

// Writes the low 16 bits of v, high byte first, the order JPEG stores its sizes in.
void PutBe16(Bytes& b, size_t at, int v) {
  b[at] = static_cast<std::uint8_t>(v >> 8);
  b[at + 1] = static_cast<std::uint8_t>(v);
}
void PutLe32(Bytes& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Keeps the first half of a fixture, so it ends in the middle of its data.
Bytes Truncated(const char* file) {
  Bytes b = Fixture(file);
  b.resize(b.size() / 2);
  return b;
}

TEST(PictureTest, BrokenPicturesGiveNoPicture) {
  struct Case {
    const char* what;
    std::function<Bytes()> make;
  };
  const Case cases[] = {
      {"empty", [] { return Bytes(); }},
      {"five bytes",
       [] {
         return Of({'B', 'M', 1, 2, 3});
       }},
      {"unknown format", [] { return Bytes(64, 0x55); }},
      {"BMP cut short", [] { return Truncated("picture.bmp"); }},
      {"GIF cut short", [] { return Truncated("picture.gif"); }},
      {"JPEG cut short", [] { return Truncated("picture.jpg"); }},
      {"ICO cut short", [] { return Truncated("picture.ico"); }},
      {"CUR cut short", [] { return Truncated("picture.cur"); }},
      {"PCX cut short", [] { return Truncated("picture24.pcx"); }},
      {"PCX header only",
       [] {
         Bytes b = Fixture("picture8.pcx");
         b.resize(128);
         return b;
       }},
      {"BMP of 100000 x 100000",
       [] {
         Bytes b = Fixture("picture.bmp");
         // Bytes 18 and 22 of a BMP hold its width and height, low byte first.
         PutLe32(b, 18, 100000);
         PutLe32(b, 22, 100000);
         return b;
       }},
      {"BMP of height -2^31",
       [] {
         Bytes b = Fixture("picture.bmp");
         // 0x80000000 read as a signed height is -2^31, whose magnitude does not fit in a 32-bit
         // int.
         PutLe32(b, 22, 0x80000000u);
         return b;
       }},
      // Found by fuzzing: gdk-pixbuf allocates what this field says.
      {"BMP info header declaring 4 GB",
       [] {
         Bytes b = Fixture("picture.bmp");
         // Byte 14 starts the size field of the info header that follows the file header.
         PutLe32(b, 14, 0xFBFF0028u);
         return b;
       }},
      // Found by fuzzing: gdk-pixbuf sizes the palette by the colours-used
      // field, read as a signed number, and asks for 4.23 GB.
      {"BMP of 8 bits using 0xFF000000 colours",
       [] {
         Bytes b = Fixture("picture.bmp");
         // Byte 28 is the bits per pixel, set to 8 so that a palette is read, and byte 46 the
         // colours-used count that sizes it.
         b[28] = 8;
         PutLe32(b, 46, 0xFF000000u);
         return b;
       }},
      {"BMP pixels past the end",
       [] {
         Bytes b = Fixture("picture.bmp");
         // Byte 10 says where the pixel data starts, here about 2 GB into a file of about a
         // hundred bytes.
         PutLe32(b, 10, 0x7FFFFFFFu);
         return b;
       }},
      {"GIF of 65535 x 65535",
       [] {
         Bytes b = Fixture("picture.gif");
         // Bytes 6 to 9 of a GIF hold the logical screen's width and height.
         b[6] = b[7] = b[8] = b[9] = 0xFF;
         return b;
       }},
      {"JPEG of 65500 x 65500",
       [] {
         Bytes b = Fixture("picture.jpg");
         // Finds each 0xFF 0xC0 frame marker; after its two length bytes and one precision byte
         // come the height at i+5 and the width at i+7, and the loop bound keeps i+8 inside the
         // buffer.
         for (size_t i = 2; i + 9 < b.size(); ++i) {
           if (b[i] == 0xFF && b[i + 1] == 0xC0) PutBe16(b, i + 5, 65500), PutBe16(b, i + 7, 65500);
         }
         return b;
       }},
      {"ICO image header of 100000 x 200000",
       [] {
         Bytes b = Fixture("picture.ico");
         // The first image's bitmap header starts at 22, after the 6-byte directory header and one
         // 16-byte entry; its width is 4 bytes in and its height 8.
         PutLe32(b, 22 + 4, 100000);
         PutLe32(b, 22 + 8, 200000);
         return b;
       }},
      {"ICO entry past the end",
       [] {
         Bytes b = Fixture("picture.ico");
         // Byte 18 is the first entry's offset to its image data, pushed far past the end of the
         // file.
         PutLe32(b, 18, 0xFFFFFFF0u);
         return b;
       }},
      {"PCX of 30000 x 30000", [] { return Pcx(8, 1, 30000, 30000, 30000 & 0xFF, Bytes(4000, 0xC1)); }},
      {"PCX lines shorter than the width", [] { return Pcx(8, 1, 16, 1, 4, Bytes(64, 1)); }},
      {"BMP garbage",
       [] {
         Bytes b = Of({'B', 'M'});
         b.resize(200, 0xA5);
         return b;
       }},
      {"JPEG garbage",
       [] {
         Bytes b = Of({0xFF, 0xD8});
         b.resize(200, 0x00);
         return b;
       }},
      {"GIF garbage",
       [] {
         Bytes b = Fixture("picture.gif");
         // Everything after the 6-byte signature and the 7-byte screen descriptor is overwritten,
         // so the file still sniffs as GIF.
         std::fill(b.begin() + 13, b.end(), 0xEE);
         return b;
       }},
  };
  // Each broken picture must give no image at all, never a partial one.
  for (const Case& c : cases) EXPECT_FALSE(DecodePicture(c.make()).has_value()) << c.what;
}

TEST(PictureTest, MutatedPicturesDecodeWholeOrNotAtAll) {
  // A fixed seed: the same few thousand damaged pictures on every run.
  std::mt19937 random(20240601);
  const PictureLimits limits;
  for (const char* file : {"picture.bmp", "picture.gif", "picture.jpg", "picture.ico", "picture.cur", "picture8.pcx",
                           "picture24.pcx", "icon16_32.ico"}) {
    const Bytes original = Fixture(file);
    for (int round = 0; round < 400; ++round) {
      Bytes bytes = original;
      // One to eight bytes are overwritten each round, never among the first six, so the file
      // still sniffs as the same format and the same decoder meets the damage.
      const int flips = 1 + static_cast<int>(random() % 8);
      // Each fixture must be longer than six bytes, or the modulus here would be zero.
      for (int i = 0; i < flips; ++i) bytes[6 + random() % (bytes.size() - 6)] = static_cast<std::uint8_t>(random());
      // Every fourth round also cuts the copy to a length from 6 up to one byte short of the
      // original.
      if (round % 4 == 0) bytes.resize(6 + random() % (bytes.size() - 6));
      const std::optional<Image> image = DecodePicture(bytes);
      // Failing to decode is allowed; a decoded picture must stay within the limits and hold
      // exactly width × height × 4 bytes, 60 for a 5 × 3 picture.
      if (!image) continue;
      ASSERT_TRUE(WithinLimits(image->width, image->height, limits)) << file << " round " << round;
      ASSERT_EQ(image->rgba.size(), static_cast<size_t>(image->width) * image->height * 4)
          << file << " round " << round;
    }
  }
}

TEST(PictureTest, RefusesMoreBytesThanTheLimit) {
  PictureLimits limits;
  limits.max_bytes = 100;
  EXPECT_TRUE(DecodePicture(Fixture("picture.gif"), limits).has_value());   // 94 bytes
  EXPECT_FALSE(DecodePicture(Fixture("picture.bmp"), limits).has_value());  // 102 bytes
}

TEST(PictureTest, IconImagesComeNearestSizeFirst) {
  const Bytes ico = Fixture("icon16_32.ico");
  // With 16 asked for, both images come back with the 16-pixel one first, opaque red at (8, 8).
  const std::vector<Image> small = DecodeIcoImages(ico, 16);
  ASSERT_EQ(small.size(), 2u);
  EXPECT_EQ(small[0].width, 16);
  EXPECT_EQ(small[0].Pixel(8, 8), 0xFFFF0000u);
  // For 48 the 32-pixel image is nearer and comes first, opaque blue at (8, 8); the other image is
  // still returned.
  const std::vector<Image> large = DecodeIcoImages(ico, 48);
  ASSERT_EQ(large.size(), 2u);
  EXPECT_EQ(large[0].width, 32);
  EXPECT_EQ(large[0].Pixel(8, 8), 0xFF0000FFu);
  // A file that is not an icon yields an empty list rather than an error.
  EXPECT_TRUE(DecodeIcoImages(Fixture("picture.bmp"), 16).empty());
}

}  // namespace
}  // namespace jlz::gtk
