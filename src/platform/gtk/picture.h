#pragma once
// Pictures on the Linux host: the shared recognition and limits, with JPEG
// through libjpeg and BMP, GIF and icon images through gdk-pixbuf. Nothing
// here needs a display.

#include <optional>
#include <span>
#include <vector>

#include "platform/common/picture.h"

namespace jlz::gtk {

using common::Image;
using common::PictureFormat;
using common::PictureLimits;
using common::SniffPicture;
using common::WithinLimits;

// This host's decoders.
const common::PictureDecoders& PictureDecoders();

// The picture the bytes hold, as common::DecodePicture with this host's decoders.
inline std::optional<Image> DecodePicture(std::span<const std::uint8_t> bytes, const PictureLimits& limits = {}) {
  return common::DecodePicture(bytes, PictureDecoders(), limits);
}

// The images of an icon file, nearest `preferred_side` first, with this host's decoders.
inline std::vector<Image> DecodeIcoImages(std::span<const std::uint8_t> bytes, int preferred_side,
                                          const PictureLimits& limits = {}) {
  return common::DecodeIcoImages(bytes, preferred_side, PictureDecoders(), limits);
}

}  // namespace jlz::gtk
