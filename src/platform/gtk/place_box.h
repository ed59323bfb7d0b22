#pragma once
// A container that gives each child exactly its place in pixels, as child
// windows have on Windows, whatever size the child would ask for. It asks
// for no size of its own beyond its size request, so controls placed outside
// it (a browser kept out of sight) do not make its window grow.

#include <gtk/gtk.h>

#include "platform/types.h"

namespace jlz::gtk {

GtkWidget* PlaceBoxNew();
void PlaceBoxPut(GtkWidget* box, GtkWidget* child, const platform::Rect& place);
// Measures the children's places from the top-left of `origin` moved by
// (dx, dy), instead of from the box's own: a page's controls are placed
// from its page control.
void PlaceBoxSetOrigin(GtkWidget* box, GtkWidget* origin, int dx, int dy);

}  // namespace jlz::gtk
