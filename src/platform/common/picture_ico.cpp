// The directory of icon and cursor files: which images they hold and where,
// checked against the bytes and the limits before any image is decoded.

#include <algorithm>

#include "platform/common/picture_decoders.h"

namespace jlz::common {
namespace {

constexpr size_t kHeaderSize = 6;
constexpr size_t kEntrySize = 16;
constexpr int kMaxEntries = 64;

std::uint32_t ReadBe32(std::span<const std::uint8_t> b, size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}

// The dimensions the image itself declares: a PNG's IHDR, or the DIB header
// whose height counts the colour and the mask rows together.
bool ImageHeaderFits(std::span<const std::uint8_t> image, const PictureLimits& limits) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (image.size() >= 24 && std::equal(std::begin(kPng), std::end(kPng), image.begin())) {
    return WithinLimits(ReadBe32(image, 16), ReadBe32(image, 20), limits);
  }
  if (image.size() < 40 || ReadLe32(image, 0) < 40) return false;
  const auto width = static_cast<std::int32_t>(ReadLe32(image, 4));
  const auto height = static_cast<std::int32_t>(ReadLe32(image, 8));
  return height > 0 && WithinLimits(width, height / 2, limits);
}

}  // namespace

std::vector<IcoEntry> ReadIcoDirectory(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
  std::vector<IcoEntry> entries;
  if (bytes.size() < kHeaderSize) return entries;
  const int count = std::min<int>(ReadLe16(bytes, 4), kMaxEntries);
  for (int i = 0; i < count; ++i) {
    const size_t at = kHeaderSize + kEntrySize * i;
    if (at + kEntrySize > bytes.size()) break;
    IcoEntry entry{i,
                   bytes[at],
                   bytes[at + 1],
                   static_cast<int>(ReadLe16(bytes, at + 6)),
                   ReadLe32(bytes, at + 8),
                   ReadLe32(bytes, at + 12)};
    const std::uint64_t end = std::uint64_t{entry.offset} + entry.size;
    if (entry.offset < kHeaderSize || end > bytes.size()) continue;
    if (!WithinLimits(entry.width == 0 ? 256 : entry.width, entry.height == 0 ? 256 : entry.height, limits)) continue;
    if (!ImageHeaderFits(bytes.subspan(entry.offset, entry.size), limits)) continue;
    entries.push_back(entry);
  }
  return entries;
}

std::vector<std::uint8_t> SingleImageIco(std::span<const std::uint8_t> bytes, const IcoEntry& entry) {
  std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + kHeaderSize);
  out[4] = 1;
  out[5] = 0;
  // The entry as the directory had it, with the image moved right behind it.
  const auto first = bytes.begin() + kHeaderSize + kEntrySize * entry.index;
  out.insert(out.end(), first, first + 12);
  const std::uint32_t offset = kHeaderSize + kEntrySize;
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(offset >> shift));
  out.insert(out.end(), bytes.begin() + entry.offset, bytes.begin() + entry.offset + entry.size);
  return out;
}

}  // namespace jlz::common
