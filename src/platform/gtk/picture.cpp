// This host's decoder set: libjpeg, and gdk-pixbuf by the loader of the
// format already recognised.

#include "platform/gtk/picture.h"

#include "platform/gtk/picture_formats.h"

namespace jlz::gtk {
namespace {

template <const char* kLoader>
std::optional<Image> DecodeWithLoader(std::span<const std::uint8_t> bytes, const PictureLimits& limits) {
  return DecodeWithPixbuf(bytes, kLoader, limits);
}

constexpr char kBmp[] = "bmp";
constexpr char kGif[] = "gif";
constexpr char kIco[] = "ico";

}  // namespace

const common::PictureDecoders& PictureDecoders() {
  static constexpr common::PictureDecoders kDecoders{
      .jpeg = &DecodeJpeg,
      .bmp = &DecodeWithLoader<kBmp>,
      .gif = &DecodeWithLoader<kGif>,
      .icon_image = &DecodeWithLoader<kIco>,
  };
  return kDecoders;
}

}  // namespace jlz::gtk
