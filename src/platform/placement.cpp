/*
 * Works out where windows and their controls go. PlaceOnScreen puts a window at its design's
 * coordinates or centres it on the screen. AnchoredPlace moves or stretches a control as its
 * window grows. PlaceInClient adds up a control's holders, which are found by name, to give client
 * coordinates, and CaptionOf compares those to pick the label captioning a control.
 */
#include "platform/placement.h"

#include <cstdlib>

namespace jlz::platform {

Rect PlaceOnScreen(const WindowDesign& design, int screen_width, int screen_height) {
  if (design.placement == Placement::Fixed) return {design.left, design.top, design.width, design.height};
  // Centring example: a 400-wide window on a 1024-wide screen gets left 312; a window larger than
  // the screen gets a negative left.
  return {(screen_width - design.width) / 2, (screen_height - design.height) / 2, design.width, design.height};
}

Rect AnchoredPlace(const Rect& place, Anchor anchor, int grown_width, int grown_height) {
  // Negative growth counts as zero, so a shrinking window never moves a control up or left or
  // makes it smaller than its design.
  const int dx = grown_width > 0 ? grown_width : 0;
  const int dy = grown_height > 0 ? grown_height : 0;
  switch (anchor) {
    case Anchor::TopLeft: return place;
    case Anchor::Fill: return {place.left, place.top, place.width + dx, place.height + dy};
    case Anchor::BottomLeft: return {place.left, place.top + dy, place.width, place.height};
    case Anchor::BottomRight: return {place.left + dx, place.top + dy, place.width, place.height};
  }
  // Reached only for an anchor value outside the four cases.
  return place;
}

namespace {

// Returns the first control with that name; an empty name means no holder.
int IndexOf(const WindowDesign& design, const std::string& name) {
  if (name.empty()) return -1;
  for (size_t i = 0; i < design.controls.size(); ++i) {
    if (design.controls[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// How far a caption may reach into its control: a full-width colon's empty
// half often does.
constexpr int kCaptionOverlap = 4;

}  // namespace

Rect PlaceInClient(const WindowDesign& design, int index) {
  Rect place = design.controls[index].place;
  // Bounded by the depth of the design: each step goes one holder up.
  int holder = IndexOf(design, design.controls[index].parent);
  // The depth bound stops names that hold each other in a cycle from looping forever. Example: a
  // control at (5,5) inside a panel at (10,20) ends at (15,25).
  for (size_t depth = 0; holder >= 0 && depth < design.controls.size(); ++depth) {
    place.left += design.controls[holder].place.left;
    place.top += design.controls[holder].place.top;
    holder = IndexOf(design, design.controls[holder].parent);
  }
  return place;
}

int CaptionOf(const WindowDesign& design, int index) {
  const Rect control = PlaceInClient(design, index);
  int best = -1, best_gap = 0;
  for (size_t i = 0; i < design.controls.size(); ++i) {
    const ControlKind kind = design.controls[i].kind;
    if (kind != ControlKind::Label && kind != ControlKind::TransLabel) continue;
    if (design.controls[i].caption.empty()) continue;
    const Rect label = PlaceInClient(design, static_cast<int>(i));
    const int right = label.left + label.width;
    const bool same_row = label.top < control.top + control.height && control.top < label.top + label.height;
    // The label must overlap the control's rows, start left of it, and end at most 4 past its left
    // edge. With the control's left at 100, a label ending at 103 qualifies, while one ending at
    // 106 does not.
    if (!same_row || right > control.left + kCaptionOverlap || label.left >= control.left) continue;
    const int gap = std::abs(control.left - right);
    // The strict comparison keeps the earlier label when two gaps tie. best stays -1 when no label
    // qualifies.
    if (best < 0 || gap < best_gap) {
      best = static_cast<int>(i);
      best_gap = gap;
    }
  }
  return best;
}

}  // namespace jlz::platform
