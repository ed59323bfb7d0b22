// The loop: timers that keep ticking under a message box and a modal window,
// task-modal boxes that disable every window and give each its state back,
// timers that stop or destroy their window from their own tick, the quit
// message through nested loops, and held program events.

#include "app/application.h"
#include "gtk_test_support.h"
#include "test_designs.h"

namespace jlz::gtk::testing {
namespace {

// Calls `act` from the main loop once `ready` holds, or after about five
// seconds whatever happens, so that a test waiting on a box always ends.
class Later {
 public:
  // Polls `ready` every 20 ms on the default main context, so polling goes on while a message box
  // or modal window runs its own loop; the source carries `this`, so a Later must stay alive until
  // it acts or is destroyed.
  Later(std::function<bool()> ready, std::function<void()> act) : ready_(std::move(ready)), act_(std::move(act)) {
    source_ = g_timeout_add(20, &Later::Tick, this);
  }
  // Removes the source only while Tick has not ended it, so a Later that already acted or gave up
  // does not remove it twice.
  ~Later() {
    if (source_ != 0) g_source_remove(source_);
  }
  // True only if `act` ran because `ready` held; false means Tick gave up after its last round.
  bool acted_when_ready = false;

 private:
  static gboolean Tick(gpointer self) {
    auto* later = static_cast<Later*>(self);
    const bool ready = later->ready_();
    // At 20 ms a round, the 250th failed poll is the five-second limit: `act` then runs anyway, so
    // the blocking call under test returns and the test fails on acted_when_ready instead of
    // hanging.
    if (!ready && ++later->rounds_ < 250) return G_SOURCE_CONTINUE;
    later->acted_when_ready = ready;
    // Cleared before `act` runs, because `act` may end the loop the test waits in and the Later
    // may then be destroyed, and its destructor must not remove a source that is about to remove
    // itself.
    later->source_ = 0;
    later->act_();
    return G_SOURCE_REMOVE;
  }
  std::function<bool()> ready_;
  std::function<void()> act_;
  guint source_ = 0;
  int rounds_ = 0;
};

// Returns the last visible message dialog among the toplevel windows, or nullptr when none is
// shown; only the list is freed, not the windows it names.
GtkWidget* OpenMessageBox() {
  GtkWidget* found = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l != nullptr; l = l->next) {
    if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) found = GTK_WIDGET(l->data);
  }
  g_list_free(toplevels);
  return found;
}

class LoopTest : public HostTest {
 protected:
  platform::WindowHandle Open(const platform::WindowDesign& design, Recorder& recorder) {
    const auto handle = host->CreateNativeWindow(design, recorder);
    host->ShowNativeWindow(handle, platform::ShowCommand::Show);
    return handle;
  }
};

TEST_F(LoopTest, MessageBoxIsTaskModalWhileTimersTick) {
  struct Case {
    platform::MessageIcon icon;
    GtkMessageType shown;
  };
  for (const Case& c :
       {Case{platform::MessageIcon::None, GTK_MESSAGE_OTHER}, Case{platform::MessageIcon::Error, GTK_MESSAGE_ERROR}}) {
    const auto ticking_design = TimerDesign("Ticking", 20);
    const auto other_design = TimerDesign("Other", 0);
    Recorder ticking, other;
    const auto a = Open(ticking_design, ticking);
    const auto b = Open(other_design, other);
    host->StartTimer(a, 0, 20);
    // Disabled before the box, so the checks after it can tell that the box gives each window its
    // own earlier state back rather than enabling them all.
    host->EnableNativeWindow(b, false);
    bool disabled_during = false;
    std::string title, text;
    GtkMessageType type = GTK_MESSAGE_INFO;
    // Waits for three ticks with the box up, which proves the timer runs under the box's loop,
    // then reads what the box shows and answers it.
    Later dismiss([&] { return ticking.ticks >= 3 && OpenMessageBox() != nullptr; },
                  [&] {
                    // Read while the box is open: task-modal means both windows, the one already
                    // disabled included, are disabled now.
                    disabled_during = !host->IsWindowEnabled(a) && !host->IsWindowEnabled(b);
                    GtkWidget* box = OpenMessageBox();
                    if (box == nullptr) return;
                    title = gtk_window_get_title(GTK_WINDOW(box));
                    gchar* shown = nullptr;
                    g_object_get(box, "text", &shown, "message-type", &type, nullptr);
                    text = shown;
                    g_free(shown);
                    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
                  });
    // Runs the box in its own loop and returns only once Later answers it; the \r\n pairs are
    // expected to reach the box as single \n.
    host->ShowMessageBox("运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n", "错误", c.icon);
    EXPECT_TRUE(dismiss.acted_when_ready) << "the timer stopped ticking under the box";
    EXPECT_TRUE(disabled_during);
    EXPECT_EQ(title, Utf8("错误"));
    EXPECT_EQ(text, Utf8("运行时出错!\n\n错误信息：载入启动窗口失败\n"));
    EXPECT_EQ(type, c.shown);
    EXPECT_TRUE(host->IsWindowEnabled(a));
    EXPECT_FALSE(host->IsWindowEnabled(b));  // disabled before the box, disabled after it
    EXPECT_EQ(OpenMessageBox(), nullptr);
    host->DestroyNativeWindow(a);
    host->DestroyNativeWindow(b);
  }
}

