#pragma once
// Pictures for the drawing panel and for icons, as every host handles them:
// recognised by their first bytes, bounded in bytes and in dimensions before
// anything is decoded, and decoded into plain RGBA pixels. PCX and the icon
// directory are decoded here; JPEG, BMP, GIF and single icon images go to
// the decoders that the host brings (a library or its toolkit). Nothing here
// needs a display.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/types.h"

namespace jlz::common {

enum class PictureFormat { None, Bmp, Jpeg, Gif, Ico, Cur, Pcx };

// What the first bytes say the picture is; None for fewer than 6 bytes.
PictureFormat SniffPicture(std::span<const std::uint8_t> bytes);

// How much a picture may ask for. A captcha is a few hundred pixels; these
// leave room for any honest picture and none for one that would exhaust memory.
struct PictureLimits {
  std::size_t max_bytes = 8u << 20;
  int max_side = 4096;
  std::int64_t max_pixels = std::int64_t{4} << 20;
  // A progressive JPEG is sent in scans, each refining the last; an encoder
  // writes about ten. Every scan costs the decoder a pass over the whole
  // picture, so a few bytes of an empty scan cost as much as a real one:
  // 50,000 of them in half a megabyte took half a minute. Past this many
  // scans a JPEG is refused before any decoder sees it.
  int max_jpeg_scans = 300;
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

// A decoder of one format. It is given bytes already recognised as its
// format and within the byte limit, and checks the dimensions the picture
// declares before it allocates for them.
using PictureDecoder = std::optional<Image> (*)(std::span<const std::uint8_t> bytes, const PictureLimits& limits);

// The decoders a host brings. A format whose decoder is missing is not
// decodable on that host.
struct PictureDecoders {
  PictureDecoder jpeg = nullptr;
  PictureDecoder bmp = nullptr;
  PictureDecoder gif = nullptr;
  // An icon file with a single image, already checked against the limits.
  PictureDecoder icon_image = nullptr;
};

// The picture the bytes hold, at its natural size; nothing when the bytes are
// empty, not recognised, over the limits or not decodable. For an icon or a
// cursor, its first image.
std::optional<Image> DecodePicture(std::span<const std::uint8_t> bytes, const PictureDecoders& decoders,
                                   const PictureLimits& limits = {});

// The images of an icon file, each as a picture; for window and tray icons.
// `preferred_side` puts the image of that size (or the nearest) first.
std::vector<Image> DecodeIcoImages(std::span<const std::uint8_t> bytes, int preferred_side,
                                   const PictureDecoders& decoders, const PictureLimits& limits = {});

}  // namespace jlz::common
