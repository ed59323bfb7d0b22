// A lapsed back-office session on the in-memory host: the console sees the
// login page in its browser, steps aside for the login window, and comes
// back to the same page after the next login.

#include "console/console_window.h"
#include "console/session.h"
#include "flow_fixture.h"

namespace jlz::account {
namespace {

constexpr char kSettingsPath[] = "/User_User/Admin_wangzhanjibenshezhi.asp";

class Lapse : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    Serve("/User_User/Admin_Index_Top.asp?FengGe=5", testing::MakePage(pool, "top", "后台导航", 0, false));
    Serve("/User_User/Admin_Index_Main.asp", testing::MakePage(pool, "main", "管理首页", 0, false));
    settings = testing::MakePage(pool, "settings", "网站常规设置", 2, true);
    lapsed = testing::MakePage(pool, "lapsed", "霁蓝舟建站--用户登陆", 3, true);
    lapsed.body->Set("outerText", browser::Variant("用户登陆\r\n您还没有登陆或登陆已超时，请重新登陆！\r\n帐　号："));
    Serve(kSettingsPath, settings);
  }
  sim::SimWindow* Console() { return host.FindWindow("ConsoleWindow"); }
  void LogIn() {
    host.Type(Login(), "accountBox", "user");
    host.Type(Login(), "passwordBox", "pw");
    host.Type(Login(), "captchaBox", "1234");
    host.Click(Login(), "loginButton");
    host.AdvanceBy(5000);
  }
  // Logged in, the console's first page shown and its session seen alive,
  // then the settings page asked for while the server has forgotten the login.
  void LogInAndLapse() {
    LogIn();
    ASSERT_NE(Console(), nullptr);
    host.AdvanceBy(3000 + console::kSessionCheckMs);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"登陆成功！"}) << "a live session was taken for a lapsed one";
    Serve(kSettingsPath, lapsed);
    host.Click(*Console(), "quick3");  // "网站常规设置"
    host.AdvanceBy(console::kSessionCheckMs);
  }

  testing::ScriptedPage settings;
  testing::ScriptedPage lapsed;
};

TEST_F(Lapse, LeadsToTheLoginWindowAndBackToTheSamePage) {
  host.Then([&] {
    LogInAndLapse();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"登陆成功！", console::kSessionLapsedText}));
    EXPECT_FALSE(Console()->visible);
    EXPECT_TRUE(Login().visible);
    EXPECT_EQ(Login()["captchaBox"].text, "");  // the old captcha belongs to the forgotten session
    EXPECT_TRUE(Login()["loginButton"].enabled);
    EXPECT_EQ(Login()["loginButton"].text, "登陆");
    EXPECT_EQ(Login()["loginBrowser"].url, Address(kLoginPagePath));  // a new server session
    const int captchas = CaptchaRequests();
    host.AdvanceBy(999);
    EXPECT_EQ(CaptchaRequests(), captchas);
    host.AdvanceBy(1);
    EXPECT_EQ(CaptchaRequests(), captchas + 1);
    host.AdvanceBy(10000);
    EXPECT_EQ(BoxTexts().size(), 2u) << "the lapse was told more than once";

    Serve(kSettingsPath, settings);  // the server knows the user again
    LogIn();
    EXPECT_EQ(BoxTexts().back(), "登陆成功！");
    EXPECT_FALSE(Login().visible);
    ASSERT_EQ(host.LiveWindows().size(), 2u) << "a second console was opened";
    EXPECT_TRUE(Console()->visible);
    EXPECT_EQ((*Console())["browser"].url, Address(kSettingsPath));
    host.AdvanceBy(10 * console::kSessionCheckMs);
    EXPECT_EQ(BoxTexts().size(), 3u);
    host.CloseBox(*Console());  // ends the program, the login window too
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(host.LiveWindows().empty());
}

// Closing the login window instead ends the program: the hidden console goes too.
TEST_F(Lapse, ClosingTheLoginWindowThenEndsTheProgram) {
  host.Then([&] {
    LogInAndLapse();
    ASSERT_TRUE(Login().visible);
    host.PressEscape(Login());
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(host.LiveWindows().empty());
}

// A page that cannot be loaded, or one still loading, says nothing of the session.
TEST_F(Lapse, AFailedLoadIsNotALapse) {
  host.Then([&] {
    LogIn();
    host.AdvanceBy(3000 + console::kSessionCheckMs);
    host.FailNavigations(platform::kNavigateCannotConnect);
    host.Click(*Console(), "quick3");
    host.AdvanceBy(5 * console::kSessionCheckMs);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"登陆成功！"});
    EXPECT_TRUE(Console()->visible);
    host.CloseBox(*Console());
  });
  EXPECT_EQ(Run(), 0);
}

TEST(IsLoginPage, ByItsAddressOrItsNotice) {
  const std::string base = app::BackOfficeBaseAddress();
  const struct {
    std::string address;
    std::string text;
    bool login;
  } rows[] = {
      {base + "/User_User/Admin_Login.asp", "", true},
      {base + "/user_user/admin_login.ASP?from=1", "", true},
      {base + "/User_User/Admin_Index_Main.asp", "您还没有登陆或登陆已超时，请重新登陆！", true},
      {base + "/User_User/Admin_Index_Main.asp", "欢迎使用", false},
      {base + "/User_User/Admin_Login.asp.bak", "", false},
      {"", "", false},
  };
  for (const auto& row : rows) EXPECT_EQ(console::IsLoginPage(row.address, row.text), row.login) << row.address;
}

}  // namespace
}  // namespace jlz::account
