#pragma once
// A container that gives each child exactly its place in pixels, as child
// windows have on Windows, whatever size the child would ask for. It asks
// for no size of its own beyond its size request, so controls placed outside
// it (a browser kept out of sight) do not make its window grow.

#include <gtk/gtk.h>

#include "platform/design.h"
#include "platform/types.h"

namespace jlz::gtk {

GtkWidget* PlaceBoxNew();
// `anchor` says how the child follows a box larger than its design size.
void PlaceBoxPut(GtkWidget* box, GtkWidget* child, const platform::Rect& place,
                 platform::Anchor anchor = platform::Anchor::TopLeft);
// The size the box's places were designed for: a larger box moves and
// grows its children by their anchors.
void PlaceBoxSetDesignSize(GtkWidget* box, int width, int height);
// Measures the children's places from the top-left of `origin` moved by
// (dx, dy), instead of from the box's own: a page's controls are placed
// from its page control.
void PlaceBoxSetOrigin(GtkWidget* box, GtkWidget* origin, int dx, int dy);

}  // namespace jlz::gtk
