// The real client as a desktop program, under Xvfb against the simulator:
// the console's browser shows its own page when the back office cannot be
// reached; the console's tray icon, taken by a StatusNotifierWatcher of the
// test's own on a private session bus, shows and hides the console when
// activated; with no tray at all, "最小化" leaves the console reachable.

#include <gio/gio.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "process.h"
#include "support/sni_watcher.h"

namespace jlz::e2e {
namespace {

namespace fs = std::filesystem;

const char kLoginTitle[] = "霁蓝舟建站用户端";
const char kConsoleTitle[] = "霁蓝舟建站后台管理V1.0";
const char kMessageTitle[] = "信息：";

// The display, kept from the start: starting and stopping a test's bus unsets it.
const std::string kDisplay = getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "";

// Lets the test's own bus objects (the watcher) answer while it waits.
void Pump(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < until) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The first visible window whose title holds `title`, waiting at most
// `timeout_ms`; empty when none came.
std::string WaitForWindow(const std::string& title, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 100) {
    const std::string found = Run("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null | head -n 1");
    if (!found.empty()) return found;
    Pump(100);
  }
  return {};
}

bool WindowGone(const std::string& title, int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 100) {
    if (Run("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null").empty()) return true;
    Pump(100);
  }
  return false;
}

void Keys(const std::string& window, const std::vector<std::string>& steps) {
  Run("xdotool windowfocus --sync " + window);
  for (const std::string& step : steps) Run("xdotool " + step);
}

// The test's panel: a watcher that can click an item of another process.
class Watcher : public jlz::testing::SniWatcher {
 public:
  using SniWatcher::SniWatcher;
  // The desktop's panel clicks the item (Activate), or right-clicks it (ContextMenu).
  bool Activate(const std::string& item, const char* method = "Activate") {
    GVariant* reply = g_dbus_connection_call_sync(connection(), item.c_str(), "/StatusNotifierItem",
                                                  "org.kde.StatusNotifierItem", method, g_variant_new("(ii)", 0, 0),
                                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
  }
};

class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(kDisplay.empty()) << "needs a display: run under xvfb-run";
    home_ = fs::temp_directory_path() / ("jlz-e2e-desktop-" + std::to_string(getpid()));
    fs::create_directories(home_ / "tmp");
    // A session bus of the test's own; starting it unsets DISPLAY.
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    g_setenv("DISPLAY", kDisplay.c_str(), TRUE);
    panel_ =
        g_dbus_connection_new_for_address_sync(g_test_dbus_get_bus_address(bus_),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, nullptr);
    ASSERT_NE(panel_, nullptr);
  }
  void TearDown() override {
    client_.reset();
    server_.reset();
    if (panel_ != nullptr) {
      g_dbus_connection_close_sync(panel_, nullptr, nullptr);
      g_object_unref(panel_);
    }
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
    g_setenv("DISPLAY", kDisplay.c_str(), TRUE);
    fs::remove_all(home_);
  }
  void StartServer() {
    server_ =
        std::make_unique<Process>(std::vector<std::string>{JLZ_BACKOFFICE, "--port", "8700", "--captcha", "1234"});
    const auto banner = server_->ReadLine(5000);
    ASSERT_TRUE(banner && banner->find("127.0.0.1:8700") != std::string::npos)
        << "the simulator did not start on 127.0.0.1:8700";
  }
  // Starts the client, logs in and waits for the console's first page.
  // `more` adds to the client's environment.
  void OpenConsole(const std::map<std::string, std::string>& more = {}) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    std::map<std::string, std::string> environment{{"XDG_DATA_HOME", (home_ / "data").string()},
                                                   {"XDG_CONFIG_HOME", (home_ / "config").string()},
                                                   {"TMPDIR", (home_ / "tmp").string()},
                                                   {"DBUS_SESSION_BUS_ADDRESS", g_test_dbus_get_bus_address(bus_)}};
    environment.insert(more.begin(), more.end());
    client_ = std::make_unique<Process>(std::vector<std::string>{JLZ_CLIENT}, environment);
    const std::string login = WaitForWindow(kLoginTitle, 20000);
    ASSERT_FALSE(login.empty()) << "the login window did not come up";
    Pump(3500);  // the captcha comes 3 s after the window
    // The window opens on the account box, whose tab stop is the first.
    Keys(login, {"type --delay 20 jlzdemo", "key Tab", "type --delay 20 123456", "key Tab", "type --delay 20 1234",
                 "key Return"});
    const std::string box = WaitForWindow(kMessageTitle, 15000);
    ASSERT_FALSE(box.empty()) << "no message after the login";
    Keys(box, {"key Return"});
    console_ = WaitForWindow(kConsoleTitle, 10000);
    ASSERT_FALSE(console_.empty()) << "the console did not open";
    Pump(4000);  // its first page comes after 3 s
  }
  // The console's size as X has it, "WxH".
  std::string ConsoleSize() {
    return e2e::Run("xdotool getwindowgeometry " + console_ + " | sed -n 's/.*Geometry: //p'");
  }
  // The colour of a pixel of the console as the screen shows it ("#RRGGBB").
  std::string ConsolePixel(int x, int y) {
    return e2e::Run("import -window " + console_ + " -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                    " -format '%[hex:p]' info:");
  }

  fs::path home_;
  GTestDBus* bus_ = nullptr;
  GDBusConnection* panel_ = nullptr;
  std::unique_ptr<Process> server_;
  std::unique_ptr<Process> client_;
  std::string console_;
};

