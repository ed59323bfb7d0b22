// The table of seam cases, one row per case: its name, what it checks, what
// it needs of a host beyond the seam, and the function that runs it. Every
// host runs the same rows; a row a host cannot run is reported with the
// reason its runner gives, never dropped.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "account/login_window.h"
#include "account/register_window.h"
#include "case_support.h"
#include "console/console_window.h"
#include "console/remittance_window.h"

namespace jlz::conformance {
namespace {

using platform::ControlDesign;
using platform::ControlKind;
using platform::Rect;
using platform::WindowDesign;
using Failures = std::vector<std::string>;

void Expect(Failures& failures, bool holds, const std::string& what) {
  if (!holds) failures.push_back(what);
}

// --- The program's windows ----------------------------------------------------

struct ProgramWindow {
  const char* name;
  const WindowDesign& (*design)();
};

const ProgramWindow kProgramWindows[] = {
    {"login", account::LoginWindow},
    {"register", account::RegisterWindow},
    {"console", console::ConsoleWindow},
    {"remittance", console::RemittanceWindow},
};

bool Drawable(const ControlDesign& c) {
  switch (c.kind) {
    case ControlKind::Timer:
    case ControlKind::Browser:    // its page is the engine's; it is often placed out of sight
    case ControlKind::TabPage:    // fills its page control below the tabs
    case ControlKind::DrawPanel:  // without a picture it shows only a background
      return false;
    default: return c.visible;
  }
}

bool IsBox(ControlKind kind) {
  return kind == ControlKind::Button || kind == ControlKind::Edit || kind == ControlKind::GroupBox ||
         kind == ControlKind::PageControl;
}

bool IsHolder(ControlKind kind) {
  return kind == ControlKind::GroupBox || kind == ControlKind::PageControl || kind == ControlKind::TabPage;
}

Rect Grown(Rect r, int by) {
  return {r.left - by, r.top - by, r.width + 2 * by, r.height + 2 * by};
}

// Every control of the window that shows on `page` (-1: the window has no
// pages) is drawn where its design puts it, judged from the screen: the ink
// of a box (button, edit box, group box, page control) has its bounding box
// at the designed place, within two pixels; a label with a caption has ink
// inside its place. Other controls' places are left out of the search, so
// that a neighbour's ink is not taken for this control's.
void CheckDrawn(Rig& rig, const Opened& window, int page, Failures& failures) {
  const WindowDesign& design = window.design();
  const Pixels pixels = rig.ClientPixels(window.handle());
  if (pixels.width == 0) return failures.push_back("no pixels of the client area could be read");
  const std::uint32_t background = Background(pixels);
  const auto shows = [&](int i) {
    return Drawable(design.controls[i]) && (page < 0 || PageOf(design, i) < 0 || PageOf(design, i) == page);
  };
  for (int i = 0; i < static_cast<int>(design.controls.size()); ++i) {
    const ControlDesign& c = design.controls[i];
    if (!shows(i)) continue;
    std::vector<Rect> others;
    for (int j = 0; j < static_cast<int>(design.controls.size()); ++j) {
      if (j == i || !shows(j)) continue;
      const Rect other = DesignedPlace(design, j);
      if (!IsHolder(design.controls[j].kind)) others.push_back(other);
      // A group box's caption runs along its top edge, over what lies just below it.
      if (design.controls[j].kind == ControlKind::GroupBox) others.push_back({other.left, other.top, other.width, 15});
    }
    const Rect place = DesignedPlace(design, i);
    const std::string what = design.name + "." + c.name + " designed at " + Describe(place);
    if (IsBox(c.kind)) {
      const Rect ink = InkBox(pixels, Grown(place, 4), background, others);
      // A group box's top edge is its caption, whose glyphs start below the
      // line's top by the font's leading.
      const int top_slack = c.kind == ControlKind::GroupBox ? 5 : 2;
      const bool at_place = ink.width > 0 && std::abs(ink.left - place.left) <= 2 && ink.top - place.top >= -2 &&
                            ink.top - place.top <= top_slack &&
                            std::abs(ink.left + ink.width - place.left - place.width) <= 2 &&
                            std::abs(ink.top + ink.height - place.top - place.height) <= 2;
      Expect(failures, at_place, what + ": its ink lies at " + Describe(ink));
    } else if (!c.caption.empty()) {
      Expect(failures, InkBox(pixels, place, background, others).width > 0, what + ": no ink inside");
    }
  }
}

void ProgramWindowDrawn(Rig& rig, Failures& failures, const WindowDesign& source) {
  Opened window(rig, WithoutHandlers(source));
  if (!window.ok()) return failures.push_back("the window could not be made");
  const auto& controls = window.design().controls;
  const auto pages = std::find_if(controls.begin(), controls.end(),
                                  [](const ControlDesign& c) { return c.kind == ControlKind::PageControl; });
  if (pages == controls.end()) return CheckDrawn(rig, window, -1, failures);
  // Each page in turn, chosen as the user chooses it.
  int page = 0;
  for (int i = 0; i < static_cast<int>(controls.size()); ++i) {
    if (controls[i].kind != ControlKind::TabPage) continue;
    rig.SelectPage(window.handle(), static_cast<int>(pages - controls.begin()), page++);
    rig.Pass(200);
    CheckDrawn(rig, window, i, failures);
  }
}

// Every control exists with a child window, the children of the window and
// of each holder come in creation order, and the standard controls answer
// with their Windows class names.
void ProgramWindowTree(Rig& rig, Failures& failures, const WindowDesign& source) {
  Opened window(rig, WithoutHandlers(source));
  if (!window.ok()) return failures.push_back("the window could not be made");
  platform::Host& host = rig.host();
  const WindowDesign& design = window.design();
  const auto walk = [&](platform::WindowHandle parent) {
    std::vector<platform::WindowHandle> children;
    for (auto child = host.FindNextChild(parent, 0); child != 0 && children.size() <= design.controls.size();
         child = host.FindNextChild(parent, child)) {
      children.push_back(child);
    }
    return children;
  };
  const auto designed_children = [&](const std::string& parent) {
    std::vector<platform::WindowHandle> children;
    for (size_t i = 0; i < design.controls.size(); ++i) {
      const ControlDesign& c = design.controls[i];
      if (c.parent == parent && c.kind != ControlKind::Timer) {
        children.push_back(host.ControlHandle(window.handle(), static_cast<int>(i)));
      }
    }
    return children;
  };
  Expect(failures, walk(window.handle()) == designed_children(""), "the window's children, in creation order");
  for (size_t i = 0; i < design.controls.size(); ++i) {
    const ControlDesign& c = design.controls[i];
    const platform::WindowHandle handle = host.ControlHandle(window.handle(), static_cast<int>(i));
    if (c.kind == ControlKind::Timer) {
      Expect(failures, handle == 0, c.name + ": a timer has no window");
      continue;
    }
    Expect(failures, handle != 0, c.name + ": no child window");
    if (IsHolder(c.kind)) Expect(failures, walk(handle) == designed_children(c.name), c.name + "'s children");
    const char* expected = nullptr;
    switch (c.kind) {
      case ControlKind::Label:
      case ControlKind::TransLabel:
      case ControlKind::HyperLink: expected = "Static"; break;
      case ControlKind::Edit: expected = "Edit"; break;
      case ControlKind::Button:
      case ControlKind::GroupBox: expected = "Button"; break;
      case ControlKind::PageControl: expected = "SysTabControl32"; break;
      default: break;
    }
    if (expected != nullptr) {
      const std::string name = host.ReadClassName(handle, 256);
      Expect(failures, name == expected, c.name + ": class \"" + name + "\", not \"" + expected + "\"");
      Expect(failures, host.ReadClassName(handle, 4) == std::string(expected).substr(0, 3),
             c.name + ": a buffer of 4 holds 3 characters and the terminator");
    }
  }
}

// The tab stops that the keyboard walks: visible, enabled, not a browser.
std::vector<int> TabStops(const WindowDesign& design) {
  std::vector<int> stops;
  for (size_t i = 0; i < design.controls.size(); ++i) {
    const ControlDesign& c = design.controls[i];
    if (c.tab_stop && c.visible && c.enabled && c.kind != ControlKind::Browser) stops.push_back(static_cast<int>(i));
  }
  return stops;
}

// The window opens on its first tab stop; Tab walks the stops in design
// order and comes round to the first; Shift+Tab goes back to the last.
void ProgramWindowTabOrder(Rig& rig, Failures& failures, const WindowDesign& source) {
  Opened window(rig, WithoutHandlers(source));
  if (!window.ok()) return failures.push_back("the window could not be made");
  const std::vector<int> stops = TabStops(window.design());
  if (stops.empty()) return failures.push_back("the design has no tab stops");
  rig.Activate(window.handle());
  Expect(failures, rig.FocusedControl(window.handle()) == stops.front(),
         "the first focus is control " + std::to_string(rig.FocusedControl(window.handle())));
  std::vector<int> walked;
  for (size_t i = 0; i < stops.size(); ++i) {
    rig.Press(window.handle(), Key::Tab);
    walked.push_back(rig.FocusedControl(window.handle()));
  }
  std::vector<int> expected(stops.begin() + 1, stops.end());
  expected.push_back(stops.front());
  std::string seen;
  for (int i : walked) seen += " " + std::to_string(i);
  Expect(failures, walked == expected, "Tab walked" + seen);
  rig.Press(window.handle(), Key::ShiftTab);
  Expect(failures, rig.FocusedControl(window.handle()) == stops.back(), "Shift+Tab from the first stop");
}

// Each box with a byte limit takes what a user types up to its limit.
void ProgramWindowLimits(Rig& rig, Failures& failures, const WindowDesign& source) {
  Opened window(rig, WithoutHandlers(source));
  if (!window.ok()) return failures.push_back("the window could not be made");
  const WindowDesign& design = window.design();
  for (size_t i = 0; i < design.controls.size(); ++i) {
    const ControlDesign& c = design.controls[i];
    if (c.kind != ControlKind::Edit || c.edit.max_bytes == 0 || c.edit.read_only || !c.visible) continue;
    const int index = static_cast<int>(i);
    rig.host().SetControlText(window.handle(), index, "");
    rig.Type(window.handle(), index, std::string(c.edit.max_bytes + 3, '7'));
    const std::string text = rig.host().ControlText(window.handle(), index);
    Expect(failures, text == std::string(c.edit.max_bytes, '7'),
           c.name + " holds \"" + text + "\" after typing past its " + std::to_string(c.edit.max_bytes) + " bytes");
  }
}

// --- Windows of the cases' own -------------------------------------------------

// A small window with every control the cases click, type into and time.
WindowDesign Workbench() {
  WindowDesign d{.name = "Workbench",
                 .title = "conformance",
                 .placement = platform::Placement::Fixed,
                 .left = 40,
                 .top = 40,
                 .width = 320,
                 .height = 220,
                 .escape_closes = true};
  d.controls = {
      {.name = "edit", .kind = ControlKind::Edit, .place = {8, 8, 120, 24}, .tab_stop = true},
      {.name = "limit6",
       .kind = ControlKind::Edit,
       .place = {8, 40, 120, 24},
       .tab_stop = true,
       .edit = {.max_bytes = 6}},
      {.name = "limit5",
       .kind = ControlKind::Edit,
       .place = {8, 72, 120, 24},
       .tab_stop = true,
       .edit = {.max_bytes = 5}},
      {.name = "digits",
       .kind = ControlKind::Edit,
       .place = {8, 104, 120, 24},
       .tab_stop = true,
       .edit = {.filter = platform::InputFilter::DigitsAndMinus}},
      {.name = "secret",
       .kind = ControlKind::Edit,
       .place = {8, 136, 120, 24},
       .tab_stop = true,
       .edit = {.max_bytes = 15, .password_char = '*'}},
      {.name = "ok",
       .kind = ControlKind::Button,
       .caption = "确定",
       .place = {150, 8, 80, 24},
       .tab_stop = true,
       .default_button = true},
      {.name = "other", .kind = ControlKind::Button, .caption = "其他", .place = {150, 40, 80, 24}, .tab_stop = true},
      {.name = "panel", .kind = ControlKind::DrawPanel, .place = {150, 80, 63, 14}},
      {.name = "first", .kind = ControlKind::Timer},
      {.name = "second", .kind = ControlKind::Timer},
      {.name = "third", .kind = ControlKind::Timer},
  };
  return d;
}

// Typed text follows the box's rules: byte limits in GBK that never split a
// character, the digit filter; the program's text goes in and comes out as it is.
void EditTexts(Rig& rig, Failures& failures) {
  Opened window(rig, Workbench());
  struct Row {
    const char* box;
    std::string typed;
    std::string held;
  };
  const Row rows[] = {
      {"limit6", "abcdefgh", "abcdef"},
      {"limit6", "霁蓝舟建", "霁蓝舟"},  // 8 bytes into 6
      {"limit5", "霁ab蓝", "霁ab"},      // the last character would need bytes 5 and 6
      {"digits", "12a-3", "12-3"},
      {"secret", "pass word", "pass word"},  // a password box shows stars but holds the text
  };
  for (const Row& row : rows) {
    const int index = window.Index(row.box);
    rig.host().SetControlText(window.handle(), index, "");
    rig.Type(window.handle(), index, row.typed);
    const std::string held = rig.host().ControlText(window.handle(), index);
    Expect(failures, held == row.held, std::string(row.box) + " typed \"" + row.typed + "\" holds \"" + held + "\"");
  }
  const std::string text = "霁蓝舟建站用户端 V1.0";
  rig.host().SetControlText(window.handle(), window.Index("edit"), text);
  Expect(failures, rig.host().ControlText(window.handle(), window.Index("edit")) == text, "the program's text");
}

// Enter presses the default button from an edit box; Escape closes only a
// window whose design says so.
void EnterAndEscape(Rig& rig, Failures& failures) {
  {
    Opened window(rig, Workbench());
    rig.Activate(window.handle());
    rig.Type(window.handle(), window.Index("edit"), "a");
    window.events().controls.clear();
    rig.Press(window.handle(), Key::Enter);
    rig.Pass(100);
    Expect(failures, window.events().Clicked(window.Index("ok")), "Enter did not press the default button");
    Expect(failures, !window.events().Clicked(window.Index("other")), "Enter pressed another button");
    rig.Press(window.handle(), Key::Escape);
    rig.Pass(100);
    Expect(failures, window.events().closes == 1, "Escape did not ask to close a window whose design says so");
  }
  WindowDesign stays = Workbench();
  stays.escape_closes = false;
  Opened window(rig, stays);
  rig.Activate(window.handle());
  rig.Press(window.handle(), Key::Escape);
  rig.Pass(100);
  Expect(failures, window.events().closes == 0, "Escape asked to close a window whose design says not to");
}

// A disabled or hidden control, or a disabled window, takes no click; enabled
// and shown again, it does.
void EnableAndShow(Rig& rig, Failures& failures) {
  Opened window(rig, Workbench());
  platform::Host& host = rig.host();
  const int ok = window.Index("ok");
  struct Row {
    const char* what;
    std::function<void(bool)> set;
  };
  const Row rows[] = {
      {"a disabled button", [&](bool on) { host.SetControlEnabled(window.handle(), ok, on); }},
      {"a hidden button", [&](bool on) { host.SetControlVisible(window.handle(), ok, on); }},
      {"a disabled window", [&](bool on) { host.EnableNativeWindow(window.handle(), on); }},
  };
  for (const Row& row : rows) {
    row.set(false);
    rig.Pass(100);
    window.events().controls.clear();
    window.Click("ok");
    rig.Pass(100);
    Expect(failures, !window.events().Clicked(ok), std::string(row.what) + " took a click");
    row.set(true);
    rig.Pass(100);
    window.Click("ok");
    Expect(failures, rig.WaitUntil([&] { return window.events().Clicked(ok); }, 2000),
           std::string(row.what) + ", enabled and shown again, took no click");
  }
  host.EnableNativeWindow(window.handle(), false);
  Expect(failures, !host.IsWindowEnabled(window.handle()), "a disabled window reads as enabled");
  host.EnableNativeWindow(window.handle(), true);
  Expect(failures, host.IsWindowEnabled(window.handle()), "an enabled window reads as disabled");
  host.ShowNativeWindow(window.handle(), platform::ShowCommand::Hide);
  Expect(failures, !host.IsWindowVisible(window.handle()), "a hidden window reads as visible");
  host.ShowNativeWindow(window.handle(), platform::ShowCommand::Show);
  Expect(failures, host.IsWindowVisible(window.handle()), "a shown window reads as hidden");
}

// A hidden control leaves no ink on the screen; shown again, it is drawn.
void HiddenLeavesNoInk(Rig& rig, Failures& failures) {
  Opened window(rig, Workbench());
  const int ok = window.Index("ok");
  const Rect place = DesignedPlace(window.design(), ok);
  const auto ink = [&] {
    const Pixels pixels = rig.ClientPixels(window.handle());
    return InkBox(pixels, place, Background(pixels), {}).width > 0;
  };
  Expect(failures, ink(), "the button is not drawn");
  rig.host().SetControlVisible(window.handle(), ok, false);
  rig.Pass(200);
  Expect(failures, !ink(), "the hidden button is still on the screen");
  rig.host().SetControlVisible(window.handle(), ok, true);
  rig.Pass(200);
  Expect(failures, ink(), "the button shown again is not drawn");
}

// One-shot timers sequence a flow: each stops itself and starts the next;
// each fires once and in order, and a stopped timer stays quiet.
void OneShotSequence(Rig& rig, Failures& failures) {
  Opened window(rig, Workbench());
  platform::Host& host = rig.host();
  const int first = window.Index("first"), second = window.Index("second"), third = window.Index("third");
  window.events().on_timer = [&](int index) {
    host.StopTimer(window.handle(), index);
    if (index == first) host.StartTimer(window.handle(), second, 50);
    if (index == second) host.StartTimer(window.handle(), third, 30);
  };
  host.StartTimer(window.handle(), first, 100);
  Expect(failures, rig.WaitUntil([&] { return window.events().timers.size() >= 3; }, 5000),
         "the sequence did not end within 5 s");
  rig.Pass(400);
  Expect(failures, window.events().timers == std::vector<int>{first, second, third},
         "ticks: " + std::to_string(window.events().timers.size()) + " in all");
  window.events().on_timer = nullptr;
  host.StartTimer(window.handle(), first, 1000);
  host.StopTimer(window.handle(), first);
  rig.Pass(1500);
  Expect(failures, window.events().timers.size() == 3, "a stopped timer fired");
}

// While a modal window is up its owner is disabled and takes no input, the
// nested loop keeps the owner's timers ticking, and the owner takes input
// again once the modal window is gone.
void ModalOwner(Rig& rig, Failures& failures) {
  Opened owner(rig, Workbench());
  platform::Host& host = rig.host();
  host.StartTimer(owner.handle(), owner.Index("first"), 50);
  host.EnableNativeWindow(owner.handle(), false);
  WindowDesign dialog_design = Workbench();
  dialog_design.name = "Dialog";
  dialog_design.left = 420;
  Opened dialog(rig, dialog_design);
  rig.After(200, [&] {
    owner.Click("ok");
    rig.Type(owner.handle(), owner.Index("edit"), "x");
  });
  rig.After(800, [&] { dialog.Click("ok"); });
  const bool ended = rig.RunNested([&] { return dialog.events().Clicked(dialog.Index("ok")); }, 10'000);
  Expect(failures, ended, "the modal window took no click");
  Expect(failures, !owner.events().Clicked(owner.Index("ok")), "the disabled owner took a click");
  Expect(failures, host.ControlText(owner.handle(), owner.Index("edit")).empty(), "the disabled owner took typing");
  Expect(failures, !owner.events().timers.empty(), "the owner's timer did not tick in the nested loop");
  host.EnableNativeWindow(owner.handle(), true);
  rig.Pass(100);
  owner.Click("ok");
  Expect(failures, rig.WaitUntil([&] { return owner.events().Clicked(owner.Index("ok")); }, 2000),
         "the owner enabled again took no click");
}

// A message box shows its title and text, disables the program's windows
// while it is up, lets timers tick, returns when the user answers it, and
// gives the windows back their input.
void MessageBoxes(Rig& rig, Failures& failures) {
  Opened window(rig, Workbench());
  platform::Host& host = rig.host();
  host.StartTimer(window.handle(), window.Index("first"), 50);
  std::optional<ShownBox> shown;
  size_t ticks_before = 0, ticks_during = 0;
  bool enabled_during = true, answered = false;
  rig.After(300, [&] {
    shown = rig.MessageBoxUp();
    enabled_during = host.IsWindowEnabled(window.handle());
    window.Click("ok");
    ticks_before = window.events().timers.size();
  });
  rig.After(700, [&] {
    ticks_during = window.events().timers.size() - ticks_before;
    answered = rig.AnswerMessageBox();
  });
  const std::string text = "注册成功！你的帐号是：jlzdemo你的密码是：123456";
  host.ShowMessageBox(text, "信息：", platform::MessageIcon::None);
  Expect(failures, shown.has_value(), "no message box was up");
  if (shown) {
    Expect(failures, shown->title == "信息：", "the box's title is \"" + shown->title + "\"");
    Expect(failures, shown->text == text, "the box's text is \"" + shown->text + "\"");
  }
  Expect(failures, answered, "the box could not be answered");
  Expect(failures, !enabled_during, "the window stayed enabled under the box");
  Expect(failures, !window.events().Clicked(window.Index("ok")), "the window took a click under the box");
  Expect(failures, ticks_during > 0, "no timer ticked while the box was up");
  Expect(failures, rig.MessageBoxUp() == std::nullopt, "the box stayed up after its answer");
  Expect(failures, host.IsWindowEnabled(window.handle()), "the window stayed disabled after the box");
}

// --- The notification area ----------------------------------------------------

constexpr std::uint32_t kTrayId = 100;
constexpr std::uint32_t kCallback = 0x8064;

// Each mouse action on the icon reaches the window with its event code.
void TrayCodes(Rig& rig, Failures& failures) {
  Opened window(rig, Workbench());
  if (!rig.host().AddTrayIcon(window.handle(), kTrayId, kCallback, Fixture("icon16_32.ico"), "tip")) {
    return failures.push_back("an icon file was refused");
  }
  for (const platform::TrayEvent code : {platform::kTrayLeftUp, platform::kTrayDoubleClick, platform::kTrayRightUp}) {
    window.events().tray.clear();
    rig.TrayAction(window.handle(), kTrayId, code);
    rig.WaitUntil([&] { return !window.events().tray.empty(); }, 2000);
    const auto& got = window.events().tray;
    // A double click comes with the clicks around it, as on Windows.
    const bool only_expected = std::all_of(got.begin(), got.end(), [&](int c) {
      return c == code || (code == platform::kTrayDoubleClick && c == platform::kTrayLeftUp);
    });
    Expect(failures, std::count(got.begin(), got.end(), static_cast<int>(code)) == 1 && only_expected,
           "the action for code " + std::to_string(code) + " gave " + std::to_string(got.size()) + " codes");
  }
  rig.host().RemoveTrayIcon(window.handle(), kTrayId);
}

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// The tip is cut to 62 bytes, before a character that would not fit whole.
void TrayTipCut(Rig& rig, Failures& failures) {
  Opened window(rig, Workbench());
  platform::Host& host = rig.host();
  struct Row {
    const char* what;
    std::string tip;
    std::string shown;
  };
  const Row rows[] = {
      {"31 Chinese characters and a letter", Repeat("霁", 31) + "A", Repeat("霁", 31)},
      {"a letter and 31 Chinese characters", "A" + Repeat("霁", 31), "A" + Repeat("霁", 30)},
      {"a short tip", "霁蓝舟建站用户端", "霁蓝舟建站用户端"},
  };
  const platform::Bytes icon = Fixture("icon16_32.ico");
  if (!host.AddTrayIcon(window.handle(), kTrayId, kCallback, icon, rows[0].tip)) {
    return failures.push_back("an icon file was refused");
  }
  for (const Row& row : rows) {
    Expect(failures, host.ModifyTrayIcon(window.handle(), kTrayId, icon, row.tip), std::string(row.what) + ": refused");
    rig.Pass(50);
    const std::string shown = rig.TrayTip(window.handle(), kTrayId);
    Expect(failures, shown == row.shown,
           std::string(row.what) + ": the tip shown has " + std::to_string(shown.size()) + " bytes");
    Expect(failures, platform::WindowSystem::CutTrayTip(row.tip) == row.shown, std::string(row.what) + ": the rule");
  }
  host.RemoveTrayIcon(window.handle(), kTrayId);
}

// Bytes that are no picture give no icon: the add is refused and nothing
// appears; a modify with them leaves the icon as it was.
void TrayRefusesNoPicture(Rig& rig, Failures& failures) {
  Opened window(rig, Workbench());
  platform::Host& host = rig.host();
  const std::string junk = "this is no picture at all";
  const platform::Bytes no_picture(junk.begin(), junk.end());
  Expect(failures, !host.AddTrayIcon(window.handle(), kTrayId, kCallback, no_picture, "junk"), "junk was added");
  Expect(failures, !host.AddTrayIcon(window.handle(), kTrayId + 1, kCallback, {}, "empty"), "no bytes were added");
  Expect(failures, rig.TrayTip(window.handle(), kTrayId).empty(), "an icon of junk shows a tip");
  Expect(failures, !host.RemoveTrayIcon(window.handle(), kTrayId), "an icon of junk was there to remove");
  if (!host.AddTrayIcon(window.handle(), kTrayId, kCallback, Fixture("icon16_32.ico"), "kept")) {
    return failures.push_back("an icon file was refused");
  }
  Expect(failures, !host.ModifyTrayIcon(window.handle(), kTrayId, no_picture, "junk"), "junk replaced the icon");
  Expect(failures, rig.TrayTip(window.handle(), kTrayId) == "kept", "a refused change changed the tip");
  host.RemoveTrayIcon(window.handle(), kTrayId);
}

// --- The window tree's messages ------------------------------------------------

// A registered name gives one number throughout the run whatever its case,
// different names give different numbers, all from 0xC000 up.
void RegisteredMessageNumbers(Rig& rig, Failures& failures) {
  platform::Host& host = rig.host();
  const std::uint32_t document = host.RegisterMessage(platform::kDocumentObjectMessage);
  Expect(failures, document >= platform::kFirstRegisteredMessage && document <= 0xFFFF,
         "the document message is " + std::to_string(document));
  Expect(failures, host.RegisterMessage(platform::kDocumentObjectMessage) == document, "a second registration");
  Expect(failures, host.RegisterMessage("wm_html_getobject") == document, "the name in lower case");
  Expect(failures, host.RegisterMessage("Wm_Html_GetObject") == document, "the name in mixed case");
  const std::uint32_t other = host.RegisterMessage("JLZ_CONFORMANCE_OTHER");
  Expect(failures, other != document && other >= platform::kFirstRegisteredMessage, "another name's number");
}

// --- The HTTP read ---------------------------------------------------------------

std::string AsText(const platform::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

bool HasLine(const std::string& head, const std::string& line) {
  return head.find("\r\n" + line + "\r\n") != std::string::npos;
}

// The captcha's request: GET over HTTP/1.0 with the agent and every header
// line of the seam's vocabulary.
void HttpRequestHead(Rig& rig, Failures& failures) {
  auto server = rig.Serve(Server::Kind::Answer, "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello");
  const platform::Bytes body = rig.host().HttpGet(server->Base() + "/User_User/Admin_VerifyCode.asp?r=1");
  Expect(failures, AsText(body) == "hello", "the body is \"" + AsText(body) + "\"");
  const std::string head = server->RequestHead();
  Expect(failures, head.rfind("GET /User_User/Admin_VerifyCode.asp?r=1 HTTP/1.0\r\n", 0) == 0,
         "the request line of\n" + head);
  const std::string agent = std::string("User-Agent: ") + platform::kHttpUserAgent;
  Expect(failures, HasLine(head, agent), "the user agent in\n" + head);
  for (const platform::HttpHeader& header : platform::kHttpRequestHeaders) {
    const std::string line = std::string(header.name) + ": " + header.value;
    Expect(failures, HasLine(head, line), line + " in\n" + head);
  }
}

// "#" and what follows never leave the program: the request names the path
// and the query alone, whatever the fragment holds.
void HttpFragmentCut(Rig& rig, Failures& failures) {
  struct Row {
    const char* what;
    const char* asked;
    const char* sent;
  };
  const Row rows[] = {
      {"a fragment after a query", "/User_User/Admin_VerifyCode.asp?r=1#part", "/User_User/Admin_VerifyCode.asp?r=1"},
      {"a fragment that holds a query", "/User_User/Admin_VerifyCode.asp#part?r=1", "/User_User/Admin_VerifyCode.asp"},
      {"an empty fragment", "/User_User/Admin_VerifyCode.asp#", "/User_User/Admin_VerifyCode.asp"},
  };
  for (const Row& row : rows) {
    auto server = rig.Serve(Server::Kind::Answer, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
    const std::string body = AsText(rig.host().HttpGet(server->Base() + row.asked));
    Expect(failures, body == "ok", std::string(row.what) + ": the body is \"" + body + "\"");
    const std::string head = server->RequestHead();
    Expect(failures, head.rfind(std::string("GET ") + row.sent + " HTTP/1.0\r\n", 0) == 0,
           std::string(row.what) + ": the request line of\n" + head);
  }
}

// Only http and https addresses are read, their scheme in any letter case:
// another scheme, or none, gives nothing and reaches no server. The one-shot
// server's request is the web address's, read after all the others.
void HttpSchemeRefused(Rig& rig, Failures& failures) {
  auto server = rig.Serve(Server::Kind::Answer, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
  const std::string authority = server->Base().substr(std::string_view("http://").size());
  const std::string file = FixturePath("picture.bmp");
  const std::string refused[] = {
      "ftp://" + authority + "/refused",
      (file.starts_with("/") ? "file://" : "file:///") + file,
      authority + "/refused",
      "httpx://" + authority + "/refused",
      "http:/" + authority + "/refused",
  };
  for (const std::string& address : refused) {
    const std::string body = AsText(rig.host().HttpGet(address));
    Expect(failures, body.empty(), address + " gave " + std::to_string(body.size()) + " bytes");
  }
  const std::string body = AsText(rig.host().HttpGet("HTTP://" + authority + "/accepted"));
  Expect(failures, body == "ok", "the upper-case scheme gave \"" + body + "\"");
  const std::string head = server->RequestHead();
  Expect(failures, head.rfind("GET /accepted HTTP/1.0\r\n", 0) == 0, "the server took\n" + head);
}

// A body beyond the seam's bound is cut there: the read keeps its first
// kHttpMaxBodyBytes bytes.
void HttpBodyBound(Rig& rig, Failures& failures) {
  std::string sent(platform::kHttpMaxBodyBytes + 64 * 1024, '\0');
  for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + i % 26);
  auto server = rig.Serve(Server::Kind::Answer, "HTTP/1.0 200 OK\r\n\r\n" + sent);
  const std::string body = AsText(rig.host().HttpGet(server->Base() + "/big"));
  Expect(failures, body.size() == platform::kHttpMaxBodyBytes,
         "the body has " + std::to_string(body.size()) + " bytes");
  Expect(failures, sent.compare(0, body.size(), body) == 0, "the body is not the answer's first bytes");
}

// A cookie that an answer set goes back with the next request to that host
// (cookies ignore the port).
void HttpCookies(Rig& rig, Failures& failures) {
  const std::string value = "v" + std::to_string(rig.NowMs() % 1000000);
  auto setter = rig.Serve(Server::Kind::Answer, "HTTP/1.0 200 OK\r\nSet-Cookie: JLZCONF=" + value +
                                                    "; path=/\r\nContent-Length: 2\r\n\r\nok");
  Expect(failures, AsText(rig.host().HttpGet(setter->Base() + "/User_User/a.asp")) == "ok", "the first answer");
  auto reader = rig.Serve(Server::Kind::Answer, "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok");
  rig.host().HttpGet(reader->Base() + "/User_User/b.asp");
  const std::string head = reader->RequestHead();
  Expect(failures, head.find("JLZCONF=" + value) != std::string::npos, "the cookie is not sent back in\n" + head);
}

// Whatever arrives is the answer: an error page, a broken transfer's bytes,
// nothing at all.
void HttpPartialBodies(Rig& rig, Failures& failures) {
  struct Row {
    const char* what;
    std::string answer;
    std::string body;
  };
  const Row rows[] = {
      {"an error page", "HTTP/1.0 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing", "missing"},
      {"a transfer broken part-way", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\npartial", "partial"},
      {"nothing at all", "", ""},
  };
  for (const Row& row : rows) {
    auto server = rig.Serve(Server::Kind::Answer, row.answer);
    const std::string body = AsText(rig.host().HttpGet(server->Base() + "/x"));
    Expect(failures, body == row.body, std::string(row.what) + " gave \"" + body + "\"");
  }
}

// A silent server: the read gives up within its bound, and meanwhile the
// window goes on painting what the user types.
void HttpSilentServer(Rig& rig, Failures& failures) {
  Opened window(rig, Workbench());
  auto server = rig.Serve(Server::Kind::Silent, "");
  const int edit = window.Index("edit");
  const Rect place = DesignedPlace(window.design(), edit);
  const auto edit_pixels = [&] {
    const Pixels all = rig.ClientPixels(window.handle());
    std::vector<std::uint32_t> part;
    for (int y = place.top; y < place.top + place.height && y < all.height; ++y) {
      for (int x = place.left; x < place.left + place.width && x < all.width; ++x) part.push_back(all.At(x, y));
    }
    return part;
  };
  const std::vector<std::uint32_t> before = edit_pixels();
  bool painted = false, checked = false;
  rig.After(1000, [&] { rig.Type(window.handle(), edit, "abc"); });
  rig.After(4000, [&] {
    painted = edit_pixels() != before;
    checked = true;
  });
  const std::int64_t start = rig.NowMs();
  const platform::Bytes body = rig.host().HttpGet(server->Base() + "/User_User/Admin_VerifyCode.asp");
  const std::int64_t took = rig.NowMs() - start;
  Expect(failures, body.empty(), "a silent server gave bytes");
  // The bound, with a generous margin for a loaded machine.
  Expect(failures, took <= platform::kHttpTotalTimeoutMs + 8'000, "the read took " + std::to_string(took) + " ms");
  Expect(failures, checked, "the window's loop did not run during the read");
  Expect(failures, painted, "the typed text was not painted during the read");
}

// --- Pictures --------------------------------------------------------------------

// The 5 x 3 picture every fixture holds, row by row.
const std::uint32_t kFixturePixels[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0xFFFF00, 0x00FFFF, 0xFF00FF,
                                        0x808080, 0xFF8000, 0x008000, 0x800080, 0x000080, 0x404040, 0xC86432};

// A picture in a drawing panel, read back from the screen: its pixels from
// the panel's corner, repeated to the right and downwards.
void PanelPicture(Rig& rig, Failures& failures, const std::string& file) {
  Opened window(rig, Workbench());
  const int panel = window.Index("panel");
  rig.host().SetPanelPicture(window.handle(), panel, Fixture(file));
  rig.Pass(300);
  const Pixels pixels = rig.ClientPixels(window.handle());
  const Rect place = DesignedPlace(window.design(), panel);
  if (pixels.width < place.left + 10 || pixels.height < place.top + 6) return failures.push_back("no pixels");
  const int tolerance = file.ends_with(".jpg") ? 8 : 0;
  int wrong = 0;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 10; ++x) {
      const std::uint32_t want = kFixturePixels[(y % 3) * 5 + x % 5];
      const std::uint32_t got = pixels.At(place.left + x, place.top + y);
      for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > tolerance) {
          ++wrong;
          break;
        }
      }
    }
  }
  Expect(failures, wrong == 0, std::to_string(wrong) + " of the 60 pixels from the panel's corner are wrong");
}

// Bytes that are no picture leave the panel with its background only.
void PanelRefusesNoPicture(Rig& rig, Failures& failures) {
  Opened window(rig, Workbench());
  const int panel = window.Index("panel");
  rig.host().SetPanelPicture(window.handle(), panel, Fixture("picture.bmp"));
  rig.Pass(200);
  const std::string junk = "GIF8";  // too short to be recognised
  rig.host().SetPanelPicture(window.handle(), panel, platform::Bytes(junk.begin(), junk.end()));
  rig.Pass(300);
  const Pixels pixels = rig.ClientPixels(window.handle());
  const Rect place = DesignedPlace(window.design(), panel);
  const Rect ink =
      InkBox(pixels, {place.left + 1, place.top + 1, place.width - 2, place.height - 2}, Background(pixels), {});
  Expect(failures, ink.width == 0, "the panel still shows ink at " + Describe(ink));
}

// A panel tells the program whether it shows a picture, and a click on it
// reaches the program as the panel's event.
void PanelAnswersAndClicks(Rig& rig, Failures& failures) {
  Opened window(rig, Workbench());
  const int panel = window.Index("panel");
  const std::string junk = "<html>";
  Expect(failures, rig.host().SetPanelPicture(window.handle(), panel, Fixture("picture.bmp")),
         "a picture reads as not shown");
  Expect(failures, !rig.host().SetPanelPicture(window.handle(), panel, platform::Bytes(junk.begin(), junk.end())),
         "bytes that are no picture read as shown");
  rig.Pass(100);
  window.Click("panel");
  Expect(failures, rig.WaitUntil([&] { return window.events().Clicked(panel); }, 2000),
         "a click on it was not reported");
}

// Without a picture the panel shows its text, within its place; a picture covers it.
void PanelShowsItsText(Rig& rig, Failures& failures) {
  Opened window(rig, Workbench());
  const int panel = window.Index("panel");
  rig.host().SetControlText(window.handle(), panel, "获取失败");
  rig.host().SetPanelPicture(window.handle(), panel, {});
  rig.Pass(300);
  const Rect place = DesignedPlace(window.design(), panel);
  const Rect inside{place.left + 1, place.top + 1, place.width - 2, place.height - 2};
  Pixels pixels = rig.ClientPixels(window.handle());
  Expect(failures, InkBox(pixels, inside, Background(pixels), {}).width > 0, "the text left no ink in the panel");
  rig.host().SetPanelPicture(window.handle(), panel, Fixture("picture.bmp"));
  rig.Pass(300);
  pixels = rig.ClientPixels(window.handle());
  Expect(failures, pixels.At(place.left, place.top) == kFixturePixels[0], "the picture does not cover the text");
}

// --- Pages and captions ----------------------------------------------------------

// A window with a page control of two pages, each with a label of its own at
// a place of its own below the tabs, and a button, a label and a group box whose captions
// the program changes.
WindowDesign PagesAndCaptions() {
  WindowDesign d{.name = "PagesAndCaptions",
                 .title = "conformance",
                 .placement = platform::Placement::Fixed,
                 .left = 40,
                 .top = 40,
                 .width = 360,
                 .height = 260};
  d.controls = {
      {.name = "button", .kind = ControlKind::Button, .caption = "确定", .place = {8, 8, 80, 24}},
      {.name = "label", .kind = ControlKind::Label, .caption = "密码：", .place = {100, 12, 90, 16}},
      {.name = "group", .kind = ControlKind::GroupBox, .caption = "分组", .place = {200, 4, 140, 40}},
      {.name = "pages", .kind = ControlKind::PageControl, .place = {8, 56, 330, 150}},
      {.name = "first", .kind = ControlKind::TabPage, .caption = "建设银行", .parent = "pages"},
      {.name = "first label",
       .kind = ControlKind::Label,
       .caption = "地址：第一页",
       .place = {8, 48, 100, 16},
       .parent = "first"},
      {.name = "second", .kind = ControlKind::TabPage, .caption = "支付宝", .parent = "pages"},
      {.name = "second label",
       .kind = ControlKind::Label,
       .caption = "帐号：第二页",
       .place = {150, 96, 100, 16},
       .parent = "second"},
  };
  return d;
}

// Only the chosen page's controls are on the screen: the first page's label
// before the user turns to the second, the second's after, and back.
void PagesShowOnlyTheirOwn(Rig& rig, Failures& failures) {
  Opened window(rig, PagesAndCaptions());
  if (!window.ok()) return failures.push_back("the window could not be made");
  // Against the page's own background, taken from a corner of the page
  // control that no control covers.
  const Rect pages = DesignedPlace(window.design(), window.Index("pages"));
  const auto inked = [&](const char* name) {
    const Pixels pixels = rig.ClientPixels(window.handle());
    if (pixels.width < pages.left + pages.width) return false;
    const std::uint32_t page = pixels.At(pages.left + pages.width - 10, pages.top + pages.height - 10);
    return InkBox(pixels, DesignedPlace(window.design(), window.Index(name)), page, {}).width > 0;
  };
  const auto shows = [&](int page) {
    const std::string on = "on page " + std::to_string(page + 1) + ", the ";
    Expect(failures, inked("first label") == (page == 0),
           on + "first page's label " + (page == 0 ? "is not" : "is") + " drawn");
    Expect(failures, inked("second label") == (page == 1),
           on + "second page's label " + (page == 1 ? "is not" : "is") + " drawn");
  };
  rig.Pass(200);
  shows(0);  // the window opens on its first page
  for (const int page : {1, 0}) {
    rig.SelectPage(window.handle(), window.Index("pages"), page);
    rig.Pass(200);
    shows(page);
  }
}

// A caption the program sets on a button, a label or a group box reads back
// as it was given, changes what the screen shows at the control, and is not
// taken for the user's doing.
void ProgramCaptions(Rig& rig, Failures& failures) {
  Opened window(rig, PagesAndCaptions());
  if (!window.ok()) return failures.push_back("the window could not be made");
  struct Row {
    const char* control;
    std::string caption;
  };
  const Row rows[] = {{"button", "登陆中……"}, {"label", "帐号：霁蓝舟"}, {"group", "以下均为必填项"}};
  rig.Pass(200);
  for (const Row& row : rows) {
    const int index = window.Index(row.control);
    const Rect place = DesignedPlace(window.design(), index);
    const auto area = [&] {
      const Pixels pixels = rig.ClientPixels(window.handle());
      std::vector<std::uint32_t> seen;
      for (int y = place.top; y < place.top + place.height && y < pixels.height; ++y) {
        for (int x = place.left; x < place.left + place.width && x < pixels.width; ++x) {
          seen.push_back(pixels.At(x, y));
        }
      }
      return seen;
    };
    const std::vector<std::uint32_t> before = area();
    rig.host().SetControlText(window.handle(), index, row.caption);
    rig.Pass(200);
    const std::string held = rig.host().ControlText(window.handle(), index);
    Expect(failures, held == row.caption, std::string(row.control) + " holds \"" + held + "\"");
    Expect(failures, area() != before, std::string(row.control) + ": the screen shows the old caption");
  }
  Expect(failures, window.events().controls.empty(), "the program's captions were reported as the user's");
}

// --- How a program window's controls share it ---------------------------------------

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

// What holds control `index` where a user sees it: its group box or, for a
// control on a page, the page control; -1 for the window itself.
int HolderOf(const WindowDesign& design, int index) {
  for (int i = 0; i < static_cast<int>(design.controls.size()); ++i) {
    if (design.controls[i].name != design.controls[index].parent) continue;
    return design.controls[i].kind == ControlKind::TabPage ? HolderOf(design, i) : i;
  }
  return -1;
}

// No two controls a user sees at once share pixels (a holder aside, with
// what it holds), and each lies inside what holds it: its group box, its
// page control, or the window's client area as the screen shows it.
void ProgramWindowApart(Rig& rig, Failures& failures, const WindowDesign& source) {
  Opened window(rig, WithoutHandlers(source));
  if (!window.ok()) return failures.push_back("the window could not be made");
  const WindowDesign& design = window.design();
  const int count = static_cast<int>(design.controls.size());
  // A browser is often placed out of sight on purpose; a drawing panel
  // counts, since it shows a picture.
  const auto seen = [&](int i) {
    const ControlDesign& c = design.controls[i];
    return Drawable(c) || (c.kind == ControlKind::DrawPanel && c.visible);
  };
  for (int i = 0; i < count; ++i) {
    if (!seen(i) || IsHolder(design.controls[i].kind)) continue;
    for (int j = i + 1; j < count; ++j) {
      if (!seen(j) || IsHolder(design.controls[j].kind)) continue;
      const int page_i = PageOf(design, i);
      const int page_j = PageOf(design, j);
      if (page_i >= 0 && page_j >= 0 && page_i != page_j) continue;  // never on the screen together
      Expect(failures, !Overlap(DesignedPlace(design, i), DesignedPlace(design, j)),
             design.controls[i].name + " and " + design.controls[j].name + " overlap");
    }
  }
  const Pixels pixels = rig.Lacks(Need::Screen).empty() ? rig.ClientPixels(window.handle()) : Pixels{};
  for (int i = 0; i < count; ++i) {
    if (!seen(i)) continue;
    const int holder = HolderOf(design, i);
    if (holder < 0 && pixels.width == 0) continue;  // the client area's size is the screen's to tell
    // A control anchored to the bottom or the right follows that edge
    // wherever the host's frame puts it (placement.h), not its design's number.
    if (holder < 0 && design.controls[i].anchor != platform::Anchor::TopLeft) continue;
    // The client area is the outer size less the frame, whose width is the
    // host's: a control may reach a pixel or two past it (the remittance
    // window's pages do by one on the GTK host).
    const Rect outer = holder >= 0 ? DesignedPlace(design, holder) : Rect{0, 0, pixels.width + 2, pixels.height + 2};
    const Rect place = DesignedPlace(design, i);
    Expect(failures, Inside(place, outer),
           design.controls[i].name + " at " + Describe(place) + " reaches out of " +
               (holder >= 0 ? design.controls[holder].name : "the client area") + " at " + Describe(outer));
  }
}

// --- The table --------------------------------------------------------------------

std::vector<Case> BuildTable() {
  std::vector<Case> table;
  for (const ProgramWindow& w : kProgramWindows) {
    const std::string name = w.name;
    const auto design = w.design;
    table.push_back({"window." + name + ".drawn",
                     "every control is drawn where the design puts it, read from the screen",
                     {Need::Screen},
                     [design](Rig& rig, Failures& f) { ProgramWindowDrawn(rig, f, design()); }});
    table.push_back({"window." + name + ".tree",
                     "every control has a child window, in creation order, with its class name",
                     {},
                     [design](Rig& rig, Failures& f) { ProgramWindowTree(rig, f, design()); }});
    if (!TabStops(design()).empty()) {
      table.push_back({"window." + name + ".tab-order",
                       "Tab and Shift+Tab walk the tab stops in design order",
                       {Need::Focus},
                       [design](Rig& rig, Failures& f) { ProgramWindowTabOrder(rig, f, design()); }});
    }
    table.push_back({"window." + name + ".limits",
                     "each edit box takes typed text up to its byte limit",
                     {},
                     [design](Rig& rig, Failures& f) { ProgramWindowLimits(rig, f, design()); }});
  }
  table.push_back(
      {"edit.texts", "typed text follows GBK byte limits and filters; texts cross unchanged", {}, EditTexts});
  table.push_back(
      {"keys.enter-escape", "Enter presses the default button; Escape closes only where designed", {}, EnterAndEscape});
  table.push_back(
      {"controls.enable-show", "disabled or hidden controls and disabled windows take no click", {}, EnableAndShow});
  table.push_back({"controls.hidden-no-ink",
                   "a hidden control leaves the screen, and comes back when shown",
                   {Need::Screen},
                   HiddenLeavesNoInk});
  table.push_back({"timers.one-shot-sequence", "one-shot timers fire once each, in order", {}, OneShotSequence});
  table.push_back({"modal.owner-disabled",
                   "a modal window's owner takes no input; timers tick in the nested loop",
                   {},
                   ModalOwner});
  table.push_back({"message-box.answered",
                   "a message box shows its texts, disables the windows, lets timers tick",
                   {},
                   MessageBoxes});
  table.push_back({"tray.codes", "mouse actions on the icon arrive as event codes 1, 2, 3", {}, TrayCodes});
  table.push_back({"tray.tip-cut", "the tip is cut to 62 bytes without splitting a GBK character", {}, TrayTipCut});
  table.push_back({"tray.no-picture", "bytes that are no picture give no icon", {}, TrayRefusesNoPicture});
  table.push_back(
      {"tree.registered-messages", "one number per name in any case, from 0xC000 up", {}, RegisteredMessageNumbers});
  table.push_back({"http.request-head",
                   "GET over HTTP/1.0 with the agent and header lines of the seam's vocabulary",
                   {Need::Server},
                   HttpRequestHead});
  table.push_back({"http.fragment-cut", "the fragment never reaches the server", {Need::Server}, HttpFragmentCut});
  table.push_back({"http.scheme-refused",
                   "only http and https addresses are read, in any letter case",
                   {Need::Server},
                   HttpSchemeRefused});
  table.push_back({"http.body-bound", "a body is cut at the seam's bound", {Need::Server}, HttpBodyBound});
  table.push_back(
      {"http.cookies", "a cookie an answer set goes back with the next request", {Need::Network}, HttpCookies});
  table.push_back({"http.partial-bodies",
                   "an error page, a broken transfer and nothing at all are the answer",
                   {Need::Server},
                   HttpPartialBodies});
  table.push_back({"http.silent-server",
                   "a silent server ends within the bound while the window paints",
                   {Need::Network, Need::Screen},
                   HttpSilentServer});
  for (const char* file :
       {"picture.jpg", "picture.bmp", "picture.gif", "picture.ico", "picture.cur", "picture8.pcx", "picture24.pcx"}) {
    const std::string name = file;
    table.push_back({"picture." + name,
                     "the picture in a drawing panel, tiled, read from the screen",
                     {Need::Screen},
                     [name](Rig& rig, Failures& f) { PanelPicture(rig, f, name); }});
  }
  table.push_back({"picture.not-a-picture",
                   "bytes that are no picture leave the panel empty",
                   {Need::Screen},
                   PanelRefusesNoPicture});
  table.push_back({"picture.answer-and-click",
                   "a panel says whether it shows a picture, and reports a click",
                   {},
                   PanelAnswersAndClicks});
  table.push_back({"picture.text",
                   "a panel without a picture shows its text; a picture covers it",
                   {Need::Screen},
                   PanelShowsItsText});
  for (const ProgramWindow& w : kProgramWindows) {
    const auto design = w.design;
    table.push_back({"window." + std::string(w.name) + ".apart",
                     "no two controls overlap, and each lies inside its holder and the client area",
                     {},
                     [design](Rig& rig, Failures& f) { ProgramWindowApart(rig, f, design()); }});
  }
  // Pages and captions.
  table.push_back({"pages.own-controls",
                   "only the chosen page's controls are on the screen",
                   {Need::Screen},
                   PagesShowOnlyTheirOwn});
  table.push_back({"controls.program-captions",
                   "a caption the program sets reads back as given and shows, raising no event",
                   {Need::Screen},
                   ProgramCaptions});
  return table;
}

}  // namespace

const std::vector<Case>& Cases() {
  static const std::vector<Case> table = BuildTable();
  return table;
}

}  // namespace jlz::conformance