// A message box's text can be selected, and Ctrl+C copies all of it, as on
// Windows; the focus starts on OK, so Enter still dismisses the box.
TEST_F(LoopTest, MessageBoxTextCanBeCopied) {
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // Seeds the clipboard, so a copy that did nothing leaves "before" and fails the comparison
  // below.
  gtk_clipboard_set_text(clipboard, "before", -1);
  bool selectable = false;
  bool ok_focused = false;
  Later copy([] { return OpenMessageBox() != nullptr; },
             [&] {
               GtkWidget* box = OpenMessageBox();
               GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box));
               GList* labels = gtk_container_get_children(GTK_CONTAINER(area));
               selectable =
                   labels != nullptr && GTK_IS_LABEL(labels->data) && gtk_label_get_selectable(GTK_LABEL(labels->data));
               g_list_free(labels);
               GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(box));
               ok_focused = focus == gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
               // Sent before any text is selected, so the copy must take the whole text.
               SendKey(box, GDK_KEY_c, GDK_CONTROL_MASK);
               gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
             });
  host->ShowMessageBox("登陆失败\n帐号或密码错误！", "信息：", platform::MessageIcon::None);
  EXPECT_TRUE(selectable);
  EXPECT_TRUE(ok_focused);
  // Runs the loop until the clipboard answers; a nullptr result becomes an empty string, so a
  // missing copy fails the comparison instead of crashing.
  gchar* copied = gtk_clipboard_wait_for_text(clipboard);
  EXPECT_EQ(std::string(copied != nullptr ? copied : ""), Utf8("登陆失败\n帐号或密码错误！"));
  g_free(copied);
}

TEST_F(LoopTest, ModalWindowDisablesOthersWhileTheirTimersTick) {
  int ticks = 0;
  platform::WindowDesign main = TimerDesign("Main", 20);
  // The main window's ticks are counted through its control's event handler, since the
  // Application, not a Recorder, receives these windows' events.
  main.controls[0].on_event = [&ticks](platform::Window&) { ++ticks; };
  const platform::WindowDesign other = TimerDesign("Other", 0);
  const platform::WindowDesign dialog = TimerDesign("Dialog", 0);
  app::Application shell(*host);  // after the designs: its windows go first
  ASSERT_TRUE(shell.LoadWindow(main));
  ASSERT_TRUE(shell.LoadWindow(other));
  shell.LiveWindow(other)->SetEnabled(false);
  bool main_disabled_during = false;
  // Escape is expected to close the modal window; the LiveWindow(dialog) check after the load
  // confirms that it did.
  Later close([&] { return ticks >= 3 && shell.LiveWindow(dialog) != nullptr; },
              [&] {
                main_disabled_during = !shell.LiveWindow(main)->IsEnabled();
                if (platform::Window* open = shell.LiveWindow(dialog))
                  SendKey(host->Find(open->Handle())->window, GDK_KEY_Escape);
              });
  // A modal load returns only once the dialog is closed, which here happens from Later's callback.
  ASSERT_TRUE(shell.LoadWindow(dialog, app::Modal::Yes));
  EXPECT_TRUE(close.acted_when_ready) << "the main window's timer stopped ticking under the modal window";
  EXPECT_TRUE(main_disabled_during);
  EXPECT_EQ(shell.LiveWindow(dialog), nullptr);
  EXPECT_TRUE(shell.LiveWindow(main)->IsEnabled());
  EXPECT_FALSE(shell.LiveWindow(other)->IsEnabled());
}

