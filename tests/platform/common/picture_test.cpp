// The shared picture code with the decoder set a host brings: what a host
// without a decoder for a format gets (no picture, never a crash), PCX
// decoded without any decoder at all, and the icon directory handing its
// images to the host's icon decoder nearest size first.

#include "platform/common/picture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace jlz::common {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Fixture(const std::string& name) {
  std::ifstream in(std::string(JLZ_PICTURE_FIXTURES) + "/" + name, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
  return bytes;
}

// A decoder that records what it is given and answers with a 1 x 1 picture
// whose one pixel tells which call it was.
std::vector<Bytes> g_given;
std::optional<Image> RecordingDecoder(std::span<const std::uint8_t> bytes, const PictureLimits&) {
  g_given.emplace_back(bytes.begin(), bytes.end());
  return Image{1, 1, {static_cast<std::uint8_t>(g_given.size()), 0, 0, 255}};
}

TEST(SharedPictures, FormatsWithoutADecoderGiveNoPicture) {
  const PictureDecoders none;
  for (const char* file : {"picture.jpg", "picture.bmp", "picture.gif", "picture.ico", "picture.cur"}) {
    EXPECT_FALSE(DecodePicture(Fixture(file), none).has_value()) << file;
    EXPECT_TRUE(DecodeIcoImages(Fixture(file), 16, none).empty()) << file;
  }
}

TEST(SharedPictures, PcxNeedsNoDecoderOfTheHost) {
  for (const char* file : {"picture8.pcx", "picture24.pcx"}) {
    const std::optional<Image> image = DecodePicture(Fixture(file), PictureDecoders{});
    ASSERT_TRUE(image.has_value()) << file;
    EXPECT_EQ(image->width, 5);
    EXPECT_EQ(image->height, 3);
    EXPECT_EQ(image->Pixel(0, 0), 0xFFFF0000u) << file;
    EXPECT_EQ(image->Pixel(4, 2), 0xFFC86432u) << file;
  }
}

TEST(SharedPictures, EachFormatGoesToItsOwnDecoderOnly) {
  struct Case {
    const char* file;
    PictureDecoders decoders;
  };
  const Case cases[] = {
      {"picture.jpg", {.jpeg = &RecordingDecoder}},
      {"picture.bmp", {.bmp = &RecordingDecoder}},
      {"picture.gif", {.gif = &RecordingDecoder}},
      {"picture.ico", {.icon_image = &RecordingDecoder}},
  };
  for (const Case& c : cases) {
    g_given.clear();
    const Bytes bytes = Fixture(c.file);
    EXPECT_TRUE(DecodePicture(bytes, c.decoders).has_value()) << c.file;
    ASSERT_EQ(g_given.size(), 1u) << c.file;
    // Every other slot of the set is empty, so no other format reached a decoder.
  }
  g_given.clear();
  EXPECT_FALSE(DecodePicture(Fixture("picture.jpg"), {.bmp = &RecordingDecoder, .gif = &RecordingDecoder}));
  EXPECT_TRUE(g_given.empty());
}

// A 1 x 1 BMP with a 40-byte info header, `bit_count` bits a pixel and the
// palette size field ("colours used") as given.
Bytes SmallBmp(int bit_count, std::uint32_t colours_used) {
  Bytes b(64, 0);
  const auto put32 = [&b](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(b.size()));
  put32(10, 54);  // the pixels' offset
  put32(14, 40);  // the info header's size
  put32(18, 1);
  put32(22, 1);
  b[26] = 1;  // planes
  b[28] = static_cast<std::uint8_t>(bit_count);
  put32(46, colours_used);
  return b;
}

// gdk-pixbuf sizes its palette buffer by the colours-used field, as a signed
// number times four: 0xFF000000 asks for 4.23 GB. A palette larger than the
// bit count can index is refused before any decoder sees the bytes.
TEST(SharedPictures, ABmpPaletteLargerThanItsBitsCanIndexNeverReachesTheDecoder) {
  struct Case {
    int bit_count;
    std::uint32_t colours_used;
    bool decoded;
  };
  const Case cases[] = {
      {8, 0xFF000000u, false}, {8, 257, false}, {4, 17, false}, {1, 3, false}, {24, 0xFF000000u, false},
      {8, 256, true},          {8, 0, true},    {4, 16, true},  {1, 2, true},  {24, 0, true},
      {32, 0x10000u, true},
  };
  for (const Case& c : cases) {
    g_given.clear();
    EXPECT_EQ(DecodePicture(SmallBmp(c.bit_count, c.colours_used), {.bmp = &RecordingDecoder}).has_value(), c.decoded)
        << c.bit_count << " bits, " << c.colours_used << " colours";
    EXPECT_EQ(g_given.size(), c.decoded ? 1u : 0u);
  }
}

// A JPEG of more scans than any encoder writes never reaches a host's
// decoder (the Windows host's is the system's, which no one can bound).
TEST(SharedPictures, AJpegOfTooManyScansNeverReachesTheDecoder) {
  const Bytes jpeg = Fixture("picture.jpg");
  const auto with_scans = [&](int scans) {
    Bytes b(jpeg.begin(), jpeg.end() - 2);  // the picture without its end marker
    const Bytes empty_scan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};
    for (int i = 1; i < scans; ++i) b.insert(b.end(), empty_scan.begin(), empty_scan.end());
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
  };
  const PictureLimits limits;
  struct Case {
    int scans;
    bool decoded;
  };
  for (const Case& c : {Case{1, true}, Case{limits.max_jpeg_scans, true}, Case{limits.max_jpeg_scans + 1, false},
                        Case{50'000, false}}) {
    g_given.clear();
    EXPECT_EQ(DecodePicture(with_scans(c.scans), {.jpeg = &RecordingDecoder}).has_value(), c.decoded) << c.scans;
    EXPECT_EQ(g_given.size(), c.decoded ? 1u : 0u) << c.scans;
  }
}

TEST(SharedPictures, IconImagesReachTheDecoderOneByOneNearestSizeFirst) {
  const Bytes ico = Fixture("icon16_32.ico");  // a 16 and a 32 pixel image
  g_given.clear();
  const std::vector<Image> images = DecodeIcoImages(ico, 16, {.icon_image = &RecordingDecoder});
  ASSERT_EQ(images.size(), 2u);
  ASSERT_EQ(g_given.size(), 2u);
  for (const Bytes& single : g_given) {
    ASSERT_GE(single.size(), 22u);
    EXPECT_EQ(single[4], 1) << "one image per icon file";
  }
  EXPECT_EQ(g_given[0][6], 16) << "the 16-pixel image first, though the directory lists it second";
  EXPECT_EQ(g_given[1][6], 32);
}

TEST(SharedPictures, TheByteLimitComesBeforeAnyDecoder) {
  g_given.clear();
  const PictureLimits tiny{.max_bytes = 16};
  EXPECT_FALSE(DecodePicture(Fixture("picture.jpg"), {.jpeg = &RecordingDecoder}, tiny).has_value());
  EXPECT_TRUE(DecodeIcoImages(Fixture("icon16_32.ico"), 16, {.icon_image = &RecordingDecoder}, tiny).empty());
  EXPECT_TRUE(g_given.empty());
}

}  // namespace
}  // namespace jlz::common
