// A progressive JPEG whose first scan is repeated: every scan costs the
// decoder a pass over the picture, so a few bytes each add up to minutes.
// Up to a few hundred scans decode; more are refused.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/gtk/picture_formats.h"

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace jlz::gtk {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ProgressiveGrey(int width, int height) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(width), 128);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  Bytes bytes(out, out + size);
  jpeg_destroy_compress(&info);
  std::free(out);
  return bytes;
}

// The picture with its first scan (from its SOS marker to the next marker)
// `scans` times.
Bytes FirstScanTimes(const Bytes& picture, int scans) {
  size_t start = 0;
  while (start + 1 < picture.size() && !(picture[start] == 0xFF && picture[start + 1] == 0xDA)) ++start;
  size_t end = start + 2;
  const auto is_marker = [&](size_t at) {
    const std::uint8_t next = picture[at + 1];
    return picture[at] == 0xFF && next != 0x00 && !(next >= 0xD0 && next <= 0xD7);
  };
  while (end + 1 < picture.size() && !is_marker(end)) ++end;
  Bytes bytes(picture.begin(), picture.begin() + static_cast<std::ptrdiff_t>(end));
  for (int i = 1; i < scans; ++i) {
    bytes.insert(bytes.end(), picture.begin() + static_cast<std::ptrdiff_t>(start),
                 picture.begin() + static_cast<std::ptrdiff_t>(end));
  }
  bytes.insert(bytes.end(), picture.begin() + static_cast<std::ptrdiff_t>(end), picture.end());
  return bytes;
}

TEST(JpegScans, AFewHundredDecodeAndMoreAreRefused) {
  const Bytes picture = ProgressiveGrey(64, 32);
  struct Case {
    int scans;
    bool decodes;
  };
  for (const Case& c : {Case{1, true}, Case{250, true}, Case{400, false}, Case{5000, false}}) {
    SCOPED_TRACE(c.scans);
    const Bytes bytes = FirstScanTimes(picture, c.scans);
    const auto image = DecodeJpeg(bytes, PictureLimits{});
    EXPECT_EQ(image.has_value(), c.decodes);
    if (image) {
      EXPECT_EQ(image->width, 64);
      EXPECT_EQ(image->height, 32);
    }
  }
}

}  // namespace
}  // namespace jlz::gtk