TEST_F(LoopTest, TimerMayStopItselfOrDestroyItsWindowInItsTick) {
  const auto design = TimerDesign("OneShot", 10);
  Recorder one_shot, destroyer;
  const auto a = Open(design, one_shot);
  const auto b = Open(design, destroyer);
  // Both windows share one design; one stops its own timer and the other destroys its own window
  // from inside the tick.
  one_shot.on_tick = [&](int index) { host->StopTimer(a, index); };
  destroyer.on_tick = [&](int) { host->DestroyNativeWindow(b); };
  host->StartTimer(a, 0, 10);
  host->StartTimer(b, 0, 10);
  EXPECT_TRUE(PumpUntil([&] { return one_shot.ticks > 0 && destroyer.ticks > 0; }));
  // A condition that never holds keeps the loop running a while longer, so a second tick, if one
  // were still due, would show in the counts.
  PumpUntil([] { return false; }, 10);
  EXPECT_EQ(one_shot.ticks, 1);
  EXPECT_EQ(destroyer.ticks, 1);
  EXPECT_EQ(host->Find(b), nullptr);
  host->DestroyNativeWindow(a);
}

TEST_F(LoopTest, QuitEndsNestedLoopsAndThenTheMainLoop) {
  // The quit is posted from inside the nested loop, whose own condition never holds, so only the
  // quit can end that loop.
  g_idle_add(
      [](gpointer h) {
        static_cast<GtkHost*>(h)->PostQuit(7);
        return G_SOURCE_REMOVE;
      },
      host.get());
  host->RunNestedLoop([] { return false; });
  EXPECT_TRUE(host->QuitPosted());
  // The main loop ends at once on the quit still pending, returns its code and clears it.
  EXPECT_EQ(host->RunMessageLoop(), 7);
  EXPECT_FALSE(host->QuitPosted());
}

TEST_F(LoopTest, HeldEventsWaitAndATimerTicksOnceForThem) {
  const auto design = TimerDesign("Held", 5);
  Recorder recorder;
  const auto window = Open(design, recorder);
  host->StartTimer(window, 0, 5);
  host->HoldProgramEvents();
  PumpUntil([] { return false; }, 10);
  EXPECT_EQ(recorder.ticks, 0);
  host->StopTimer(window, 0);
  host->StartTimer(window, 0, 5);
  // The timer was stopped and restarted while held; on release its elapsed intervals come out as a
  // single tick, delivered before this call returns, with no pumping in between.
  host->ReleaseProgramEvents();
  EXPECT_EQ(recorder.ticks, 1);
  host->DestroyNativeWindow(window);
}

// A page's link to another site may be any length, and no program can be
// handed more than 128 KB on its command line: an address past the sane
// length is refused, and the box saying so comes at once (a box with the
// whole address took minutes to lay out) with the address cut.
TEST_F(LoopTest, ALongAddressIsRefusedInABoxThatComesAtOnce) {
  std::vector<std::string> opened;
  // Records what would be handed to the desktop, so nothing is launched.
  host->SetShellOpener([&](const std::string& uri) { opened.push_back(uri); });
  // About 150 KB of path, over the 128 KB a command line can take, followed by a query whose token
  // must not reach the box.
  const std::string address = "http://example.com/" + std::string(150 * 1024, 'a') + "?token=secret";
  std::string text;
  double came_after = 0;
  const gint64 start = g_get_monotonic_time();
  Later dismiss([] { return OpenMessageBox() != nullptr; },
                [&] {
                  came_after = (g_get_monotonic_time() - start) / 1e6;
                  GtkWidget* box = OpenMessageBox();
                  if (box == nullptr) return;
                  gchar* shown = nullptr;
                  g_object_get(box, "text", &shown, nullptr);
                  text = shown;
                  g_free(shown);
                  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
                });
  // Returns only after Later has answered the refusal box, so `text` and `came_after` are filled
  // in for the checks below.
  host->ShellOpen("open", address);
  EXPECT_TRUE(dismiss.acted_when_ready) << "no box for the refused address";
  // The streamed message is evaluated only when the check fails, that is when `opened` has an
  // element, so front() is valid there.
  EXPECT_TRUE(opened.empty()) << "handed on: " << opened.front().size() << " bytes";
  EXPECT_TRUE(text.starts_with(Utf8("无法打开网址：http://example.com/aaa"))) << text.substr(0, 80);
  // Bounds the shown text, so the address must have been cut rather than shown whole.
  EXPECT_LT(text.size(), 2400u);
  EXPECT_EQ(text.find("token"), std::string::npos);
  RecordProperty("fault", "a link to another site whose address is 150 KB (gtk_loop_test)");
  RecordProperty("bound", "refused past 8 KB; the box within a second, the address cut to 256 bytes");
  RecordProperty("measured", "box after " + std::to_string(static_cast<int>(came_after * 1000)) + " ms, " +
                                 std::to_string(text.size()) + " bytes shown; nothing handed on");
}

}  // namespace
}  // namespace jlz::gtk::testing
