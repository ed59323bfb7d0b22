// The live window over a host, on the in-memory host: controls found by
// name and started from their design, property writes that reach the host,
// timers as the program's handlers rely on them, events routed to the
// design's handlers, and the one notification-area icon a window keeps.

#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim_host.h"

namespace jlz::platform {
namespace {

using sim::SimHost;
using sim::SimWindow;

const Bytes kIcon = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0};
const Bytes kOtherIcon = {0, 0, 1, 0, 1, 0, 32, 32, 0, 0};
const Bytes kNotAnIcon = {'G', 'I', 'F', '8', '9', 'a'};

class RecordingOwner final : public WindowOwner {
 public:
  void CloseRequested(Window& window) override { closed.push_back(&window); }
  std::vector<Window*> closed;
};

class WindowTest : public ::testing::Test {
 protected:
  // The design lives as long as the window built from it.
  WindowDesign MakeDesign() {
    WindowDesign design;
    design.name = "Probe";
    design.width = 300;
    design.height = 200;
    design.icon = kIcon;
    // Every handler notes what ran, so a test sees which one an event reached.
    const auto note = [this](std::string what) { return [this, what](Window& w) { ran.push_back({&w, what}); }; };
    design.controls = {
        {.name = "box", .kind = ControlKind::Edit, .caption = "初始", .place = {10, 10, 100, 24}},
        {.name = "go",
         .kind = ControlKind::Button,
         .caption = "确定",
         .place = {10, 40, 80, 24},
         .on_event = note("go")},
        {.name = "quiet", .kind = ControlKind::Button, .caption = "无", .place = {100, 40, 80, 24}},
        {.name = "hint", .kind = ControlKind::Label, .caption = "提示", .visible = false},
        {.name = "off", .kind = ControlKind::Button, .caption = "停", .enabled = false},
        {.name = "tick", .kind = ControlKind::Timer, .period = 1000, .on_event = note("tick")},
        {.name = "later", .kind = ControlKind::Timer, .period = 0, .on_event = note("later")},
        {.name = "web", .kind = ControlKind::Browser, .caption = "http://127.0.0.1/a.asp", .place = {0, 70, 300, 100}},
        {.name = "picture", .kind = ControlKind::DrawPanel, .place = {200, 10, 60, 24}},
    };
    design.menu = {
        {.caption = "文件", .children = {{.caption = "打开", .on_click = note("open")}, {.caption = "-"}}},
        {.caption = "帮助",
         .children = {{.caption = "更多", .children = {{.caption = "关于", .on_click = note("about")}}}}},
    };
    design.on_tray = [this](Window& w, int code) { ran.push_back({&w, "tray " + std::to_string(code)}); };
    return design;
  }

  // The live window, created; the host's record of it.
  Window& Open() {
    EXPECT_TRUE(window.Create());
    return window;
  }
  SimWindow& Native() { return *host.FindWindow("Probe"); }
  std::vector<std::string> Ran() const {
    std::vector<std::string> names;
    for (const auto& [w, what] : ran) names.push_back(what);
    return names;
  }

