#pragma once
// The decoders of our own behind DecodePicture (PCX and the icon directory)
// and the byte reads that every decoder shares. Each assumes the format was
// recognised and the byte count checked; each checks the dimensions a
// picture declares before it allocates for them.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/common/picture.h"

namespace jlz::common {

// PCX: 1, 2, 4 or 8 bits a plane, 1, 3 or 4 planes, run-length encoded.
std::optional<Image> DecodePcx(std::span<const std::uint8_t> bytes, const PictureLimits& limits);

// One entry of an icon or cursor file's directory.
struct IcoEntry {
  int index = 0;  // in the directory
  int width = 0;  // as the directory says it: 0 there means 256
  int height = 0;
  int bit_count = 0;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
};

// The directory's entries whose image lies inside the bytes and whose
// declared dimensions (directory and image header) are within the limits.
std::vector<IcoEntry> ReadIcoDirectory(std::span<const std::uint8_t> bytes, const PictureLimits& limits);

// An icon file holding just `entry`, for a loader that reads one image.
std::vector<std::uint8_t> SingleImageIco(std::span<const std::uint8_t> bytes, const IcoEntry& entry);

// Little-endian reads; the caller has checked the bounds.
inline std::uint32_t ReadLe16(std::span<const std::uint8_t> b, size_t at) {
  return b[at] | (b[at + 1] << 8);
}
inline std::uint32_t ReadLe32(std::span<const std::uint8_t> b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace jlz::common
