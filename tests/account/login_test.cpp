// The login window and the login flow on the in-memory host.

#include "flow_fixture.h"

namespace jlz::account {
namespace {

// What the user reads and types in the open window. Where each control
// stands, the tab order and the boxes' limits as typed through the screen
// are the conformance table's rows for this window (window.login.*).
TEST_F(FlowTest, TheWindowShowsItsCaptionsAndEachBoxTakesWhatItAllows) {
  host.Then([&] {
    const std::pair<const char*, const char*> captions[] = {
        {"accountLabel", "帐号："}, {"passwordLabel", "密码："}, {"captchaLabel", "验证码："},
        {"loginButton", "登陆"},    {"registerButton", "注册"},
    };
    for (const auto& [control, caption] : captions) EXPECT_EQ(Login()[control].text, caption) << control;
    struct Typed {
      const char* box;
      std::string typed;
      std::string held;
    };
    const Typed rows[] = {
        {"accountBox", "一个很长的帐号名字abcdefghij", "一个很长的帐号名字abcdefghij"},  // no limit
        {"passwordBox", "1234567890abcdefgh", "1234567890abcde"},                        // 15 bytes
        {"captchaBox", "123456", "1234"},                                                // 4 bytes
        {"captchaBox", "验证码", "验证"},  // a character is two bytes, never split
    };
    for (const Typed& row : rows) {
      Login()[row.box].text.clear();
      host.Type(Login(), row.box, row.typed);
      EXPECT_EQ(Login()[row.box].text, row.held) << row.box;
    }
    EXPECT_NE(Login()["passwordBox"].design->edit.password_char, 0) << "the password shows as typed";
    // Enter from a box presses "登陆": here it reports the empty captcha box.
    Login()["captchaBox"].text.clear();
    host.PressEnter(Login());
    ASSERT_FALSE(host.MessageBoxes().empty());
    EXPECT_EQ(host.MessageBoxes().back().text, "请输入验证码！");
    EXPECT_EQ(Login()["loginBrowser"].navigations.front(), app::BackOfficeBaseAddress() + std::string(kLoginPagePath));
    // The browser works out of the user's sight, right of the window's edge.
    EXPECT_GE(Login()["loginBrowser"].design->place.left, Login().place.width);
    host.CloseBox(Login());
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(FlowTest, TheFirstCaptchaIsFetchedOnceThreeSecondsAfterTheWindowOpens) {
  host.Then([&] {
    EXPECT_TRUE(Login().visible);
    EXPECT_EQ(Login().place, (platform::Rect{(1024 - 177) / 2, (768 - 174) / 2, 177, 174}));
    host.AdvanceBy(2999);
    EXPECT_EQ(CaptchaRequests(), 0);
    host.AdvanceBy(1);
    EXPECT_EQ(CaptchaRequests(), 1);
    EXPECT_EQ(Login()["captchaPanel"].picture, captcha);
    EXPECT_EQ(Login()["captchaTimer"].timer_period, 0);
    host.AdvanceBy(60000);
    EXPECT_EQ(CaptchaRequests(), 1);
    host.PressEscape(Login());  // Esc closes the window and ends the program
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(app.HasPage());
}

TEST_F(FlowTest, AnEmptyBoxIsReportedFirstAndNothingElseHappens) {
  struct Case {
    const char* account;
    const char* password;
    const char* captcha;
    const char* message;
  };
  const Case cases[] = {{"", "pw", "1234", "请输入帐号！"},
                        {"", "", "", "请输入帐号！"},
                        {"user", "", "1234", "请输入密码！"},
                        {"user", "", "", "请输入密码！"},
                        {"user", "pw", "", "请输入验证码！"}};
  host.Then([&] {
    for (const Case& c : cases) {
      host.Type(Login(), "accountBox", c.account);
      host.Type(Login(), "passwordBox", c.password);
      host.Type(Login(), "captchaBox", c.captcha);
      const size_t boxes = host.MessageBoxes().size();
      host.Click(Login(), "loginButton");
      ASSERT_EQ(host.MessageBoxes().size(), boxes + 1);
      EXPECT_EQ(host.MessageBoxes().back().text, c.message);
      EXPECT_EQ(host.MessageBoxes().back().title, "信息：");
      for (const char* box : {"accountBox", "passwordBox", "captchaBox"}) Login()[box].text.clear();
    }
    EXPECT_TRUE(host.SentMessages().empty());  // no attach
    EXPECT_TRUE(pool.Log().Calls().empty());
    EXPECT_EQ(Login()["resultTimer"].timer_period, 0);
    EXPECT_TRUE(Login()["loginButton"].enabled);
    host.CloseBox(Login());
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(FlowTest, AClickFillsTheFormAndTheTitleIsReadOnceFiveSecondsLater) {
  host.Then([&] {
    host.Type(Login(), "accountBox", " 帐户 ");
    host.Type(Login(), "passwordBox", "secret");
    host.Type(Login(), "captchaBox", "1234");
    host.PressEnter(Login());  // the default button
    EXPECT_FALSE(Login()["loginButton"].enabled);
    EXPECT_EQ(Login()["loginButton"].text, "登陆中……");
    const auto& login = pages[Address(kLoginPagePath)];
    EXPECT_EQ(login.Value(1), " 帐户 ");  // exactly as typed
    EXPECT_EQ(login.Value(2), "secret");
    EXPECT_EQ(login.Value(3), "1234");
    EXPECT_EQ(pool.Log().Count("login.form", sim::RecordedCall::Kind::Call, "submit"), 1);
    EXPECT_EQ(Login()["loginBrowser"].url, Address("/User_User/Admin_Index.asp"));
    host.AdvanceBy(4999);
    EXPECT_EQ(pool.Log().Count("answer", sim::RecordedCall::Kind::Get, "title"), 0);
    host.DuringNextMessageBox([&] { EXPECT_EQ(pool.Log().Count("answer", sim::RecordedCall::Kind::Get, "title"), 1); });
    host.AdvanceBy(1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"登陆成功！"});
    EXPECT_FALSE(Login().visible);
    ASSERT_NE(host.FindWindow("ConsoleWindow"), nullptr);
    EXPECT_TRUE(app.Page().Document().IsEmpty());  // cleared after the success
    host.AdvanceBy(10000);
    EXPECT_EQ(pool.Log().Count("answer", sim::RecordedCall::Kind::Get, "title"), 1);
    host.CloseBox(*host.FindWindow("ConsoleWindow"));  // ends the program, the hidden login window too
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(host.LiveWindows().empty());
}

class AnswerTitle : public FlowTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(AnswerTitle, AnyOtherTitleIsAFailureThatReloadsTheLoginPage) {
  pages[Address("/User_User/Admin_Index.asp")].document->Set("title", browser::Variant(GetParam()));
  host.Then([&] {
    host.Type(Login(), "accountBox", "user");
    host.Type(Login(), "passwordBox", "pw");
    host.Type(Login(), "captchaBox", "1234");
    host.Click(Login(), "loginButton");
    host.AdvanceBy(5000);
    const std::string cause = GetParam().empty() ? "" : "：" + GetParam();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"登陆失败\n服务器的应答不是登陆结果页面" + cause});
    EXPECT_TRUE(Login().visible);
    EXPECT_EQ(host.FindWindow("ConsoleWindow"), nullptr);
    EXPECT_TRUE(Login()["loginButton"].enabled);
    EXPECT_EQ(Login()["loginButton"].text, "登陆");
    EXPECT_EQ(Login()["loginBrowser"].url, Address(kLoginPagePath));
    EXPECT_EQ(Login()["captchaBox"].text, "1234");  // the boxes keep what was typed
    EXPECT_EQ(Login()["accountBox"].text, "user");
    // The failure leaves a trace that names the answer, not what was typed.
    EXPECT_EQ(host.Logged(),
              std::vector<std::string>{"login-refused: the answer to the login is titled \"" + GetParam() + "\""});
    host.CloseBox(Login());
  });
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(pool.Leaks().empty()) << ::testing::PrintToString(pool.Leaks());
}

// A login page without its form: the login goes on as it always does (and
// fails), and the log says what the page lacked, never the password.
TEST_F(FlowTest, ALoginPageWithoutItsFormIsLogged) {
  Serve(kLoginPagePath, testing::MakePage(pool, "login", "维护中", 0, false));
  host.Then([&] {
    host.Type(Login(), "accountBox", "user");
    host.Type(Login(), "passwordBox", "Secret-7f3");
    host.Type(Login(), "captchaBox", "1234");
    host.Click(Login(), "loginButton");
    host.AdvanceBy(5000);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"登陆失败\n服务器的应答不是登陆结果页面：维护中"});
    const std::vector<std::string> expected{
        "no-form: the login page holds 0 forms and 0 text inputs where a form with 3 was expected",
        "login-refused: the answer to the login is titled \"维护中\""};
    EXPECT_EQ(host.Logged(), expected);
    for (const std::string& line : host.Logged()) EXPECT_EQ(line.find("Secret-7f3"), std::string::npos) << line;
    host.CloseBox(Login());
  });
  EXPECT_EQ(Run(), 0);
}

// The success title with one byte changed (舟 to 周, so that it stays text a
// page could have), a trailing blank, another case of a Latin letter; no
// title; the back office's own failure page.
std::string Changed(std::string title, size_t at, const std::string& by) {
  return title.replace(at, 1, by);
}
const std::string kTitle(kSuccessTitle);
INSTANTIATE_TEST_SUITE_P(NotTheSuccessTitle, AnswerTitle,
                         ::testing::Values(Changed(kTitle, 5, "\xDC"), kTitle + " ",
                                           Changed(kTitle, kTitle.find("x768"), "X"), "", "霁蓝舟建站--登陆失败"));

TEST_F(FlowTest, AFreshCaptchaComesOneSecondAfterTheFailureMessageIsDismissed) {
  pages[Address("/User_User/Admin_Index.asp")].document->Set("title", browser::Variant("错误"));
  host.Then([&] {
    host.AdvanceBy(3000);
    ASSERT_EQ(CaptchaRequests(), 1);
    host.Type(Login(), "accountBox", "user");
    host.Type(Login(), "passwordBox", "pw");
    host.Type(Login(), "captchaBox", "1234");
    host.Click(Login(), "loginButton");
    host.DuringNextMessageBox([&] {
      host.AdvanceBy(3000);  // however long the message stays up
      EXPECT_EQ(CaptchaRequests(), 1);
    });
    host.AdvanceBy(5000);
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"登陆失败\n服务器的应答不是登陆结果页面：错误"});
    host.AdvanceBy(999);
    EXPECT_EQ(CaptchaRequests(), 1);
    host.AdvanceBy(1);
    EXPECT_EQ(CaptchaRequests(), 2);
    host.AdvanceBy(5000);
    EXPECT_EQ(CaptchaRequests(), 2);
    EXPECT_EQ(Login()["captchaBox"].text, "1234");
    host.CloseBox(Login());
  });
  EXPECT_EQ(Run(), 0);
}

// Why a login failed, on the line under "登陆失败": what kept the answer
// away, or the reason the answer gives, or the page that came instead.
struct Failure {
  const char* name;
  std::function<void(FlowTest&)> arrange;
  std::string cause;
};

class FailureCause : public FlowTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(FailureCause, IsTheMessagesSecondLine) {
  host.Then([&] {
    GetParam().arrange(*this);  // once the login page is in
    host.Type(Login(), "accountBox", "user");
    host.Type(Login(), "passwordBox", "pw");
    host.Type(Login(), "captchaBox", "1234");
    host.Click(Login(), "loginButton");
    host.AdvanceBy(5000);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"登陆失败\n" + GetParam().cause});
    EXPECT_EQ(Login()["captchaBox"].text, "1234");  // kept, as after every failure
    host.CloseBox(Login());
  });
  EXPECT_EQ(Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, FailureCause,
    ::testing::Values(
        Failure{"Refused", [](FlowTest& t) { t.host.FailNavigations(platform::kNavigateCannotConnect); },
                "无法连接服务器：连接被拒绝"},
        Failure{"TimedOut", [](FlowTest& t) { t.host.FailNavigations(platform::kNavigateConnectionTimeout); },
                "无法连接服务器：连接超时"},
        Failure{"NoSuchServer", [](FlowTest& t) { t.host.FailNavigations(platform::kNavigateNameNotResolved); },
                "找不到服务器"},
        Failure{"OtherNetworkFailure", [](FlowTest& t) { t.host.FailNavigations(platform::kNavigateDownloadFailure); },
                "无法连接服务器"},
        // An HTTP status is an answer: its page is read like any other.
        Failure{"ServerError",
                [](FlowTest& t) {
                  t.host.FailNavigations(500);
                  t.AnswerLoginWith("服务器错误", "");
                },
                "服务器的应答不是登陆结果页面：服务器错误"},
        Failure{"NoAnswerYet", [](FlowTest& t) { t.host.SetPageDelay(6000); }, "服务器没有及时应答"},
        Failure{"ReasonOnTheAnswer",
                [](FlowTest& t) {
                  t.AnswerLoginWith("霁蓝舟建站--登陆失败",
                                    "网站首页 | 免费注册\r\n  帐号或密码错误！ \r\n返回重新登陆");
                },
                "帐号或密码错误！"},
        Failure{"AnotherPage", [](FlowTest& t) { t.AnswerLoginWith("维护中", "系统维护，请稍后。"); },
                "服务器的应答不是登陆结果页面：维护中"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return info.param.name; });

TEST(ReasonOnPage, IsTheFirstLineEndingInAnExclamationMark) {
  const std::string long_line = std::string(79, 'a') + "错误！";
  const struct {
    std::string text;
    std::string reason;
  } rows[] = {
      {"验证码错误，请返回重新输入！", "验证码错误，请返回重新输入！"},
      {"首页\r\n\t Wrong password! \r\n又一行！", "Wrong password!"},
      {"没有原因。\n也没有", ""},
      {"", ""},
      {long_line, std::string(79, 'a')},  // cut to 80 bytes, never inside a character
  };
  for (const auto& row : rows) EXPECT_EQ(ReasonOnPage(row.text), row.reason) << row.text;
}

// A click on the picture fetches another at once and stops a fetch still
// armed; a fetch that brings no picture says so in the picture's place.
TEST_F(FlowTest, AClickOnTheCaptchaFetchesANewOne) {
  EXPECT_FALSE(LoginWindow().controls[6].tooltip.empty()) << "nothing tells the user the picture can be clicked";
  host.Then([&] {
    host.AdvanceBy(1000);
    host.Click(Login(), "captchaPanel");
    EXPECT_EQ(CaptchaRequests(), 1);
    EXPECT_EQ(Login()["captchaTimer"].timer_period, 0);
    host.AdvanceBy(5000);
    EXPECT_EQ(CaptchaRequests(), 1);  // the start-up fetch is not made as well
    EXPECT_EQ(Login()["captchaPanel"].text, "");
    const platform::Bytes picture = captcha;
    for (const platform::Bytes& answer : {platform::Bytes{}, platform::Bytes{'<', 'h', 't', 'm', 'l', '>'}}) {
      captcha = answer;
      host.Click(Login(), "captchaPanel");
      EXPECT_EQ(Login()["captchaPanel"].text, kNoCaptchaText);
    }
    captcha = picture;
    host.Click(Login(), "captchaPanel");
    EXPECT_EQ(Login()["captchaPanel"].picture, picture);
    EXPECT_EQ(Login()["captchaPanel"].text, "");
    EXPECT_EQ(CaptchaRequests(), 4);
    host.CloseBox(Login());
  });
  EXPECT_EQ(Run(), 0);
}

}  // namespace
}  // namespace jlz::account