  SimHost host;
  std::vector<std::pair<Window*, std::string>> ran;
  WindowDesign design = MakeDesign();
  RecordingOwner owner;
  Window window{host, design, owner};
};

TEST_F(WindowTest, ControlsStartAsTheirDesignSays) {
  Open();
  struct Case {
    const char* name;
    bool visible;
    bool enabled;
    int period;
    const char* url;
    bool has_window;
  };
  const Case cases[] = {
      {"box", true, true, 0, "", true},    {"hint", false, true, 0, "", true},
      {"off", true, false, 0, "", true},   {"tick", true, true, 1000, "", false},  // a timer has no window
      {"later", true, true, 0, "", false}, {"web", true, true, 0, "http://127.0.0.1/a.asp", true},
  };
  for (const Case& c : cases) {
    Control& control = window[c.name];
    EXPECT_EQ(control.Name(), c.name);
    EXPECT_EQ(control.Visible(), c.visible) << c.name;
    EXPECT_EQ(control.Enabled(), c.enabled) << c.name;
    EXPECT_EQ(control.Period(), c.period) << c.name;
    EXPECT_EQ(control.Url(), c.url) << c.name;
    EXPECT_EQ(control.Handle() != 0, c.has_window) << c.name;
    EXPECT_EQ(control.Handle(), Native()[c.name].handle) << c.name;
  }
  EXPECT_EQ(window["box"].Text(), "初始");
  EXPECT_EQ(window["go"].Text(), "确定");
}

TEST_F(WindowTest, ControlsAreFoundByTheirExactNameOnly) {
  Open();
  EXPECT_EQ(&window["go"], &window["go"]);
  EXPECT_EQ(window["go"].Kind(), ControlKind::Button);
  EXPECT_EQ(window["picture"].Kind(), ControlKind::DrawPanel);
  // A name the design lacks is a fault in the program's own tables.
  EXPECT_DEATH(window["Go"], "window Probe has no control named Go");
  EXPECT_DEATH(window["nothing"], "has no control named nothing");
}

TEST_F(WindowTest, PropertyWritesReachTheHostAndTextsAreReadFromIt) {
  Open();
  window.Show();
  window["box"].SetText("新的");
  EXPECT_EQ(Native()["box"].text, "新的");
  // What the user typed is what the program reads, not a copy of its own.
  Native()["box"].text.clear();
  ASSERT_TRUE(host.Type(Native(), "box", "abc"));
  EXPECT_EQ(window["box"].Text(), "abc");

  window["hint"].SetVisible(true);
  window["quiet"].SetVisible(false);
  window["off"].SetEnabled(true);
  window["go"].SetEnabled(false);
  EXPECT_TRUE(Native()["hint"].visible);
  EXPECT_FALSE(Native()["quiet"].visible);
  EXPECT_TRUE(Native()["off"].enabled);
  EXPECT_FALSE(Native()["go"].enabled);
  EXPECT_TRUE(window["hint"].Visible());
  EXPECT_FALSE(window["go"].Enabled());
  EXPECT_FALSE(host.Click(Native(), "go"));  // a disabled button takes no click
  EXPECT_TRUE(ran.empty());

  window["picture"].SetPicture(kOtherIcon);
  EXPECT_EQ(Native()["picture"].picture, kOtherIcon);
}

TEST_F(WindowTest, WritingAnAddressNavigatesAndTheBrowserIsBusyUntilThePageComes) {
  host.SetPageDelay(500);
  Open();
  window["web"].SetUrl("http://127.0.0.1/b.asp");
  EXPECT_EQ(window["web"].Url(), "http://127.0.0.1/b.asp");
  EXPECT_EQ(Native()["web"].navigations,
            (std::vector<std::string>{"http://127.0.0.1/a.asp", "http://127.0.0.1/b.asp"}));
  EXPECT_TRUE(window["web"].Busy());
  host.AdvanceBy(500);
  EXPECT_FALSE(window["web"].Busy());
  EXPECT_FALSE(window["box"].Busy());
}

// What a browser shows, and how its load ended, read the same on every host:
// busy first, then the failure's status, where an HTTP status is a page shown.
TEST_F(WindowTest, ABrowsersLocationTellsHowItsLoadEnded) {
  Open();
  EXPECT_EQ(window["web"].Location().address, "http://127.0.0.1/a.asp");
  EXPECT_EQ(window["box"].Location().address, "");  // not a browser
  const struct {
    std::uint32_t status;
    LoadOutcome outcome;
  } rows[] = {
      {0, LoadOutcome::Shown},
      {404, LoadOutcome::Shown},
      {kNavigateCannotConnect, LoadOutcome::Refused},
      {kNavigateConnectionTimeout, LoadOutcome::TimedOut},
      {kNavigateNameNotResolved, LoadOutcome::Unreachable},
      {kNavigateDownloadFailure, LoadOutcome::Failed},
      {0x800C0007, LoadOutcome::Failed},  // INET_E_NO_VALID_MEDIA: any other failure
  };
  for (const auto& row : rows) {
    host.FailNavigations(row.status);
    window["web"].SetUrl("http://127.0.0.1/c.asp");
    EXPECT_EQ(window["web"].Location().outcome, row.outcome) << std::hex << row.status;
  }
  host.FailNavigations(kNavigateCannotConnect);
  host.SetPageDelay(500);
  window["web"].SetUrl("http://127.0.0.1/d.asp");
  EXPECT_EQ(window["web"].Location().outcome, LoadOutcome::Loading);
  host.AdvanceBy(500);
  EXPECT_EQ(window["web"].Location().outcome, LoadOutcome::Refused);
}

TEST_F(WindowTest, OnlyTimersWithAPeriodRunFromTheStart) {
  Open();
  host.AdvanceBy(3000);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"tick", "tick", "tick"}));
  ASSERT_EQ(ran[0].first, &window);
}

