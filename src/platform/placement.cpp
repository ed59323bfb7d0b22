#include "platform/placement.h"

namespace jlz::platform {

Rect PlaceOnScreen(const WindowDesign& design, int screen_width, int screen_height) {
  if (design.placement == Placement::Fixed) return {design.left, design.top, design.width, design.height};
  return {(screen_width - design.width) / 2, (screen_height - design.height) / 2, design.width, design.height};
}

Rect AnchoredPlace(const Rect& place, Anchor anchor, int grown_width, int grown_height) {
  const int dx = grown_width > 0 ? grown_width : 0;
  const int dy = grown_height > 0 ? grown_height : 0;
  switch (anchor) {
    case Anchor::TopLeft: return place;
    case Anchor::Fill: return {place.left, place.top, place.width + dx, place.height + dy};
    case Anchor::BottomLeft: return {place.left, place.top + dy, place.width, place.height};
    case Anchor::BottomRight: return {place.left + dx, place.top + dy, place.width, place.height};
  }
  return place;
}

}  // namespace jlz::platform
