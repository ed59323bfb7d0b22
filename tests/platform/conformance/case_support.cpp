/*
 * Supplies what the conformance cases share: a fixture folder joined to picture names, and
 * `Opened`, which makes and shows a design's window on the rig's host and destroys it at the end
 * of its scope. It also supplies pixel reading, which takes the commonest colour as the background
 * and bounds the ink against it. `Opened` moves its design to the heap before creating the window,
 * so the design's address stays fixed while the object lives. Control places come from
 * `platform::PlaceInClient`.
 */
#include "case_support.h"

#include "platform/placement.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

namespace jlz::conformance {
namespace {

// A function-local static, so the folder exists before any caller. It stays empty until
// `SetFixtureFolder` runs, and then `FixturePath` gives "/name".
std::string& FixtureFolder() {
  static std::string folder;
  return folder;
}

}  // namespace

void SetFixtureFolder(std::string folder) {
  FixtureFolder() = std::move(folder);
}

std::string FixturePath(const std::string& name) {
  return FixtureFolder() + "/" + name;
}

// A missing or unreadable file gives empty bytes, not an error.
platform::Bytes Fixture(const std::string& name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  return platform::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Holds after one or more recorded events for `index`.
bool Recorder::Clicked(int index) const {
  return std::find(controls.begin(), controls.end(), index) != controls.end();
}

// A failed creation leaves the handle 0, shows nothing and makes `ok()` false. Otherwise it waits
// up to 5000 ms for the window to read as visible.
Opened::Opened(Rig& rig, platform::WindowDesign design)
    : rig_(rig), design_(std::make_unique<platform::WindowDesign>(std::move(design))) {
  handle_ = rig_.host().CreateNativeWindow(*design_, events_);
  if (handle_ == 0) return;
  rig_.host().ShowNativeWindow(handle_, platform::ShowCommand::Show);
  rig_.WaitUntil([&] { return rig_.host().IsWindowVisible(handle_); }, 5000);
  // Long enough for a real window system to map and paint it.
  rig_.Pass(300);
}

// Destroys only a window that was made. The pass lets the host handle what the destruction queued
// before the next case opens a window.
Opened::~Opened() {
  if (handle_ != 0) rig_.host().DestroyNativeWindow(handle_);
  rig_.Pass(50);
}

// Takes the first control of that name.
int Opened::Index(const std::string& name) const {
  for (size_t i = 0; i < design_->controls.size(); ++i) {
    if (design_->controls[i].name == name) return static_cast<int>(i);
  }
  std::abort();  // a case names a control its design lacks: the case is wrong
}

platform::WindowHandle Opened::Control(const std::string& name) const {
  return rig_.host().ControlHandle(handle_, Index(name));
}

// Integer halves: a place of {150, 8, 80, 24} gives (190, 20).
Point Opened::Centre(const std::string& name) const {
  const platform::Rect r = DesignedPlace(*design_, Index(name));
  return {r.left + r.width / 2, r.top + r.height / 2};
}

namespace {

// Gives -1 for no match, such as the "" parent of a top-level control, which ends `PageOf`'s walk.
int IndexOf(const platform::WindowDesign& design, const std::string& name) {
  for (size_t i = 0; i < design.controls.size(); ++i) {
    if (design.controls[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

platform::Rect DesignedPlace(const platform::WindowDesign& design, int index) {
  return platform::PlaceInClient(design, index);
}

// Capping the steps at the control count keeps a cycle of parents from looping forever.
int PageOf(const platform::WindowDesign& design, int index) {
  for (size_t depth = 0; index >= 0 && depth < design.controls.size(); ++depth) {
    if (design.controls[index].kind == platform::ControlKind::TabPage) return index;
    index = IndexOf(design, design.controls[index].parent);
  }
  return -1;
}

// `std::map` orders by colour and `max_element` keeps the first maximum, so a tie goes to the
// smaller value. An empty picture gives 0.
std::uint32_t Background(const Pixels& pixels) {
  std::map<std::uint32_t, int> counts;
  for (std::uint32_t p : pixels.rgb) ++counts[p];
  const auto most =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return most == counts.end() ? 0 : most->first;
}

// Sums the absolute red, green and blue differences, ignoring the top byte. 0x202020 against
// 0x000000 sums 96 and is ink, while 0x080808 sums 24 and is not.
bool IsInk(std::uint32_t colour, std::uint32_t background) {
  int difference = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    difference += std::abs(static_cast<int>((colour >> shift) & 0xFF) - static_cast<int>((background >> shift) & 0xFF));
  }
  return difference > 24;
}

// The area is clipped to the picture. With ink only at (3,4) and (5,6), the result is {3, 4, 3,
// 3}.
platform::Rect InkBox(const Pixels& pixels, platform::Rect area, std::uint32_t background,
                      const std::vector<platform::Rect>& skip) {
  const auto inside = [](const platform::Rect& r, int x, int y) {
    return x >= r.left && x < r.left + r.width && y >= r.top && y < r.top + r.height;
  };
  int left = pixels.width, top = pixels.height, right = -1, bottom = -1;
  for (int y = std::max(0, area.top); y < std::min(pixels.height, area.top + area.height); ++y) {
    for (int x = std::max(0, area.left); x < std::min(pixels.width, area.left + area.width); ++x) {
      if (!IsInk(pixels.At(x, y), background)) continue;
      if (std::any_of(skip.begin(), skip.end(), [&](const platform::Rect& r) { return inside(r, x, y); })) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      right = std::max(right, x);
      bottom = std::max(bottom, y);
    }
  }
  // `right` still at -1 means no ink pixel was found, so the box is empty with width 0.
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

std::string Describe(const platform::Rect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + ")";
}

}  // namespace jlz::conformance