TEST_F(WindowTest, APeriodBelowZeroStopsTheTimerAndZeroStartsNone) {
  Open();
  window["tick"].SetPeriod(-5);
  EXPECT_EQ(window["tick"].Period(), 0);
  window["later"].SetPeriod(0);
  host.AdvanceBy(5000);
  EXPECT_TRUE(ran.empty());
  window["later"].SetPeriod(700);  // a stopped timer counts from now
  host.AdvanceBy(699);
  EXPECT_TRUE(ran.empty());
  host.AdvanceBy(1);
  EXPECT_EQ(Ran(), std::vector<std::string>{"later"});
}

TEST_F(WindowTest, ATickThatArrivesAfterTheTimerStoppedRunsNothing) {
  Open();
  // A host may have queued a tick before the handler that stops the timer
  // ran; the window drops it. So do indices outside the design.
  window["tick"].SetPeriod(0);
  WindowEvents& events = window;
  events.OnTimer(5);
  events.OnTimer(-1);
  events.OnTimer(99);
  EXPECT_TRUE(ran.empty());
  window["tick"].SetPeriod(1000);
  events.OnTimer(5);
  EXPECT_EQ(Ran(), std::vector<std::string>{"tick"});
}

TEST_F(WindowTest, TimersStopWithTheWindowAndADeadWindowStartsNone) {
  Open();
  window.DestroyNative();
  EXPECT_FALSE(window.IsLive());
  EXPECT_EQ(host.FindWindow("Probe"), nullptr);
  window["later"].SetPeriod(100);
  EXPECT_EQ(window["later"].Period(), 100);
  host.AdvanceBy(5000);
  EXPECT_TRUE(ran.empty());
  window.DestroyNative();  // a second time does nothing
}

TEST_F(WindowTest, AWindowTheHostRefusesIsNotLive) {
  host.RefuseWindowCreation(true);
  EXPECT_FALSE(window.Create());
  EXPECT_FALSE(window.IsLive());
  EXPECT_EQ(window.Handle(), 0u);
  host.AdvanceBy(5000);  // its timers never started
  EXPECT_TRUE(ran.empty());
}

TEST_F(WindowTest, ClicksMenusCloseAndTrayReachTheDesignsHandlersWithTheWindow) {
  Open();
  window.Show();
  ASSERT_TRUE(host.Click(Native(), "go"));
  ASSERT_TRUE(host.Click(Native(), "quiet"));  // no handler bound: nothing runs
  ASSERT_TRUE(host.CloseBox(Native()));
  host.TrayMessage(7, 1);  // no icon yet: no event
  window.SetTrayIcon(7, 0x8064, kIcon, "tip");
  host.TrayMessage(7, 3);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"go", "tray 3"}));
  for (const auto& [w, what] : ran) EXPECT_EQ(w, &window) << what;
  EXPECT_EQ(owner.closed, std::vector<Window*>{&window});
  // Events for controls the design lacks are dropped.
  WindowEvents& events = window;
  events.OnControlEvent(-1);
  events.OnControlEvent(static_cast<int>(design.controls.size()));
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(WindowTest, AMenuPathRunsTheItemItLeadsToAndNothingElse) {
  Open();
  window.Show();
  struct Case {
    std::vector<int> path;
    std::vector<std::string> ran;
  };
  const Case cases[] = {
      {{0, 0}, {"open"}}, {{1, 0, 0}, {"about"}}, {{0}, {}},  // a group's header
      {{1, 0}, {}},                                           // a submenu
      {{0, 1}, {}},                                           // an item without a handler
      {{0, 2}, {}},                                           // past the group's end
      {{2}, {}},                                              // past the bar's end
      {{-1, 0}, {}},                                          // below the start
      {{1, 0, 0, 0}, {}},                                     // deeper than the menu goes
      {{}, {}},
  };
  for (const Case& c : cases) {
    ran.clear();
    ASSERT_TRUE(host.ChooseMenu(Native(), c.path));
    EXPECT_EQ(Ran(), c.ran) << ::testing::PrintToString(c.path);
  }
}

