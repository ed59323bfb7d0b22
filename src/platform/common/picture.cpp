#include "platform/common/picture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/common/picture_decoders.h"

namespace jlz::common {
namespace {

bool StartsWith(std::span<const std::uint8_t> bytes, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return bytes.size() >= n && std::memcmp(bytes.data(), prefix, n) == 0;
}

bool IsPcxHeader(std::span<const std::uint8_t> b) {
  const bool version = b[1] == 0 || (b[1] >= 2 && b[1] <= 5);
  const bool depth = b[3] == 1 || b[3] == 2 || b[3] == 4 || b[3] == 8;
  return b[0] == 0x0A && version && b[2] == 1 && depth;
}

// The dimensions a BMP or GIF header declares are checked here, before any
// loader sees the bytes; the loader's own size report is a second check.
bool DeclaredSizeFits(std::span<const std::uint8_t> b, PictureFormat format, const PictureLimits& limits) {
  if (format == PictureFormat::Gif) {
    return b.size() >= 10 && WithinLimits(ReadLe16(b, 6), ReadLe16(b, 8), limits);
  }
  if (b.size() < 26) return false;
  // gdk-pixbuf allocates what the info header's size field says before it
  // reads the header, so only the sizes of the header's known versions pass;
  // and the pixels must begin inside the bytes.
  const std::uint32_t header = ReadLe32(b, 14);
  const bool known = header == 12 || header == 16 || header == 40 || header == 52 || header == 56 || header == 64 ||
                     header == 108 || header == 124;
  if (!known || ReadLe32(b, 10) >= b.size()) return false;
  if (header == 12) return WithinLimits(ReadLe16(b, 18), ReadLe16(b, 20), limits);
  // gdk-pixbuf also sizes its palette by the "colours used" field before it
  // reads a colour: a palette larger than the pixels' bits can index (or, past
  // 8 bits, than any palette has) would ask for gigabytes.
  if (header >= 40) {
    if (b.size() < 50) return false;
    const unsigned bit_count = ReadLe16(b, 28);
    const std::uint64_t colours_used = ReadLe32(b, 46);
    const std::uint64_t palette_max = std::uint64_t{1} << (bit_count <= 8 ? bit_count : 16);
    if (colours_used > palette_max) return false;
  }
  const auto width = static_cast<std::int32_t>(ReadLe32(b, 18));
  const auto height = static_cast<std::int32_t>(ReadLe32(b, 22));
  return WithinLimits(width, std::llabs(static_cast<long long>(height)), limits);
}

// The scans of a JPEG: its start-of-scan markers. Inside a scan's coded
// data a 0xFF byte is always followed by 0x00 or a restart marker, so the
// pair FF DA appears only as a marker (or inside an embedded thumbnail,
// which only counts the picture's scans higher).
int JpegScans(std::span<const std::uint8_t> b, int stop_after) {
  int scans = 0;
  for (size_t i = 0; i + 1 < b.size() && scans <= stop_after; ++i) {
    if (b[i] == 0xFF && b[i + 1] == 0xDA) ++scans;
  }
  return scans;
}

// The host's decoder, when it brought one.
std::optional<Image> Decode(PictureDecoder decoder, std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
  if (decoder == nullptr) return std::nullopt;
  return decoder(bytes, limits);
}

}  // namespace

PictureFormat SniffPicture(std::span<const std::uint8_t> b) {
  if (b.size() < 6) return PictureFormat::None;
  if (StartsWith(b, "BM")) return PictureFormat::Bmp;
  if (b[0] == 0xFF && b[1] == 0xD8) return PictureFormat::Jpeg;
  if (StartsWith(b, "GIF87a") || StartsWith(b, "GIF89a")) return PictureFormat::Gif;
  const bool icon_header = b[0] == 0 && b[1] == 0 && b[3] == 0 && ReadLe16(b, 4) > 0;
  if (icon_header && b[2] == 1) return PictureFormat::Ico;
  if (icon_header && b[2] == 2) return PictureFormat::Cur;
  if (IsPcxHeader(b)) return PictureFormat::Pcx;
  return PictureFormat::None;
}

bool WithinLimits(std::int64_t width, std::int64_t height, const PictureLimits& limits) {
  return width > 0 && height > 0 && width <= limits.max_side && height <= limits.max_side &&
         width * height <= limits.max_pixels;
}

std::uint32_t Image::Pixel(int x, int y) const {
  const size_t at = (static_cast<size_t>(y) * width + x) * 4;
  return (static_cast<std::uint32_t>(rgba[at + 3]) << 24) | (rgba[at] << 16) | (rgba[at + 1] << 8) | rgba[at + 2];
}

std::optional<Image> DecodePicture(std::span<const std::uint8_t> bytes, const PictureDecoders& decoders,
                                   const PictureLimits& limits) {
  if (bytes.size() > limits.max_bytes) return std::nullopt;
  const PictureFormat format = SniffPicture(bytes);
  switch (format) {
    case PictureFormat::None: return std::nullopt;
    case PictureFormat::Jpeg:
      if (JpegScans(bytes, limits.max_jpeg_scans) > limits.max_jpeg_scans) return std::nullopt;
      return Decode(decoders.jpeg, bytes, limits);
    case PictureFormat::Pcx: return DecodePcx(bytes, limits);
    case PictureFormat::Bmp:
    case PictureFormat::Gif:
      if (!DeclaredSizeFits(bytes, format, limits)) return std::nullopt;
      return Decode(format == PictureFormat::Bmp ? decoders.bmp : decoders.gif, bytes, limits);
    case PictureFormat::Ico:
    case PictureFormat::Cur: {
      const std::vector<IcoEntry> entries = ReadIcoDirectory(bytes, limits);
      if (entries.empty()) return std::nullopt;
      return Decode(decoders.icon_image, SingleImageIco(bytes, entries.front()), limits);
    }
  }
  return std::nullopt;
}

std::vector<Image> DecodeIcoImages(std::span<const std::uint8_t> bytes, int preferred_side,
                                   const PictureDecoders& decoders, const PictureLimits& limits) {
  const PictureFormat format = SniffPicture(bytes);
  if (bytes.size() > limits.max_bytes || (format != PictureFormat::Ico && format != PictureFormat::Cur)) return {};
  std::vector<IcoEntry> entries = ReadIcoDirectory(bytes, limits);
  const auto distance = [preferred_side](const IcoEntry& e) {
    return std::abs((e.width == 0 ? 256 : e.width) - preferred_side);
  };
  // The nearest size first; among equals, the deepest colours first.
  std::stable_sort(entries.begin(), entries.end(), [&](const IcoEntry& a, const IcoEntry& b) {
    if (distance(a) != distance(b)) return distance(a) < distance(b);
    return a.bit_count > b.bit_count;
  });
  std::vector<Image> images;
  for (const IcoEntry& entry : entries) {
    if (auto image = Decode(decoders.icon_image, SingleImageIco(bytes, entry), limits)) {
      images.push_back(std::move(*image));
    }
  }
  return images;
}

}  // namespace jlz::common