TEST_F(Desktop, TheConsolesBrowserShowsItsOwnPageWhenTheBackOfficeIsGone) {
  ASSERT_NO_FATAL_FAILURE(OpenConsole());
  server_.reset();  // the port is closed from now on
  // The quick button "网站常规设置" sends the browser to a page it cannot load.
  e2e::Run("xdotool mousemove --window " + console_ + " 232 57 click 1");
  Pump(3000);
  fs::create_directories(JLZ_SHOTS);
  e2e::Run("import -window " + console_ + " " + std::string(JLZ_SHOTS) + "/e2e_console_error_page.png");
  // The browser (from y 84 in the window) holds a white page, not an empty dark area.
  const std::string pixel = ConsolePixel(600, 500);
  EXPECT_TRUE(!pixel.empty() && pixel.find_first_not_of('F') == std::string::npos) << pixel;
  EXPECT_FALSE(WaitForWindow(kConsoleTitle, 1000).empty());
}

// The user makes the console larger: the browser takes the new room, the
// bottom buttons move with the window's corner, and the next run opens the
// console at that size.
TEST_F(Desktop, AResizedConsolesBrowserFillsItAndItReopensAtThatSize) {
  Watcher watcher(panel_);  // a tray, so that "最小化" hides the console
  ASSERT_NO_FATAL_FAILURE(OpenConsole());
  const std::string page = ConsolePixel(600, 500);  // the first page's background
  const std::string designed = ConsoleSize();
  e2e::Run("xdotool windowsize --sync " + console_ + " 1100 860");
  Pump(1500);  // the size is kept half a second after the last change
  EXPECT_EQ(ConsoleSize(), "1100x860");
  fs::create_directories(JLZ_SHOTS);
  e2e::Run("import -window " + console_ + " " + std::string(JLZ_SHOTS) + "/e2e_console_resized.png");
  // The page reaches the new bottom-right corner of the browser (at 300 and
  // 235 pixels more than its designed 8 + 776 and 84 + 504).
  EXPECT_EQ(ConsolePixel(1080, 815), page);
  // The menu and the quick buttons stay where they were: "网站常规设置" still at 232, 57.
  EXPECT_NE(ConsolePixel(232, 57), page);
  // "最小化" went with the corner: clicking its new place hides the console.
  e2e::Run("xdotool mousemove --window " + console_ + " " + std::to_string(752 + 1100 - 794) + " " +
           std::to_string(608 + 860 - 625) + " click 1");
  EXPECT_TRUE(WindowGone(kConsoleTitle, 5000))
      << "the button row did not follow the window (designed " << designed << ")";
  client_.reset();
  server_.reset();
  ASSERT_NO_FATAL_FAILURE(OpenConsole());
  EXPECT_EQ(ConsoleSize(), "1100x860") << "the console did not reopen at the size it was left at";
  EXPECT_EQ(ConsolePixel(1080, 815), page);
}

TEST_F(Desktop, TheTrayItemsActivationHidesAndShowsTheConsole) {
  Watcher watcher(panel_);
  ASSERT_NO_FATAL_FAILURE(OpenConsole());
  ASSERT_EQ(watcher.items.size(), 1u) << "the console's icon did not register";
  ASSERT_TRUE(watcher.Activate(watcher.items.front()));
  EXPECT_TRUE(WindowGone(kConsoleTitle, 5000)) << "an activation hides the shown console";
  ASSERT_TRUE(watcher.Activate(watcher.items.front()));
  EXPECT_FALSE(WaitForWindow(kConsoleTitle, 5000).empty()) << "a second brings it back";
  // "最小化" hides it, and the icon brings it back.
  e2e::Run("xdotool mousemove --window " + console_ + " 752 608 click 1");
  EXPECT_TRUE(WindowGone(kConsoleTitle, 5000));
  ASSERT_TRUE(watcher.Activate(watcher.items.front()));
  EXPECT_FALSE(WaitForWindow(kConsoleTitle, 5000).empty());
}

