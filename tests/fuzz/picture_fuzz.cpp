// Picture bytes from a server: format recognition and every decoder behind
// it (BMP, JPEG, GIF, ICO, CUR, PCX), and the icon directory's images. A
// small limit keeps each input quick; the limits' checks are part of what is
// exercised.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gtk/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  jlz::gtk::PictureLimits limits;
  limits.max_side = 512;
  limits.max_pixels = 64 * 1024;
  (void)jlz::gtk::SniffPicture(bytes);
  if (const auto image = jlz::gtk::DecodePicture(bytes, limits)) {
    // What a decoder hands back holds exactly its pixels.
    if (image->rgba.size() != static_cast<std::size_t>(image->width) * image->height * 4) __builtin_trap();
  }
  (void)jlz::gtk::DecodeIcoImages(bytes, 16, limits);
  return 0;
}
