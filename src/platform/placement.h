#pragma once
// Where windows and controls stand, the same on every host: a window centred
// on the screen or at its design's place, and a control following the edges
// its anchor names when its window grows.

#include "platform/design.h"

namespace jlz::platform {

// The place of a window on a screen of the given size: centred as
// (screen - size) / 2 in integers, or the design's fixed place.
Rect PlaceOnScreen(const WindowDesign& design, int screen_width, int screen_height);

// A control's place in a window whose client area is `grown_width` and
// `grown_height` pixels larger than its design's (never smaller: a window
// does not shrink below its design size).
Rect AnchoredPlace(const Rect& place, Anchor anchor, int grown_width, int grown_height);

}  // namespace jlz::platform