// A right click on the icon opens its menu: "显示主界面" brings the hidden
// console back, "退出" ends the program as closing the console does.
TEST_F(Desktop, TheTrayMenuShowsTheConsoleAndQuits) {
  Watcher watcher(panel_);
  ASSERT_NO_FATAL_FAILURE(OpenConsole());
  ASSERT_EQ(watcher.items.size(), 1u) << "the console's icon did not register";
  e2e::Run("xdotool mousemove --window " + console_ + " 752 608 click 1");  // "最小化"
  ASSERT_TRUE(WindowGone(kConsoleTitle, 5000));
  e2e::Run("xdotool mousemove 300 300");
  ASSERT_TRUE(watcher.Activate(watcher.items.front(), "ContextMenu"));
  Pump(1000);
  fs::create_directories(JLZ_SHOTS);
  e2e::Run("import -window root -crop 300x200+280+280 " + std::string(JLZ_SHOTS) + "/e2e_tray_menu.png");
  EXPECT_TRUE(WindowGone(kConsoleTitle, 100)) << "a right click toggled the console";
  e2e::Run("xdotool key Down key Return");  // "显示主界面"
  EXPECT_FALSE(WaitForWindow(kConsoleTitle, 5000).empty()) << "the menu's first item did not show the console";
  ASSERT_TRUE(watcher.Activate(watcher.items.front(), "ContextMenu"));
  Pump(1000);
  e2e::Run("xdotool key Down key Down key Return");  // "退出"
  const auto code = client_->WaitForExit(10000);
  ASSERT_TRUE(code.has_value()) << "the menu's second item did not end the program";
  EXPECT_EQ(*code, 0);
}

// The command line, read the GLib way: what each option prints on standard
// output and how the program ends, with no window on the screen.
TEST_F(Desktop, HelpAndVersionAnswerAndEndWithoutAWindow) {
  struct Case {
    std::string option;
    int code;
    std::string printed;  // what its output holds; empty for nothing
  };
  const Case cases[] = {
      {"--version", 0, "jilanzhou 1.0"},
      {"-v", 0, "jilanzhou 1.0"},
      {"--help", 0, "--version"},
      {"--no-such-option", 2, ""},  // its complaint goes to standard error
  };
  for (const Case& c : cases) {
    Process client({JLZ_CLIENT, c.option}, {{"XDG_DATA_HOME", (home_ / "data").string()},
                                            {"DBUS_SESSION_BUS_ADDRESS", g_test_dbus_get_bus_address(bus_)}});
    std::string output;
    for (int lines = 0; lines < 50; ++lines) {
      const auto line = client.ReadLine(5000);
      if (!line) break;
      output += *line + "\n";
    }
    const auto code = client.WaitForExit(5000);
    ASSERT_TRUE(code.has_value()) << c.option << ": the program did not end";
    EXPECT_EQ(*code, c.code) << c.option;
    if (c.printed.empty()) {
      EXPECT_EQ(output, "") << c.option;
    } else {
      EXPECT_NE(output.find(c.printed), std::string::npos) << c.option << " printed: " << output;
    }
    EXPECT_TRUE(WindowGone(kLoginTitle, 0)) << c.option << " opened the login window";
  }
}

// One instance per session: a second start ends at once and leaves one
// login window; with the console hidden to its icon, a start brings it back.
TEST_F(Desktop, ASecondStartPresentsTheRunningProgramsWindow) {
  Watcher watcher(panel_);
  const std::map<std::string, std::string> environment{{"XDG_DATA_HOME", (home_ / "data").string()},
                                                       {"XDG_CONFIG_HOME", (home_ / "config").string()},
                                                       {"TMPDIR", (home_ / "tmp").string()},
                                                       {"DBUS_SESSION_BUS_ADDRESS", g_test_dbus_get_bus_address(bus_)}};
  auto count_windows = [](const std::string& title) {
    return e2e::Run("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null | wc -l");
  };
  ASSERT_NO_FATAL_FAILURE(OpenConsole());
  e2e::Run("xdotool mousemove --window " + console_ + " 752 608 click 1");  // "最小化"
  ASSERT_TRUE(WindowGone(kConsoleTitle, 5000));
  Process second({JLZ_CLIENT}, environment);
  const auto code = second.WaitForExit(15000);
  ASSERT_TRUE(code.has_value()) << "the second start did not end";
  EXPECT_EQ(*code, 0);
  EXPECT_FALSE(WaitForWindow(kConsoleTitle, 5000).empty()) << "the second start did not bring the console back";
  EXPECT_EQ(count_windows(kConsoleTitle), "1");
  EXPECT_EQ(count_windows(kLoginTitle), "0") << "a second login window opened";
  EXPECT_FALSE(client_->WaitForExit(0).has_value()) << "the first program ended";
}

