// Where windows and controls stand on every host: a window centred in whole
// pixels or at its design's place, a control following its anchor's edges,
// and the label that captions a control.

#include "platform/placement.h"

#include <gtest/gtest.h>

namespace jlz::platform {
namespace {

TEST(PlaceOnScreen, CentresInWholePixelsOrKeepsTheDesignsPlace) {
  struct Case {
    Placement placement;
    int width, height;
    int screen_width, screen_height;
    Rect place;
  };
  const Case cases[] = {
      {Placement::Centred, 400, 300, 1024, 768, {312, 234, 400, 300}},
      {Placement::Centred, 401, 301, 1024, 768, {311, 233, 401, 301}},  // halves round toward zero
      {Placement::Centred, 1200, 900, 1024, 768, {-88, -66, 1200, 900}},
      {Placement::Centred, 1025, 769, 1024, 768, {0, 0, 1025, 769}},  // -1 / 2 is 0, not -1
      {Placement::Fixed, 400, 300, 1024, 768, {7, 9, 400, 300}},
      {Placement::Fixed, 400, 300, 100, 100, {7, 9, 400, 300}},  // whatever the screen
  };
  for (const Case& c : cases) {
    WindowDesign design;
    design.placement = c.placement;
    design.left = 7;
    design.top = 9;
    design.width = c.width;
    design.height = c.height;
    EXPECT_EQ(PlaceOnScreen(design, c.screen_width, c.screen_height), c.place)
        << c.width << "x" << c.height << " on " << c.screen_width << "x" << c.screen_height;
  }
}

TEST(AnchoredPlace, FollowsTheEdgesItsAnchorNamesAndNeverShrinks) {
  struct Case {
    Anchor anchor;
    int grown_width, grown_height;
    Rect place;
  };
  const Rect designed{8, 64, 776, 504};
  const Case cases[] = {
      {Anchor::TopLeft, 300, 200, designed},
      {Anchor::Fill, 300, 200, {8, 64, 1076, 704}},
      {Anchor::BottomLeft, 300, 200, {8, 264, 776, 504}},
      {Anchor::BottomRight, 300, 200, {308, 264, 776, 504}},
      {Anchor::Fill, 0, 0, designed},
      {Anchor::BottomRight, -50, -20, designed},  // a window below its design size keeps the design
      {Anchor::Fill, 10, -20, {8, 64, 786, 504}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnchoredPlace(designed, c.anchor, c.grown_width, c.grown_height), c.place)
        << static_cast<int>(c.anchor) << " grown by " << c.grown_width << "x" << c.grown_height;
  }
}

// A window as the registration window lays it out: captions in a group box
// and a box outside it on the same row, a hint to the right of each box.
TEST(CaptionOf, TheNearestLabelEndingAtTheControlsLeftOnItsRow) {
  WindowDesign design;
  design.controls = {
      {.name = "group", .kind = ControlKind::GroupBox, .caption = "以下均为必填项：", .place = {2, 8, 249, 184}},
      {.name = "far", .kind = ControlKind::Label, .caption = "远：", .place = {0, 18, 20, 24}, .parent = "group"},
      {.name = "near", .kind = ControlKind::Label, .caption = "近：", .place = {8, 18, 60, 24}, .parent = "group"},
      {.name = "inside", .kind = ControlKind::Edit, .place = {70, 19, 88, 24}, .parent = "group"},
      {.name = "hint",
       .kind = ControlKind::Label,
       .caption = "（提示）",
       .place = {160, 18, 86, 24},
       .parent = "group"},
      {.name = "password",
       .kind = ControlKind::Label,
       .caption = "密码：",
       .place = {8, 60, 62, 24},
       .parent = "group"},
      {.name = "outside", .kind = ControlKind::Edit, .place = {72, 66, 88, 24}},
      {.name = "below", .kind = ControlKind::Edit, .place = {72, 140, 88, 24}},
      {.name = "empty", .kind = ControlKind::Label, .place = {0, 170, 70, 24}},
      {.name = "uncaptioned", .kind = ControlKind::Edit, .place = {72, 170, 88, 24}},
  };
  const auto caption_of = [&](int index) {
    const int caption = CaptionOf(design, index);
    return caption < 0 ? std::string("none") : design.controls[caption].name;
  };
  EXPECT_EQ(caption_of(3), "near");      // not the farther label, nor the hint on its right
  EXPECT_EQ(caption_of(6), "password");  // the group box's label, for a box outside it
  EXPECT_EQ(caption_of(7), "none");      // no label on its row
  EXPECT_EQ(caption_of(9), "none");      // a label without text captions nothing
  EXPECT_EQ(PlaceInClient(design, 5), (Rect{10, 68, 62, 24}));
}

}  // namespace
}  // namespace jlz::platform
