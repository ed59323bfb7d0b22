// The real client under Xvfb against the back-office simulator: a user types
// into the login window with the keyboard, and the windows and messages that
// come up tell what the client decided.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "e2e_support.h"
#include "platform/gtk/environment.h"

namespace jlz::e2e {
namespace {

namespace fs = std::filesystem;

// The first file of an OpenGL driver (Mesa's DRI modules, LLVM) that the
// process has mapped; empty when none.
std::string MappedOpenGLDriver(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    if (line.find("/dri/") != std::string::npos || line.find("libLLVM") != std::string::npos) {
      return line.substr(line.find('/'));
    }
  }
  return {};
}

class Client : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartServer());
    StartClient();
  }
  // The simulator, with the test's captchas and flags.
  void StartServer() {
    std::vector<std::string> command{JLZ_BACKOFFICE, "--port", std::to_string(kOfficePort), "--captcha", Captchas()};
    for (const std::string& flag : ServerFlags()) command.push_back(flag);
    server_ = std::make_unique<Process>(command);
    const auto banner = server_->ReadLine(5000);
    ASSERT_TRUE(banner && banner->find("127.0.0.1:" + std::to_string(kOfficePort)) != std::string::npos)
        << "the simulator did not start";
  }
  void TearDown() override {
    ClientTest::TearDown();
    server_.reset();
  }
  // The simulator's misbehaviour, if any.
  virtual std::vector<std::string> ServerFlags() { return {}; }
  // The captchas the simulator draws, in turn.
  virtual std::string Captchas() { return "1234"; }

  std::unique_ptr<Process> server_;
};

TEST_F(Client, EscapeClosesTheLoginWindowAndEndsTheProgram) {
  TypeInto(login_, {"key Escape"});
  EXPECT_EQ(client_->WaitForExit(10000), 0);
  EXPECT_TRUE(fs::exists(home_ / "data" / "jilanzhou" / "system" / "SkinH_EL.dll"));  // installed at start-up
}

TEST_F(Client, TheRightCaptchaLogsInAndOpensTheConsole) {
  LogIn("1234");
  EXPECT_EQ(NextMessage(15000), "登陆成功！");
  Screenshot("e2e_login_message");
  DismissMessage();
  const std::string console = WaitForWindow(kConsoleTitle, 10000);
  ASSERT_FALSE(console.empty()) << "the console did not open: the login was not recognised";
  EXPECT_TRUE(WindowGone(kLoginTitle, 5000)) << "the login window stayed visible";
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));  // the console shows its first page after 3 s
  Screenshot("e2e_console");
  // Nothing in the client draws with OpenGL: its windows are drawn with
  // cairo and its browsers without acceleration. Where OpenGL would be the
  // software renderer (no graphics device), its driver and compiler, some
  // 20 MB, must not have been loaded along the way.
  if (gtk::HasGraphicsDevice()) {
    std::cout << "[ NOTE ] a graphics device is present: the OpenGL driver is not looked for\n";
  } else {
    EXPECT_EQ(MappedOpenGLDriver(client_->pid()), "");
  }
}

// How the environment names the display, as `env` arguments, and the case's name.
struct DisplayEnvironment {
  const char* env_argument;
  const char* name;
};

// The display chosen on the command line, with none in the environment or
// another one there: the engine's web processes, which read only the
// environment, draw on the display the client's windows are on. (Before,
// they could open no display, or the wrong one, and the client ended at its
// first login.)
class DisplayOnTheCommandLine : public Client, public ::testing::WithParamInterface<DisplayEnvironment> {
 protected:
  std::vector<std::string> ClientCommand() const override {
    return {"/usr/bin/env", GetParam().env_argument, JLZ_CLIENT, std::string("--display=") + getenv("DISPLAY")};
  }
};

TEST_P(DisplayOnTheCommandLine, TheLoginAndTheConsolesPagesWork) {
  LogIn("1234");
  EXPECT_EQ(NextMessage(15000), "登陆成功！");
  DismissMessage();
  ASSERT_FALSE(WaitForWindow(kConsoleTitle, 10000).empty()) << "the console did not open";
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));  // its first page, in a shown browser
  EXPECT_EQ(client_->WaitForExit(0), std::nullopt) << "the client ended";
}