// A process of the user's own holding the program's name on the bus, with
// the object a running instance has: it answers a start's request at once,
// or never.
class NameHolder {
 public:
  NameHolder(GDBusConnection* bus, bool answers) : bus_(bus), answers_(answers) {
    static const char kXml[] =
        "<node><interface name='org.freedesktop.Application'><method name='Activate'>"
        "<arg type='a{sv}' name='platform_data' direction='in'/></method></interface></node>";
    node_ = g_dbus_node_info_new_for_xml(kXml, nullptr);
    static const GDBusInterfaceVTable vtable{
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
            GDBusMethodInvocation* invocation, gpointer self) {
          auto* holder = static_cast<NameHolder*>(self);
          ++holder->asked;
          if (holder->answers_) {
            g_dbus_method_invocation_return_value(invocation, nullptr);
          } else {
            holder->unanswered_.push_back(invocation);  // answered when the test ends
          }
        },
        nullptr,
        nullptr,
        {}};
    object_ = g_dbus_connection_register_object(bus_, "/test/jl/jilanzhou", node_->interfaces[0], &vtable, this,
                                                nullptr, nullptr);
    name_ = g_bus_own_name_on_connection(bus_, "test.jl.jilanzhou", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                                         nullptr, nullptr);
    Pump(500);
  }
  ~NameHolder() {
    for (GDBusMethodInvocation* invocation : unanswered_) g_dbus_method_invocation_return_value(invocation, nullptr);
    g_bus_unown_name(name_);
    g_dbus_connection_unregister_object(bus_, object_);
    g_dbus_node_info_unref(node_);
  }
  int asked = 0;

 private:
  GDBusConnection* bus_;
  bool answers_;
  GDBusNodeInfo* node_ = nullptr;
  guint object_ = 0;
  guint name_ = 0;
  std::vector<GDBusMethodInvocation*> unanswered_;
};

// A start asks whoever holds the program's name with a short, bounded call
// and says in its log what came of it: an instance that answers was asked
// to present itself and the start ends; one that never answers (hung, or
// another program) costs the start about two seconds, and the start goes
// on with a login window of its own.
TEST_F(Desktop, AStartAsksWhoeverHoldsTheNameWithABoundedCall) {
  struct Case {
    bool answers;
    const char* logged;  // part of the start's log
  };
  const Case cases[] = {{true, "asked to present its windows"}, {false, "did not answer"}};
  for (const Case& c : cases) {
    NameHolder holder(panel_, c.answers);
    const gint64 start = g_get_monotonic_time();
    Process client({"/bin/sh", "-c", "exec \"$0\" 2>&1", JLZ_CLIENT},
                   {{"XDG_DATA_HOME", (home_ / "data").string()},
                    {"XDG_CONFIG_HOME", (home_ / "config").string()},
                    {"TMPDIR", (home_ / "tmp").string()},
                    {"DBUS_SESSION_BUS_ADDRESS", g_test_dbus_get_bus_address(bus_)}});
    std::optional<int> code;
    std::string window;
    for (int waited = 0; waited < 15000 && !code && window.empty(); waited += 200) {
      Pump(100);
      code = client.WaitForExit(0);
      window =
          e2e::Run("xdotool search --onlyvisible --name '" + std::string(kLoginTitle) + "' 2>/dev/null | head -n 1");
    }
    const double seconds = (g_get_monotonic_time() - start) / 1e6;
    EXPECT_EQ(holder.asked, 1) << c.logged;
    if (c.answers) {
      EXPECT_EQ(code, std::optional<int>(0)) << "the start did not end after the running instance answered";
      EXPECT_TRUE(window.empty());
    } else {
      EXPECT_FALSE(window.empty()) << "no login window after " << seconds << " s";
      EXPECT_LT(seconds, 10.0) << "the start waited on the silent holder";
      client.Terminate();
    }
    std::string said;
    for (int lines = 0; lines < 50; ++lines) {
      const auto line = client.ReadLine(200);
      if (!line) break;
      said += *line + "\n";
    }
    EXPECT_NE(said.find(c.logged), std::string::npos) << said;
    if (!c.answers) {
      RecordProperty("fault", "a process of the user's own holds the program's bus name and never answers");
      RecordProperty("bound", "the start asks for at most 2 s, logs it, and opens its own login window");
      RecordProperty("measured", "login window after " + std::to_string(static_cast<int>(seconds * 1000)) +
                                     " ms; the silence logged");
    }
  }
}

