// The real client under Xvfb against the back-office simulator: a user types
// into the login window with the keyboard, and the windows that come up tell
// what the client decided.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "process.h"

namespace jlz::e2e {
namespace {

namespace fs = std::filesystem;

const char kLoginTitle[] = "霁蓝舟建站用户端";
const char kConsoleTitle[] = "霁蓝舟建站后台管理V1.0";
const char kMessageTitle[] = "信息：";

void Screenshot(const std::string& name) {
  fs::create_directories(JLZ_SHOTS);
  Run(std::string("import -window root ") + JLZ_SHOTS + "/" + name + ".png");
}

class Client : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display: run under xvfb-run";
    home_ = fs::temp_directory_path() / ("jlz-e2e-" + std::to_string(getpid()));
    fs::create_directories(home_ / "tmp");
    server_ =
        std::make_unique<Process>(std::vector<std::string>{JLZ_BACKOFFICE, "--port", "8700", "--captcha", "1234"});
    const auto banner = server_->ReadLine(5000);
    ASSERT_TRUE(banner && banner->find("127.0.0.1:8700") != std::string::npos)
        << "the simulator did not start on 127.0.0.1:8700 (is the port in use?)";
    // The client's folders inside this test's own.
    client_ = std::make_unique<Process>(std::vector<std::string>{JLZ_CLIENT},
                                        std::map<std::string, std::string>{{"XDG_DATA_HOME", (home_ / "data").string()},
                                                                           {"TMPDIR", (home_ / "tmp").string()}});
    login_ = WaitForWindow(kLoginTitle, 20000);
    ASSERT_FALSE(login_.empty()) << "the login window did not come up";
  }
  void TearDown() override {
    client_.reset();
    server_.reset();
    fs::remove_all(home_);
  }
  void LogIn(const std::string& captcha) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));  // the captcha comes 3 s after the window
    TypeInto(login_, {"type --delay 20 jlzdemo", "key Tab", "type --delay 20 123456", "key Tab",
                      "type --delay 20 " + captcha, "key Return"});
  }

  fs::path home_;
  std::unique_ptr<Process> server_;
  std::unique_ptr<Process> client_;
  std::string login_;
};

TEST_F(Client, EscapeClosesTheLoginWindowAndEndsTheProgram) {
  TypeInto(login_, {"key Escape"});
  EXPECT_EQ(client_->WaitForExit(10000), 0);
  EXPECT_TRUE(fs::exists(home_ / "data" / "jilanzhou" / "system" / "SkinH_EL.dll"));  // installed at start-up
}

TEST_F(Client, TheRightCaptchaLogsInAndOpensTheConsole) {
  LogIn("1234");
  const std::string box = WaitForWindow(kMessageTitle, 15000);
  ASSERT_FALSE(box.empty()) << "no message after the login";
  Screenshot("e2e_login_message");
  TypeInto(box, {"key Return"});
  const std::string console = WaitForWindow(kConsoleTitle, 10000);
  ASSERT_FALSE(console.empty()) << "the console did not open: the login was not recognised";
  EXPECT_TRUE(WindowGone(kLoginTitle, 5000)) << "the login window stayed visible";
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));  // the console shows its first page after 3 s
  Screenshot("e2e_console");
}

TEST_F(Client, AWrongCaptchaIsAFailedLoginAndTheWindowStays) {
  LogIn("0000");
  const std::string box = WaitForWindow(kMessageTitle, 15000);
  ASSERT_FALSE(box.empty()) << "no message after the login";
  TypeInto(box, {"key Return"});
  EXPECT_TRUE(WindowGone(kMessageTitle, 5000));
  EXPECT_FALSE(WaitForWindow(kLoginTitle, 2000).empty());
  EXPECT_TRUE(WaitForWindow(kConsoleTitle, 2000).empty());
}

// The console's browser at work: the quick button "网站常规设置" opens the
// site settings, the user types a new site name in Chinese and presses
// Enter, and the server holds the name from then on.
TEST_F(Client, TheConsolesBrowserSavesASettingThatTheServerShowsAgain) {
  LogIn("1234");
  const std::string box = WaitForWindow(kMessageTitle, 15000);
  ASSERT_FALSE(box.empty()) << "no message after the login";
  TypeInto(box, {"key Return"});
  const std::string console = WaitForWindow(kConsoleTitle, 10000);
  ASSERT_FALSE(console.empty()) << "the console did not open";
  std::this_thread::sleep_for(std::chrono::milliseconds(4000));  // the first page comes after 3 s
  // The quick button sits at (192, 24) and is 80 x 24 below the menu bar;
  // the page's heading is at the top of the browser, which starts at y 64.
  e2e::Run("xdotool mousemove --window " + console + " 232 57 click 1");
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  e2e::Run("xdotool mousemove --window " + console + " 600 95 click 1");
  // The site's name is the page's first field.
  for (const char* step : {"key Tab", "key ctrl+a", "type --delay 30 蓝舟花店", "key Return"}) {
    e2e::Run(std::string("xdotool ") + step);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  Screenshot("e2e_site_settings");

  // What the server holds now, read in a session of the test's own.
  const std::string jar = (home_ / "cookies").string();
  const std::string curl = "curl -s -m 10 -c " + jar + " -b " + jar + " ";
  const std::string base = "http://127.0.0.1:8700/User_User/";
  e2e::Run(curl + "-o /dev/null " + base + "Admin_VerifyCode.asp");
  e2e::Run(curl + "-o /dev/null -d UserName=jlzdemo -d PassWord=123456 -d VerifyCode=1234 " + base +
           "Admin_ChkLogin.asp");
  const std::string settings = e2e::Run(curl + base + "Admin_wangzhanjibenshezhi.asp | iconv -f GBK -t UTF-8");
  EXPECT_NE(settings.find("name=\"WangZhanMingCheng\" size=\"40\" maxlength=\"50\" value=\"蓝舟花店\""),
            std::string::npos)
      << settings.substr(0, 2000);
}

}  // namespace
}  // namespace jlz::e2e
