// The application shell on the in-memory host: start-up, windows, modal
// loops, quitting, the exit routine and fatal errors.

#include "app/application.h"

#include <gtest/gtest.h>

#include "platform/sim/scripted/scripted_object.h"
#include "platform/sim/sim_host.h"

namespace jlz::app {
namespace {

using platform::ControlKind;
using platform::WindowDesign;
using sim::ObjectPool;
using sim::SimHost;

// Builds a window whose timer appends one "x" to the "ticks" box every 1000 ms, so tests can count
// firings by the box's length; Escape closes it.
WindowDesign MainDesign() {
  WindowDesign design;
  design.name = "Main";
  design.title = "主窗口";
  design.width = 200;
  design.height = 100;
  design.escape_closes = true;
  design.controls = {
      {.name = "tick",
       .kind = ControlKind::Timer,
       .period = 1000,
       .on_event = [](platform::Window& w) { w["ticks"].SetText(w["ticks"].Text() + "x"); }},
      {.name = "ticks", .kind = ControlKind::Edit, .place = {0, 0, 50, 24}},
  };
  return design;
}

// A bare window with no controls that Escape closes; tests reuse it as the modal dialog and,
// renamed, as extra windows.
WindowDesign DialogDesign() {
  WindowDesign design;
  design.name = "Dialog";
  design.width = 100;
  design.height = 80;
  design.escape_closes = true;
  return design;
}

// Each test gets its own host, object pool and fresh copies of both designs, so handlers set on
// `main` or `dialog` stay within that test.
class ShellTest : public ::testing::Test {
 protected:
  SimHost host;
  ObjectPool pool;
  WindowDesign main = MainDesign();
  WindowDesign dialog = DialogDesign();
};

TEST_F(ShellTest, ClosingTheOnlyWindowEndsTheRunAndTheExitRoutineReleasesThePageOnce) {
  auto& document = pool.Make("document");
  auto& form = pool.Make("form");
  Application app(host);
  // Two references go into the page's form list, so the leak and over-release checks after the run
  // show the exit routine released each exactly once.
  main.on_create = [&](platform::Window&) {
    Shell().Page().Forms.push_back(ObjectPool::Ref(form));
    Shell().Page().Forms.push_back(ObjectPool::Ref(document));
  };
  // Escape on the only window closes it, which ends the run with code 0.
  host.Then([&] { host.PressEscape(*host.FindWindow("Main")); });
  EXPECT_EQ(app.Run({.first_window = &main}), 0);
  EXPECT_FALSE(app.HasPage());
  EXPECT_TRUE(pool.Leaks().empty());
  EXPECT_FALSE(pool.AnyOverReleased());
  EXPECT_EQ(host.CurrentFolder(), host.ProgramFolder());
}

TEST_F(ShellTest, StartUpRunsItsStepsInOrder) {
  std::vector<std::string> steps;
  // Records whether the page already exists when the start window is created.
  main.on_create = [&](platform::Window&) { steps.push_back(Shell().HasPage() ? "window with page" : "window"); };
  Application app(host);
  host.Then([&] { host.CloseBox(*host.FindWindow("Main")); });
  app.Run({.before_first_window = [&] { steps.push_back(Shell().HasPage() ? "skin with page" : "skin"); },
           .first_window = &main});
  // The skin hook runs before the start window, and both already see the page.
  EXPECT_EQ(steps, (std::vector<std::string>{"skin with page", "window with page"}));
}

TEST_F(ShellTest, AStartWindowThatCannotBeCreatedIsFatal) {
  auto& element = pool.Make("element");
  Application app(host);
  // With window creation refused, Run reports a fatal error and ends the process with -1 instead
  // of returning.
  host.RefuseWindowCreation(true);
  try {
    // The element's reference goes into the page before the start window fails, so its count
    // afterwards shows whether anything released it.
    app.Run({.before_first_window = [&] { Shell().Page().Divs.push_back(ObjectPool::Ref(element)); },
             .first_window = &main});
    FAIL() << "the run went on after a fatal error";
  } catch (const sim::ProcessExit& exit) {
    EXPECT_EQ(exit.code, -1);
  }
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].title, "错误");
  EXPECT_EQ(host.MessageBoxes()[0].icon, platform::MessageIcon::Error);
  EXPECT_EQ(host.MessageBoxes()[0].text, "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n");
  // The exit routine did not run: the page object still holds its reference.
  EXPECT_TRUE(app.HasPage());
  EXPECT_EQ(element.RefCount(), 1);
}