INSTANTIATE_TEST_SUITE_P(Environment, DisplayOnTheCommandLine,
                         ::testing::Values(DisplayEnvironment{"--unset=DISPLAY", "NoDisplayVariable"},
                                           DisplayEnvironment{"DISPLAY=:4095", "ADisplayNoServerHolds"}),
                         [](const ::testing::TestParamInfo<DisplayEnvironment>& info) { return info.param.name; });

// A server whose every captcha differs from the one before: the
// registration window's own captcha replaces the one the login window
// shows, in the one server session the two windows share.
class CaptchaPerFetch : public Client {
 protected:
  std::string Captchas() override { return "1111,2222,3333"; }
};

TEST_F(CaptchaPerFetch, ALoginAfterTheRegistrationWindowClosedIsAccepted) {
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));  // the login window's captcha: 1111
  ClickAt(login_, 132, 129);                                     // "注册"
  const std::string form = WaitForOtherWindow(10000);
  ASSERT_FALSE(form.empty()) << "the registration window did not open";
  std::this_thread::sleep_for(std::chrono::milliseconds(5000));  // its page and its captcha: 2222
  TypeInto(form, {"key Escape"});
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // the login window's fresh captcha: 3333
  ASSERT_TRUE(WaitForOtherWindow(0).empty()) << "the registration window stayed open";
  ClickAt(login_, 104, 21);  // the account box
  LogInAs("jlzdemo", "123456", "3333");
  EXPECT_EQ(NextMessage(15000), "登陆成功！");
  DismissMessage();
  EXPECT_FALSE(WaitForWindow(kConsoleTitle, 10000).empty()) << "the console did not open";
}

// A server that takes 3 s to answer the registration: the client waits for
// the answer before it judges, and the account it reports can log in.
class SlowRegistration : public Client {
 protected:
  std::vector<std::string> ServerFlags() override { return {"--slow", "3000", "--only", "Admin_ZhuCe.asp"}; }
};

TEST_F(SlowRegistration, IsReportedOnceTheServerHasAnsweredAndTheAccountLogsIn) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ClickAt(login_, 132, 129);  // "注册"
  const std::string form = WaitForOtherWindow(10000);
  ASSERT_FALSE(form.empty()) << "the registration window did not open";
  std::this_thread::sleep_for(std::chrono::milliseconds(5000));  // its page (slow too) and its captcha
  const struct {
    int x, y;
    const char* text;
  } boxes[] = {{116, 47, "newuser1"}, {116, 78, "secret1"}, {116, 108, "12345"}, {95, 137, "1234"}};
  for (const auto& box : boxes) {
    ClickAt(form, box.x, box.y);
    e2e::Run(std::string("xdotool type --delay 20 ") + box.text);
  }
  ClickAt(form, 86, 172);  // "注册"
  const double clicked = Seconds();
  EXPECT_EQ(NextMessage(40000), "注册成功！你的帐号是：newuser1你的密码是：secret1");
  Figure("registration answered after 3 s", "judged once the answer is in (at most 30 s)",
         "\"注册成功！…\" after " + Fixed(Seconds() - clicked) + " s; the account logs in");
  DismissMessage();
  std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // the login window's fresh captcha
  ClickAt(login_, 104, 21);                                      // the account box
  LogInAs("newuser1", "secret1", "1234");
  EXPECT_EQ(NextMessage(15000), "登陆成功！");
}

// The simulator misbehaving on purpose: the client gives the outcome the
// user can act on, within its bound, and never crashes or hangs.
struct Misbehaviour {
  const char* fault;
  std::vector<std::string> flags;
  const char* message;   // how the message the login ends with begins
  double bound_seconds;  // from the login key to the message
  const char* bound;
};

class MisbehavingServer : public Client, public ::testing::WithParamInterface<Misbehaviour> {
 protected:
  std::vector<std::string> ServerFlags() override { return GetParam().flags; }
};

TEST_P(MisbehavingServer, TheLoginEndsWithItsOutcomeWithinItsBound) {
  const Misbehaviour& m = GetParam();
  LogIn("1234");
  const double pressed = Seconds();
  const std::string message = NextMessage(30000);
  const double waited = Seconds() - pressed;
  EXPECT_EQ(message.substr(0, std::string_view(m.message).size()), m.message) << message;  // a cause may follow
  EXPECT_LT(waited, m.bound_seconds);
  EXPECT_FALSE(client_->WaitForExit(0).has_value()) << "the client ended";
  Figure(m.fault, m.bound, "\"" + message + "\" after " + Fixed(waited) + " s");
}

