// PCX, decoded here: a 128-byte header, run-length encoded scan lines of
// one or more planes, and a 16-colour palette in the header or a 256-colour
// palette after the image.

#include <array>

#include "platform/common/picture_decoders.h"

namespace jlz::common {
namespace {

constexpr size_t kHeaderSize = 128;
constexpr size_t kVgaPaletteSize = 769;  // a 0x0C marker and 256 RGB triples

struct PcxHeader {
  int bits = 0;  // per pixel in one plane
  int planes = 0;
  int width = 0;
  int height = 0;
  size_t line_bytes = 0;  // per plane and scan line
};

std::optional<PcxHeader> ReadHeader(std::span<const std::uint8_t> b, const PictureLimits& limits) {
  if (b.size() < kHeaderSize) return std::nullopt;
  PcxHeader h{b[3], b[65]};
  const auto x_min = static_cast<std::int16_t>(ReadLe16(b, 4));
  const auto y_min = static_cast<std::int16_t>(ReadLe16(b, 6));
  const auto x_max = static_cast<std::int16_t>(ReadLe16(b, 8));
  const auto y_max = static_cast<std::int16_t>(ReadLe16(b, 10));
  h.width = x_max - x_min + 1;
  h.height = y_max - y_min + 1;
  h.line_bytes = ReadLe16(b, 66);
  const bool planar = h.bits == 1 && (h.planes == 1 || h.planes == 3 || h.planes == 4);
  const bool packed = (h.bits == 2 || h.bits == 4) && h.planes == 1;
  const bool bytes = h.bits == 8 && (h.planes == 1 || h.planes == 3 || h.planes == 4);
  if (!(planar || packed || bytes) || !WithinLimits(h.width, h.height, limits)) return std::nullopt;
  // A line holds its pixels and at most a little padding, which keeps the
  // decoded size in proportion to the pixels.
  const size_t needed = (static_cast<size_t>(h.width) * h.bits + 7) / 8;
  if (h.line_bytes < needed || h.line_bytes > needed + 8) return std::nullopt;
  return h;
}

// The run-length decoded planes of every line, or nothing if the data ends
// before the last line.
std::optional<std::vector<std::uint8_t>> Unpack(std::span<const std::uint8_t> data, size_t total) {
  std::vector<std::uint8_t> out;
  out.reserve(total);
  size_t at = 0;
  while (out.size() < total) {
    if (at >= data.size()) return std::nullopt;
    std::uint8_t value = data[at++];
    size_t count = 1;
    if ((value & 0xC0) == 0xC0) {
      if (at >= data.size()) return std::nullopt;
      count = value & 0x3F;
      value = data[at++];
    }
    out.insert(out.end(), std::min(count, total - out.size()), value);
  }
  return out;
}

using Palette = std::array<std::uint32_t, 256>;

Palette ReadPalette(std::span<const std::uint8_t> b, const PcxHeader& h) {
  Palette palette{};
  const size_t vga = b.size() - kVgaPaletteSize;
  if (h.bits == 8 && h.planes == 1 && b.size() >= kHeaderSize + kVgaPaletteSize && b[vga] == 0x0C) {
    for (size_t i = 0; i < 256; ++i)
      palette[i] = (b[vga + 1 + i * 3] << 16) | (b[vga + 2 + i * 3] << 8) | b[vga + 3 + i * 3];
  } else if (h.bits == 8 && h.planes == 1) {
    for (int i = 0; i < 256; ++i) palette[i] = i * 0x010101u;  // no palette: grey levels
  } else if (h.bits == 1 && h.planes == 1) {
    palette[0] = 0x000000;
    palette[1] = 0xFFFFFF;
  } else {
    for (int i = 0; i < 16; ++i) palette[i] = (b[16 + i * 3] << 16) | (b[17 + i * 3] << 8) | b[18 + i * 3];
  }
  return palette;
}

// The colour of pixel x of one decoded line.
std::uint32_t PixelOf(const std::uint8_t* line, const PcxHeader& h, const Palette& palette, int x) {
  if (h.bits == 8 && h.planes >= 3) {
    return (line[x] << 16) | (line[h.line_bytes + x] << 8) | line[2 * h.line_bytes + x];
  }
  if (h.bits == 8) return palette[line[x]];
  unsigned index = 0;
  const int per_byte = 8 / h.bits;
  const int shift = 8 - h.bits * (x % per_byte + 1);
  for (int plane = 0; plane < h.planes; ++plane) {
    const unsigned value = (line[plane * h.line_bytes + x / per_byte] >> shift) & ((1u << h.bits) - 1);
    index |= value << (plane * h.bits);
  }
  return palette[index & 0xFF];
}

}  // namespace

std::optional<Image> DecodePcx(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
  const std::optional<PcxHeader> header = ReadHeader(bytes, limits);
  if (!header) return std::nullopt;
  const PcxHeader& h = *header;
  const size_t stride = h.line_bytes * h.planes;
  // Run-length data can grow at most 63-fold: a smaller file cannot hold the picture.
  if (stride * h.height > (bytes.size() - kHeaderSize) * 63) return std::nullopt;
  const auto planes = Unpack(bytes.subspan(kHeaderSize), stride * h.height);
  if (!planes) return std::nullopt;
  const Palette palette = ReadPalette(bytes, h);
  Image image{h.width, h.height, std::vector<std::uint8_t>(static_cast<size_t>(h.width) * h.height * 4)};
  for (int y = 0; y < h.height; ++y) {
    const std::uint8_t* line = planes->data() + stride * y;
    for (int x = 0; x < h.width; ++x) {
      const std::uint32_t rgb = PixelOf(line, h, palette, x);
      std::uint8_t* px = &image.rgba[(static_cast<size_t>(y) * h.width + x) * 4];
      px[0] = rgb >> 16;
      px[1] = (rgb >> 8) & 0xFF;
      px[2] = rgb & 0xFF;
      px[3] = 0xFF;
    }
  }
  return image;
}

}  // namespace jlz::common