TEST(FatalErrorText, JoinsCodeAndMessageWithCrLf) {
  struct Case {
    int code;
    std::string message;
    std::string text;
  };
  // A code line appears only for a nonzero code and a message line only for a non-empty message;
  // for example, {5, ""} yields the header, "错误代码：5" and two CRLF pairs.
  const Case cases[] = {
      {0, "", "运行时出错!\r\n\r\n"},
      {0, "m", "运行时出错!\r\n\r\n错误信息：m\r\n"},
      {5, "", "运行时出错!\r\n\r\n错误代码：5\r\n\r\n"},
      {-2, "坏", "运行时出错!\r\n\r\n错误代码：-2\r\n\r\n错误信息：坏\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(FatalErrorText(c.code, c.message), c.text);
  EXPECT_EQ(AllocationFailureMessage(1024), "分配 1024 字节内存失败!");
}

TEST_F(ShellTest, AFatalErrorFreesTheLoadedLibrariesButSkipsTheExitRoutine) {
  // Static so the lambda can count without capturing, and the count still holds after Run throws.
  static int calls = 0;
  host.ProvideLibrary("Lib.dll", {});
  // The library is placed in the system directory so LoadLibrary in the create handler can find
  // it.
  host.WriteFile(host.SystemDirectory() + "Lib.dll", {1});
  Application app(host);
  main.on_create = [&](platform::Window&) {
    ++calls;
    ASSERT_NE(Shell().LoadLibrary("Lib.dll"), nullptr);
    Shell().Fatal("无法继续");
  };
  // Fatal does not return: the simulated process exit leaves Run as an exception.
  EXPECT_THROW(app.Run({.first_window = &main}), sim::ProcessExit);
  EXPECT_EQ(host.FreedLibraries(), std::vector<std::string>{"Lib.dll"});
  EXPECT_TRUE(app.HasPage());
  EXPECT_EQ(calls, 1);
}

TEST_F(ShellTest, ASecondLoadOfALiveDesignBringsTheLiveWindowBack) {
  Application app(host);
  // Loading a design whose window is still live does not create a second window.
  ASSERT_TRUE(app.LoadWindow(main));
  ASSERT_TRUE(app.LoadWindow(main));
  EXPECT_EQ(host.LiveWindows().size(), 1u);
  host.Minimise(*host.FindWindow("Main"));
  // The third load restores the minimised window instead of opening another one.
  ASSERT_TRUE(app.LoadWindow(main));
  EXPECT_EQ(host.LiveWindows().size(), 1u);
  EXPECT_FALSE(host.FindWindow("Main")->minimised);
}

TEST_F(ShellTest, AModalWindowDisablesTheOthersAndRestoresEachOnesState) {
  WindowDesign other = DialogDesign();
  other.name = "Other";
  Application app(host);
  app.LoadWindow(main);
  app.LoadWindow(other);
  // Other is disabled before the modal opens, so the test can check that its own state comes back
  // rather than being forced to enabled.
  app.LiveWindow(other)->SetEnabled(false);

  bool main_enabled_during = true;
  bool other_enabled_during = true;
  std::string ticks_during;
  // Queued steps run inside the modal loop started by LoadWindow(dialog, Modal::Yes).
  host.Then([&] {
    main_enabled_during = host.FindWindow("Main")->enabled;
    other_enabled_during = host.FindWindow("Other")->enabled;
    // Firings at 1000 and 2000 ms give "xx".
    host.AdvanceBy(2500);  // the disabled window's timer keeps firing
    ticks_during = host.FindWindow("Main")->operator[]("ticks").text;
  });
  host.Then([&] { host.PressEscape(*host.FindWindow("Dialog")); });
  ASSERT_TRUE(app.LoadWindow(dialog, Modal::Yes));

  EXPECT_FALSE(main_enabled_during);
  EXPECT_FALSE(other_enabled_during);
  EXPECT_EQ(ticks_during, "xx");
  EXPECT_TRUE(host.FindWindow("Main")->enabled);
  // Main is enabled again afterwards, but Other returns to its earlier disabled state.
  EXPECT_FALSE(host.FindWindow("Other")->enabled);
  EXPECT_EQ(host.FindWindow("Dialog"), nullptr);
}

TEST_F(ShellTest, ADestructionHandlerThatDestroysAnotherWindowEndsTheProgram) {
  WindowDesign hidden = DialogDesign();
  hidden.name = "Hidden";
  // Closing Main destroys the hidden window from within Main's own destruction handler.
  main.on_destroy = [&](platform::Window&) {
    if (auto* w = Shell().LiveWindow(hidden)) Shell().DestroyWindow(*w);
  };
  Application app(host);
  app.LoadWindow(hidden);
  app.LiveWindow(hidden)->Hide();
  host.Then([&] { host.CloseBox(*host.FindWindow("Main")); });
  EXPECT_EQ(app.Run({.first_window = &main}), 0);
  // The run still returns 0, and no windows remain live.
  EXPECT_TRUE(host.LiveWindows().empty());
}

TEST_F(ShellTest, WindowsClosedBeforeTheLoopStartsDoNotQuit) {
  Application app(host);
  app.LoadWindow(main);
  app.DestroyWindow(*app.LiveWindow(main));
  // Without a running message loop, destroying the last window posts no quit.
  EXPECT_FALSE(host.QuitPosted());
}

TEST_F(ShellTest, AStartWindowThatClosesItselfEndsTheRunAtOnce) {
  // The start window destroys itself while it is being created, so Run must return without any
  // queued user step.
  main.on_create = [](platform::Window& w) { Shell().DestroyWindow(w); };
  Application app(host);
  EXPECT_EQ(app.Run({.first_window = &main}), 0);  // no user action needed
  EXPECT_FALSE(app.HasPage());
}

TEST_F(ShellTest, MessagesAreTaskModalInformationBoxes) {
  Application app(host);
  // Neither an error title nor an icon is set here; the box uses "信息：" and no icon.
  app.ShowMessage("登陆失败");
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].title, "信息：");
  EXPECT_EQ(host.MessageBoxes()[0].text, "登陆失败");
  EXPECT_EQ(host.MessageBoxes()[0].icon, platform::MessageIcon::None);
}

