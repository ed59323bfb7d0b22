#pragma once
// The decoders this host brings for the formats that need a library or the
// toolkit. Each assumes the format was recognised and the byte count
// checked; each checks the dimensions a picture declares before it
// allocates for them.

#include <optional>
#include <span>

#include "platform/gtk/picture.h"

namespace jlz::gtk {

// JPEG through libjpeg; a picture cut short is not decodable.
std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> bytes, const PictureLimits& limits);

// BMP, GIF (its first frame) and single icons through gdk-pixbuf's loader of
// that name ("bmp", "gif", "ico"); only that loader ever sees the bytes.
std::optional<Image> DecodeWithPixbuf(std::span<const std::uint8_t> bytes, const char* loader,
                                      const PictureLimits& limits);

}  // namespace jlz::gtk
