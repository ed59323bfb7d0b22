#pragma once
// Where windows and controls stand, the same on every host: a window centred
// on the screen or at its design's place, a control following the edges its
// anchor names when its window grows, and the label that captions a control.

#include "platform/design.h"

namespace jlz::platform {

// The place of a window on a screen of the given size: centred as
// (screen - size) / 2 in integers, or the design's fixed place.
Rect PlaceOnScreen(const WindowDesign& design, int screen_width, int screen_height);

// A control's place in a window whose client area is `grown_width` and
// `grown_height` pixels larger than its design's (never smaller: a window
// does not shrink below its design size).
Rect AnchoredPlace(const Rect& place, Anchor anchor, int grown_width, int grown_height);

// A control's place from the client area's top-left corner: its own, moved
// by each group box, page or page control holding it.
Rect PlaceInClient(const WindowDesign& design, int index);

// The label that captions control `index` for a screen reader, as a person
// reads the window: the nearest label on the control's row that ends at
// (or a few pixels past) its left edge. -1 when no label stands there.
int CaptionOf(const WindowDesign& design, int index);

}  // namespace jlz::platform