TEST_F(ShellTest, TimersFireInOrderAndAPeriodRewriteRestartsTheCountdown) {
  Application app(host);
  app.LoadWindow(main);
  platform::Window& w = *app.LiveWindow(main);
  host.AdvanceBy(999);
  EXPECT_EQ(w["ticks"].Text(), "");
  host.AdvanceBy(1);
  EXPECT_EQ(w["ticks"].Text(), "x");
  // At 1500 ms the period is rewritten with the same value, so the next firing stays due at 2000
  // ms.
  host.AdvanceBy(500);
  w["tick"].SetPeriod(1000);  // the same period changes nothing
  host.AdvanceBy(500);
  EXPECT_EQ(w["ticks"].Text(), "xx");
  host.AdvanceBy(500);
  // At 2500 ms the new period of 2000 moves the next firing to 4500 ms, so 4499 ms still shows
  // "xx".
  w["tick"].SetPeriod(2000);  // a new period counts from now
  host.AdvanceBy(1999);
  EXPECT_EQ(w["ticks"].Text(), "xx");
  host.AdvanceBy(1);
  EXPECT_EQ(w["ticks"].Text(), "xxx");
  // A zero period stops the timer, so 10 s more adds no firings.
  w["tick"].SetPeriod(0);
  host.AdvanceBy(10000);
  EXPECT_EQ(w["ticks"].Text(), "xxx");
}

}  // namespace
}  // namespace jlz::app
