#pragma once
// Decoded pictures as the toolkit draws them.

#include <gtk/gtk.h>

#include "platform/gtk/picture.h"

namespace jlz::gtk {

// A new pixbuf (the caller owns the reference) holding the image.
GdkPixbuf* ToPixbuf(const Image& image);
// A new image surface (the caller destroys it) holding the image.
cairo_surface_t* ToSurface(const Image& image);

}  // namespace jlz::gtk
