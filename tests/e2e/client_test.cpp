// The real client under Xvfb against the back-office simulator: a user types
// into the login window with the keyboard, and the windows and messages that
// come up tell what the client decided.

#include <chrono>
#include <filesystem>
#include <thread>

#include "e2e_support.h"

namespace jlz::e2e {
namespace {

namespace fs = std::filesystem;

class Client : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    server_ = std::make_unique<Process>(
        std::vector<std::string>{JLZ_BACKOFFICE, "--port", std::to_string(kOfficePort), "--captcha", "1234"});
    const auto banner = server_->ReadLine(5000);
    ASSERT_TRUE(banner && banner->find("127.0.0.1:" + std::to_string(kOfficePort)) != std::string::npos)
        << "the simulator did not start";
    StartClient();
  }
  void TearDown() override {
    ClientTest::TearDown();
    server_.reset();
  }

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
}

TEST_F(Client, AWrongCaptchaIsAFailedLoginAndTheWindowStays) {
  LogIn("0000");
  EXPECT_EQ(NextMessage(15000), "登陆失败");
  DismissMessage();
  EXPECT_FALSE(WaitForWindow(kLoginTitle, 2000).empty());
  EXPECT_TRUE(WaitForWindow(kConsoleTitle, 2000).empty());
}

}  // namespace
}  // namespace jlz::e2e
