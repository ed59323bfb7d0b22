#pragma once
// What the cases of the table share: a window opened on the rig's host for
// the length of a case, a recorder of what the host reported, designs, and
// the reading of ink from screen pixels. Portable: seams and the standard
// library only, so that the same cases build for every host.

#include <memory>
#include <string>
#include <vector>

#include "conformance.h"
#include "platform/design.h"
#include "support/designs.h"

namespace jlz::conformance {

// Everything a host reported to a window, in order.
class Recorder final : public platform::WindowEvents {
 public:
  void OnControlEvent(int index) override { controls.push_back(index); }
  void OnTimer(int index) override {
    timers.push_back(index);
    if (on_timer) on_timer(index);
  }
  void OnMenu(const std::vector<int>&) override {}
  void OnCloseRequest() override { ++closes; }
  void OnTray(int code) override { tray.push_back(code); }

  bool Clicked(int index) const;

  std::vector<int> controls;
  std::vector<int> timers;
  std::vector<int> tray;
  int closes = 0;
  std::function<void(int)> on_timer;
};

// A window of a design, made and shown on the rig's host for one case and
// destroyed with it. The design is kept here, because the host keeps a
// pointer to it.
class Opened {
 public:
  Opened(Rig& rig, platform::WindowDesign design);
  ~Opened();
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;

  bool ok() const { return handle_ != 0; }
  platform::WindowHandle handle() const { return handle_; }
  const platform::WindowDesign& design() const { return *design_; }
  Recorder& events() { return events_; }
  int Index(const std::string& name) const;
  platform::WindowHandle Control(const std::string& name) const;
  // The centre of a control, in client coordinates.
  Point Centre(const std::string& name) const;
  void Click(const std::string& name) { rig_.Click(handle_, Centre(name)); }

 private:
  Rig& rig_;
  std::unique_ptr<platform::WindowDesign> design_;
  Recorder events_;
  platform::WindowHandle handle_ = 0;
};

// A program window's design without the handlers that would need the rest
// of the program, as every test that opens one alone takes it.
using jlz::testing::WithoutHandlers;

// A control's place from the client area's corner: its own moved by every
// holder's (group box, tab page, page control).
platform::Rect DesignedPlace(const platform::WindowDesign& design, int index);
// The tab page a control lies on (its own index for a page), -1 for none.
int PageOf(const platform::WindowDesign& design, int index);

// The colour most pixels of the picture have: a window's background.
std::uint32_t Background(const Pixels& pixels);
// Whether two colours differ as ink differs from a background.
bool IsInk(std::uint32_t colour, std::uint32_t background);
// The bounding box of the ink inside `area`, leaving out pixels inside any
// of `skip`; width 0 when there is none.
platform::Rect InkBox(const Pixels& pixels, platform::Rect area, std::uint32_t background,
                      const std::vector<platform::Rect>& skip);

// The path of a picture fixture, in the host's own form, and its bytes.
std::string FixturePath(const std::string& name);
platform::Bytes Fixture(const std::string& name);

std::string Describe(const platform::Rect& r);

}  // namespace jlz::conformance
