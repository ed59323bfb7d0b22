/*
 * Copies a decoded Image, four RGBA bytes per pixel row after row, into a new GdkPixbuf or a new
 * cairo ARGB32 surface. Each writes rows by the destination's own stride, which may be wider than
 * width times four.
 */
#include "platform/gtk/pixbufs.h"

#include <cstring>

namespace jlz::gtk {

GdkPixbuf* ToPixbuf(const Image& image) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, image.width, image.height);
  if (pixbuf == nullptr) return nullptr;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(pixels + static_cast<size_t>(y) * stride, &image.rgba[static_cast<size_t>(y) * image.width * 4],
                static_cast<size_t>(image.width) * 4);
  }
  return pixbuf;
}

cairo_surface_t* ToSurface(const Image& image) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  // Flushed before its bytes are written directly and marked dirty after, as cairo requires.
  cairo_surface_flush(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < image.width; ++x) {
      // Cairo keeps colours premultiplied by their alpha.
      const std::uint32_t argb = image.Pixel(x, y);
      const std::uint32_t a = argb >> 24;
      // Rounds to nearest: alpha 128 on a channel of 255 gives (32640 + 127) / 255 = 128.
      const auto scale = [a](std::uint32_t c) { return (c * a + 127) / 255; };
      row[x] = (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) | scale(argb & 0xFF);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace jlz::gtk
