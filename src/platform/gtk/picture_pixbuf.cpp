// BMP, GIF and icons through gdk-pixbuf. The loader is chosen by the format
// already recognised, never by gdk-pixbuf's own guess, so no other loader
// (scalable or scriptable formats among them) ever sees these bytes.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/gtk/picture_formats.h"

namespace jlz::gtk {
namespace {

struct SizeCheck {
  const PictureLimits* limits;
  bool too_big = false;
};

// The loader reports the size before it allocates: a size over the limits
// asks it to allocate nothing, and the picture is dropped.
void OnSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
  auto* check = static_cast<SizeCheck*>(data);
  if (WithinLimits(width, height, *check->limits)) return;
  check->too_big = true;
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

Image ToImage(GdkPixbuf* pixbuf) {
  Image image{gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), {}};
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const guint8* from = pixels + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * channels;
      std::uint8_t* to = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
      to[3] = channels == 4 ? from[3] : 0xFF;
    }
  }
  return image;
}

}  // namespace

std::optional<Image> DecodeWithPixbuf(std::span<const std::uint8_t> bytes, const char* type,
                                      const PictureLimits& limits) {
  GError* error = nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, &error);
  if (loader == nullptr) {
    g_clear_error(&error);
    return std::nullopt;
  }
  SizeCheck check{&limits};
  g_signal_connect(loader, "size-prepared", G_CALLBACK(OnSizePrepared), &check);
  const bool written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error);
  g_clear_error(&error);
  // A loader that did not take every byte, or that finds the data incomplete
  // when closed, has no whole picture to give.
  const bool closed = gdk_pixbuf_loader_close(loader, &error);
  g_clear_error(&error);
  std::optional<Image> image;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (written && closed && !check.too_big && pixbuf != nullptr && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
      WithinLimits(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), limits)) {
    image = ToImage(pixbuf);
  }
  g_object_unref(loader);
  return image;
}

}  // namespace jlz::gtk