INSTANTIATE_TEST_SUITE_P(Faults, MisbehavingServer,
                         ::testing::Values(Misbehaviour{"captcha not a picture (an HTML page)",
                                                        {"--captcha-garbage"},
                                                        "登陆成功！",
                                                        8.0,
                                                        "panel stays empty; the login goes on"},
                                           Misbehaviour{"captcha answer closing half-way",
                                                        {"--truncate", "--only", "VerifyCode"},
                                                        "登陆成功！",
                                                        8.0,
                                                        "what arrived is refused as a picture; the login goes on"},
                                           Misbehaviour{"captcha server slow (3 s)",
                                                        {"--slow", "3000", "--only", "VerifyCode"},
                                                        "登陆成功！",
                                                        12.0,
                                                        "read within 10 s; the login waits for it"},
                                           Misbehaviour{"pages in a broken encoding (invalid GBK)",
                                                        {"--broken-encoding", "invalid"},
                                                        "登陆失败",
                                                        8.0,
                                                        "\"登陆失败\" 5 s after the login; no crash"},
                                           Misbehaviour{"server silent on the login post",
                                                        {"--hang", "--only", "Admin_ChkLogin.asp"},
                                                        "登陆失败 服务器没有及时应答",
                                                        8.0,
                                                        "\"登陆失败\" 5 s after the login"}));

// Each failure says why under "登陆失败" (the spy writes the box's lines as
// one): the server's own reason, or that the server could not be reached.
struct FailedLogin {
  const char* name;
  const char* password;
  const char* captcha;
  bool stop_server;
  const char* message;
};

class FailedLogins : public Client, public ::testing::WithParamInterface<FailedLogin> {};

TEST_P(FailedLogins, SayWhyAndTheWindowStays) {
  const FailedLogin& f = GetParam();
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));  // the captcha
  if (f.stop_server) server_.reset();
  LogInAs("jlzdemo", f.password, f.captcha);
  EXPECT_EQ(NextMessage(15000), f.message);
  DismissMessage();
  EXPECT_FALSE(WaitForWindow(kLoginTitle, 2000).empty());
  EXPECT_TRUE(WaitForWindow(kConsoleTitle, 2000).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailedLogins,
    ::testing::Values(FailedLogin{"WrongCaptcha", "123456", "0000", false, "登陆失败 验证码错误，请返回重新输入！"},
                      FailedLogin{"WrongPassword", "654321", "1234", false, "登陆失败 帐号或密码错误！"},
                      FailedLogin{"StoppedServer", "123456", "1234", true, "登陆失败 无法连接服务器：连接被拒绝"}),
    [](const ::testing::TestParamInfo<FailedLogin>& info) { return info.param.name; });

// A click on the captcha picture fetches another in the same server
// session: the login takes the new captcha, not the one shown before.
TEST_F(CaptchaPerFetch, AClickOnThePictureFetchesANewCaptcha) {
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));  // the window's first captcha: 1111
  ClickAt(login_, 132, 93);                                      // the picture
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the next: 2222
  ClickAt(login_, 104, 21);                                      // the account box
  LogInAs("jlzdemo", "123456", "2222");
  EXPECT_EQ(NextMessage(15000), "登陆成功！");
}