// On a desktop where nothing opens web addresses, "官方首页" says so in a
// message box instead of doing nothing.
TEST_F(Desktop, AnAddressNoProgramOpensIsReportedInAMessageBox) {
  // A desktop whose data folders know no application at all; GLib's
  // schemas and the MIME database stay reachable.
  const fs::path share = home_ / "share";
  fs::create_directories(share);
  for (const char* keep : {"glib-2.0", "mime", "icons"})
    fs::create_directory_symlink(fs::path("/usr/share") / keep, share / keep);
  fs::create_directories(home_ / "etc");
  const fs::path messages = home_ / "messages";
  ASSERT_NO_FATAL_FAILURE(OpenConsole({{"XDG_DATA_DIRS", share.string()},
                                       {"XDG_CONFIG_DIRS", (home_ / "etc").string()},
                                       {"PATH", (home_ / "bin").string() + ":/usr/bin:/bin"},
                                       {"LD_PRELOAD", JLZ_MESSAGE_SPY},
                                       {"JLZ_E2E_MESSAGES", messages.string()}}));
  // "帮助" is the last group: F10 opens the bar, Left goes round to it, and
  // its third item is "官方首页".
  Keys(console_, {"key F10", "key Left", "key Down", "key Down", "key Down", "key Return"});
  const std::string box = WaitForWindow(kMessageTitle, 10000);
  fs::create_directories(JLZ_SHOTS);
  e2e::Run("import -window root " + std::string(JLZ_SHOTS) + "/e2e_no_browser.png");
  ASSERT_FALSE(box.empty()) << "no message box for an address that nothing opened";
  std::ifstream in(messages);
  const std::string said(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(said.find("无法打开网址：http://www.example.com/"), std::string::npos) << said;
  Keys(box, {"key Return"});
  EXPECT_TRUE(WindowGone(kMessageTitle, 5000));
  EXPECT_FALSE(WaitForWindow(kConsoleTitle, 1000).empty());
}

// On a display scaled by 2 the back office's pages scale with the windows:
// the first page's table header (background #369) covers four times the
// screen pixels it covers at 1.
TEST_F(Desktop, TheBackOfficePagesScaleWithTheDisplay) {
  double header_pixels[2] = {0, 0};
  for (int scale : {1, 2}) {
    ASSERT_NO_FATAL_FAILURE(OpenConsole({{"GDK_SCALE", std::to_string(scale)}}));
    fs::create_directories(JLZ_SHOTS);
    const std::string shot = std::string(JLZ_SHOTS) + "/e2e_console_scale" + std::to_string(scale) + ".png";
    e2e::Run("import -window root " + shot);
    const std::string counted = e2e::Run("convert " + shot +
                                         " -fill black +opaque '#336699' -fill white -opaque '#336699'"
                                         " -format '%[fx:mean*w*h]' info:");
    header_pixels[scale - 1] = std::stod(counted.empty() ? "0" : counted);
    client_.reset();
    server_.reset();
  }
  ASSERT_GT(header_pixels[0], 1000) << "no table header on the first page";
  const double ratio = header_pixels[1] / header_pixels[0];
  EXPECT_GT(ratio, 3.5) << header_pixels[0] << " pixels at 1, " << header_pixels[1] << " at 2";
  EXPECT_LT(ratio, 4.5) << header_pixels[0] << " pixels at 1, " << header_pixels[1] << " at 2";
}

TEST_F(Desktop, WithNoTrayAtAllMinimiseLeavesTheConsoleReachable) {
  // No watcher on the bus, and Xvfb has no notification area.
  ASSERT_NO_FATAL_FAILURE(OpenConsole());
  e2e::Run("xdotool mousemove --window " + console_ + " 752 608 click 1");
  Pump(1500);
  EXPECT_FALSE(WaitForWindow(kConsoleTitle, 1000).empty()) << "the console went where no one can reach it";
}

}  // namespace
}  // namespace jlz::e2e
