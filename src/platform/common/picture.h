#pragma once
// Pictures for the drawing panel: recognised by their first bytes, bounded
// in bytes and in dimensions before anything is decoded, and decoded into
// plain RGBA pixels. Nothing here needs a display.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/types.h"

namespace jlz::gtk {

enum class PictureFormat { None, Bmp, Jpeg, Gif, Ico, Cur, Pcx };

// What the first bytes say the picture is; None for fewer than 6 bytes.
PictureFormat SniffPicture(std::span<const std::uint8_t> bytes);

// How much a picture may ask for. A captcha is a few hundred pixels; these
// leave room for any honest picture and none for one that would exhaust memory.
struct PictureLimits {
  std::size_t max_bytes = 8u << 20;
  int max_side = 4096;
  std::int64_t max_pixels = std::int64_t{4} << 20;
};

bool WithinLimits(std::int64_t width, std::int64_t height, const PictureLimits& limits);

// Straight (not premultiplied) RGBA, rows top to bottom without padding.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  // 0xAARRGGBB of the pixel at (x, y).
  std::uint32_t Pixel(int x, int y) const;
};

// The picture the bytes hold, at its natural size; nothing when the bytes are
// empty, not recognised, over the limits or not decodable. For an icon or a
// cursor, its first image.
std::optional<Image> DecodePicture(std::span<const std::uint8_t> bytes, const PictureLimits& limits = {});

// The images of an icon file, each as a picture; for window and tray icons.
// `preferred_side` puts the image of that size (or the nearest) first.
std::vector<Image> DecodeIcoImages(std::span<const std::uint8_t> bytes, int preferred_side,
                                   const PictureLimits& limits = {});

}  // namespace jlz::gtk