TEST_F(WindowTest, ShowHideRestoreEnableAndIconGoThroughTheHost) {
  Open();
  EXPECT_FALSE(window.IsVisible());
  window.Show();
  EXPECT_TRUE(window.IsVisible());
  host.Minimise(Native());
  EXPECT_TRUE(window.IsMinimised());
  window.Restore();
  EXPECT_FALSE(window.IsMinimised());
  window.Hide();
  EXPECT_FALSE(window.IsVisible());
  window.Restore();  // a restored window shows again
  EXPECT_TRUE(window.IsVisible());

  window.SetEnabled(false);
  EXPECT_FALSE(window.IsEnabled());
  EXPECT_FALSE(host.CloseBox(Native()));
  window.SetEnabled(true);
  EXPECT_TRUE(window.IsEnabled());

  EXPECT_EQ(window.Icon(), kIcon);  // the design's until one is set
  window.SetIcon(kOtherIcon);
  EXPECT_EQ(window.Icon(), kOtherIcon);
  EXPECT_EQ(Native().icon, kOtherIcon);
}

TEST_F(WindowTest, TheWindowKeepsOneTrayIconThatBytesWithoutAnIconTakeAway) {
  Open();
  struct Step {
    Bytes ico;
    const char* tip;
    bool has_icon_after;
    Bytes ico_after;
  };
  const Step steps[] = {
      {kNotAnIcon, "a", false, {}},         // nothing to add
      {{}, "a", false, {}},                 // nothing to remove
      {kIcon, "a", true, kIcon},            // added
      {kOtherIcon, "b", true, kOtherIcon},  // changed in place
      {kNotAnIcon, "c", false, {}},         // removed
      {kIcon, "d", true, kIcon},            // added again
      {{}, "e", false, {}},                 // removed
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    window.SetTrayIcon(7, 0x8064, step.ico, step.tip);
    const auto& icons = host.TrayIcons();
    ASSERT_EQ(icons.size(), step.has_icon_after ? 1u : 0u) << "step " << i;
    if (!step.has_icon_after) continue;
    EXPECT_EQ(icons[0].window, window.Handle()) << "step " << i;
    EXPECT_EQ(icons[0].id, 7u) << "step " << i;
    EXPECT_EQ(icons[0].callback_message, 0x8064u) << "step " << i;
    EXPECT_EQ(icons[0].ico, step.ico_after) << "step " << i;
    EXPECT_EQ(icons[0].tip, step.tip) << "step " << i;
  }
}

TEST_F(WindowTest, TheTrayIconGoesWithTheWindow) {
  Open();
  window.SetTrayIcon(7, 0x8064, kIcon, "tip");
  window.DestroyNative();
  EXPECT_TRUE(host.TrayIcons().empty());
  host.TrayMessage(7, 1);
  EXPECT_TRUE(ran.empty());
  // Made again, the window starts without an icon and adds one.
  ASSERT_TRUE(window.Create());
  window.SetTrayIcon(7, 0x8064, kIcon, "tip");
  ASSERT_EQ(host.TrayIcons().size(), 1u);
  EXPECT_EQ(host.TrayIcons()[0].window, window.Handle());
}

}  // namespace
}  // namespace jlz::platform