// The console's browser at work: the quick button "网站常规设置" opens the
// site settings, the user types a new site name in Chinese and presses
// Enter, and the server holds the name from then on.
// The quick button "网站常规设置" sits at (192, 24) and is 80 x 24, below the menu bar.
void OpenSiteSettings(const std::string& console) {
  e2e::Run("xdotool mousemove --window " + console + " 232 57 click 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
}

// On the site settings page: a new site name typed into its first field
// and sent with Enter. The page's heading is at the top of the browser,
// which starts at y 64.
void SaveSiteName(const std::string& console, const std::string& name) {
  e2e::Run("xdotool mousemove --window " + console + " 600 95 click 1");
  for (const std::string& step :
       std::vector<std::string>{"key Tab", "key ctrl+a", "type --delay 30 " + name, "key Return"}) {
    e2e::Run("xdotool " + step);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
}

// The site settings page as the server gives it now, read in a session of the test's own.
std::string SettingsOnTheServer(const std::filesystem::path& home) {
  const std::string jar = (home / "cookies").string();
  const std::string curl = "curl -s -m 10 -c " + jar + " -b " + jar + " ";
  const std::string base = "http://127.0.0.1:" + std::to_string(kOfficePort) + "/User_User/";
  e2e::Run(curl + "-o /dev/null " + base + "Admin_VerifyCode.asp");
  e2e::Run(curl + "-o /dev/null -d UserName=jlzdemo -d PassWord=123456 -d VerifyCode=1234 " + base +
           "Admin_ChkLogin.asp");
  return e2e::Run(curl + base + "Admin_wangzhanjibenshezhi.asp | iconv -f GBK -t UTF-8");
}

bool HoldsSiteName(const std::string& settings, const std::string& name) {
  return settings.find("name=\"WangZhanMingCheng\" size=\"40\" maxlength=\"50\" value=\"" + name + "\"") !=
         std::string::npos;
}

TEST_F(Client, TheConsolesBrowserSavesASettingThatTheServerShowsAgain) {
  LogIn("1234");
  ASSERT_EQ(NextMessage(15000), "登陆成功！");
  DismissMessage();
  const std::string console = WaitForWindow(kConsoleTitle, 10000);
  ASSERT_FALSE(console.empty()) << "the console did not open";
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));  // the first page comes after 3 s
  OpenSiteSettings(console);
  SaveSiteName(console, "蓝舟花店");
  Screenshot("e2e_site_settings");
  const std::string settings = SettingsOnTheServer(home_);
  EXPECT_TRUE(HoldsSiteName(settings, "蓝舟花店")) << settings.substr(0, 2000);
}

// Sessions that lapse after a minute without a request. When the server
// has forgotten the login, the console says so, the login window comes
// back, and after the login the console is on the page it was on: a name
// saved there reaches the server.
class LapsingSession : public Client {
 protected:
  std::vector<std::string> ServerFlags() override { return {"--session-minutes", "1"}; }

  // Logged in, with the console on the site settings page.
  std::string ConsoleOnSettings() {
    LogIn("1234");
    EXPECT_EQ(NextMessage(15000), "登陆成功！");
    DismissMessage();
    const std::string console = WaitForWindow(kConsoleTitle, 10000);
    if (console.empty()) return console;
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));  // the first page comes after 3 s
    OpenSiteSettings(console);
    return console;
  }

  // The settings asked for again, with the session gone: the lapse is told,
  // and the login leads back to the page.
  void LapseAndComeBack(const std::string& console, const std::string& shot) {
    OpenSiteSettings(console);
    ASSERT_EQ(NextMessage(10000), "登陆已超时，请重新登陆");
    Screenshot(shot);
    DismissMessage();
    // The console steps aside (on this display, without a tray to bring it
    // back, it is minimised and stays mapped; the in-memory host's test
    // sees it hidden).
    ASSERT_FALSE(WaitForWindow(kLoginTitle, 5000).empty()) << "the login window did not come back";
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));  // a fresh captcha, 1 s after the message
    ClickAt(login_, 73, 93);                                       // the captcha box, emptied
    TypeInto(login_, {"type --delay 20 1234", "key Return"});
    ASSERT_EQ(NextMessage(15000), "登陆成功！");
    DismissMessage();
    const std::string back = WaitForWindow(kConsoleTitle, 10000);
    ASSERT_FALSE(back.empty()) << "the console did not come back";
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    SaveSiteName(back, "Back-after-login");  // ASCII: typed the same under any load
    const std::string settings = SettingsOnTheServer(home_);
    EXPECT_TRUE(HoldsSiteName(settings, "Back-after-login"))
        << "not back on the settings page: " << settings.substr(0, 2000);
  }
};

TEST_F(LapsingSession, AfterAMinuteWithoutARequest) {
  const std::string console = ConsoleOnSettings();
  ASSERT_FALSE(console.empty()) << "the console did not open";
  std::this_thread::sleep_for(std::chrono::seconds(65));
  LapseAndComeBack(console, "e2e_session_lapsed");
}

TEST_F(LapsingSession, AfterTheServerRestarted) {
  const std::string console = ConsoleOnSettings();
  ASSERT_FALSE(console.empty()) << "the console did not open";
  server_.reset();
  ASSERT_NO_FATAL_FAILURE(StartServer());
  LapseAndComeBack(console, "e2e_session_restarted");
}

}  // namespace
}  // namespace jlz::e2e
