// The registration window and flow on the in-memory host.

#include "flow_fixture.h"

namespace jlz::account {
namespace {

using sim::SimWindow;

void Fill(sim::SimHost& host, SimWindow& w, const std::string& account, const std::string& password,
          const std::string& contact, const std::string& captcha_text) {
  host.Type(w, "accountBox", account);
  host.Type(w, "passwordBox", password);
  host.Type(w, "contactBox", contact);
  host.LeaveFocus(w, "contactBox");
  host.Type(w, "captchaBox", captcha_text);
}

class RegisterFlow : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    ServeRegistration(9, true);
    // The fillers draw their lowest values, so the writes can be checked.
    SetNumberSource([this](std::int64_t low, std::int64_t high) {
      draws.emplace_back(low, high);
      return low;
    });
  }
  void TearDown() override { SetNumberSource(nullptr); }
  void ServeRegistration(int inputs, bool with_form, const char* answer = "/User_User/Admin_ZhuCe.asp?menu=Done") {
    Serve(kRegistrationPagePath, testing::MakePage(pool, "register", "注册", inputs, with_form,
                                                   [this, answer] { Answer("RegisterWindow", "browser", answer); }));
    Serve("/User_User/Admin_ZhuCe.asp?menu=Done", testing::MakePage(pool, "done", "注册成功", 0, false));
  }
  const testing::ScriptedPage& Registration() { return pages[Address(kRegistrationPagePath)]; }
  // Opens the registration window from the login window; `inside` runs while
  // it is up. Then whatever is still open is closed, and the program ends.
  void WithRegisterWindow(std::function<void(SimWindow&)> inside) {
    host.Then([this] { host.Click(Login(), "registerButton"); });
    host.Then([this, inside] { inside(*host.FindWindow("RegisterWindow")); });
    host.Then([this] {
      if (SimWindow* w = host.FindWindow("RegisterWindow")) host.CloseBox(*w);
    });
    host.Then([this] {
      EXPECT_TRUE(Login().enabled);  // the modal loop has ended
      host.CloseBox(Login());
    });
  }
  std::vector<std::pair<std::int64_t, std::int64_t>> draws;
};

// What the user reads and types in the open window. Where each control
// stands, that none overlaps another, the tab order and the boxes' limits as
// typed through the screen are the conformance table's rows for this window
// (window.register.*); the contact and captcha boxes' filters are below.
TEST_F(RegisterFlow, TheWindowShowsItsCaptionsAndEachBoxTakesWhatItAllows) {
  WithRegisterWindow([&](SimWindow& w) {
    const std::pair<const char*, const char*> captions[] = {
        {"group", "以下均为必填项："},   {"accountLabel", "注册帐号："},      {"accountHint", "（至少6个字符）"},
        {"passwordLabel", "注册密码："}, {"passwordHint", "（至少6个字符）"}, {"registerButton", "注册"},
        {"webLink", "网页注册"},         {"contactLabel", "联系QQ："},        {"contactHint", "（请真实填写）"},
        {"captchaLabel", "验证码："},    {"captchaHint", "（验证码）"},
    };
    for (const auto& [control, caption] : captions) EXPECT_EQ(w[control].text, caption) << control;
    w["accountBox"].text.clear();
    host.Type(w, "accountBox", "霁蓝舟建站用户端");  // 16 bytes into 15, no character split
    EXPECT_EQ(w["accountBox"].text, "霁蓝舟建站用户");
    EXPECT_NE(w["passwordBox"].design->edit.password_char, 0) << "the password shows as typed";
    EXPECT_EQ(w["browser"].navigations.front(), Address(kRegistrationPagePath));
    EXPECT_EQ((std::pair{w.place.left, w.place.top}), (std::pair{50, 50})) << "where the window opens";
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(RegisterFlow, EntriesAreCheckedInOrderByTheirLengthInBytes) {
  struct Case {
    const char* account;
    const char* password;
    const char* contact;
    const char* captcha;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {"", "", "", "", "帐号输入不规范！"},
      {"abcde", "123456", "12345", "1234", "帐号输入不规范！"},
      {"中文", "123456", "12345", "1234", "帐号输入不规范！"},
      {"abcdef", "12345", "", "", "密码输入不规范！"},
      {"中文字", "123456", "1234", "", "联系QQ输入不规范！"},
      {"abcdef", "123456", "12345", "123", "验证码错误！"},
  };
  WithRegisterWindow([&](SimWindow& w) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      w["accountBox"].text = c.account;
      w["passwordBox"].text = c.password;
      w["contactBox"].text = c.contact;
      w["captchaBox"].text = c.captcha;
      const size_t boxes = host.MessageBoxes().size();
      host.Click(w, "registerButton");
      ASSERT_EQ(host.MessageBoxes().size(), boxes + 1);
      EXPECT_EQ(host.MessageBoxes().back().text, c.message);
    }
    // Enter from a box presses "注册" as a click does.
    w["accountBox"].text = "abcde";
    const size_t boxes = host.MessageBoxes().size();
    host.PressEnter(w);
    ASSERT_EQ(host.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(host.MessageBoxes().back().text, "帐号输入不规范！");
    EXPECT_TRUE(host.SentMessages().empty());  // no attach
    EXPECT_TRUE(w["registerButton"].enabled);
  });
  EXPECT_EQ(Run(), 0);
}

TEST_F(RegisterFlow, NineValuesAreWrittenInOrderAndTheUserIsToldTheAccount) {
  WithRegisterWindow([&](SimWindow& w) {
    EXPECT_FALSE(Login().enabled);
    EXPECT_FALSE(host.Click(Login(), "loginButton"));
    Fill(host, w, "中文字", "pass word", "12345", "5678");
    host.Click(w, "registerButton");
    EXPECT_FALSE(w["registerButton"].enabled);
    EXPECT_EQ(w["registerButton"].text, "注册中");
    const std::vector<std::string> expected = {"中文字",    "pass word", "pass word",    "霁蓝舟", "110101198001011000",
                                               "115098112", "12345",     "10000@qq.com", "5678"};
    std::vector<std::string> written;
    for (const auto& call : pool.Log().Calls()) {
      if (call.kind == sim::RecordedCall::Kind::Put && call.member == "value") {
        written.push_back(call.args[0].ToText().value_or("?"));
      }
    }
    EXPECT_EQ(written, expected);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(Registration().Value(i), expected[i - 1]) << i;
    EXPECT_EQ(draws, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                         {1000, 9999}, {115098112, 2115098112}, {10000, 999999}}));
    EXPECT_EQ(pool.Log().Count("register.form", sim::RecordedCall::Kind::Call, "submit"), 1);
    host.AdvanceBy(1999);
    EXPECT_TRUE(host.MessageBoxes().empty());
    const int captchas_before = CaptchaRequests();
    host.AdvanceBy(1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"注册成功！你的帐号是：中文字你的密码是：pass word"});
    EXPECT_EQ(host.FindWindow("RegisterWindow"), nullptr);
    EXPECT_TRUE(app.Page().Document().IsEmpty());
    host.AdvanceBy(999);
    EXPECT_EQ(CaptchaRequests(), captchas_before);
    host.AdvanceBy(1);  // the login window's fresh captcha
    EXPECT_EQ(CaptchaRequests(), captchas_before + 1);
  });
  EXPECT_EQ(Run(), 0);
}

// A registration page the browser shows: its text inputs, and whether it has a form.
class RegistrationPage : public RegisterFlow, public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(RegistrationPage, WithoutTheFormIsAFailureBeforeAnythingIsWritten) {
  const auto [inputs, with_form] = GetParam();
  ServeRegistration(inputs, with_form);
  WithRegisterWindow([&](SimWindow& w) {
    Fill(host, w, "abcdef", "123456", "12345", "1234");
    host.Click(w, "registerButton");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"注册失败！"});
    for (const auto& call : pool.Log().Calls()) {
      EXPECT_FALSE(call.kind == sim::RecordedCall::Kind::Put && call.member == "value") << "written: " << call.object;
    }
    EXPECT_TRUE(w["registerButton"].enabled);
    EXPECT_EQ(w["registerButton"].text, "注册");
    const int captchas = CaptchaRequests();
    host.AdvanceBy(1000);  // a fresh captcha for another try
    EXPECT_EQ(CaptchaRequests(), captchas + 1);
  });
  EXPECT_EQ(Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lacking, RegistrationPage,
                         ::testing::Values(std::pair{8, true}, std::pair{9, false}, std::pair{0, false}));

TEST_F(RegisterFlow, AFormSentBackIsAFailureAndTheWindowStaysOpen) {
  ServeRegistration(9, true, kRegistrationPagePath);  // the server answers with the form again
  WithRegisterWindow([&](SimWindow& w) {
    host.AdvanceBy(3000);  // both windows' first captchas
    Fill(host, w, "abcdef", "123456", "12345", "1234");
    host.Click(w, "registerButton");
    host.AdvanceBy(2000);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"注册失败！"});
    ASSERT_EQ(host.FindWindow("RegisterWindow"), &w);
    EXPECT_TRUE(w["registerButton"].enabled);
    EXPECT_EQ(w["registerButton"].text, "注册");
    EXPECT_EQ(w["accountBox"].text, "abcdef");
    const int captchas = CaptchaRequests();
    host.AdvanceBy(1000);
    EXPECT_EQ(CaptchaRequests(), captchas + 1);
  });
  EXPECT_EQ(Run(), 0);
}

// The server's answer is judged once the browser has it: a slow server that
// created the account is a success, one that never answers within the
// bound a failure, whenever the two seconds after the submission end.
struct SlowServer {
  int server_ms;
  std::int64_t decided_by_ms;
  const char* message;
};

class RegistrationAnswer : public RegisterFlow, public ::testing::WithParamInterface<SlowServer> {};

TEST_P(RegistrationAnswer, IsJudgedOnceItHasCome) {
  const SlowServer& c = GetParam();
  WithRegisterWindow([&](SimWindow& w) {
    Fill(host, w, "abcdef", "123456", "12345", "1234");
    host.SetPageDelay(c.server_ms);
    host.Click(w, "registerButton");
    host.AdvanceBy(c.decided_by_ms - 1);
    EXPECT_TRUE(host.MessageBoxes().empty());
    host.AdvanceBy(1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
  });
  EXPECT_EQ(Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Servers, RegistrationAnswer,
                         ::testing::Values(SlowServer{1000, 2000, "注册成功！你的帐号是：abcdef你的密码是：123456"},
                                           SlowServer{3000, 3000, "注册成功！你的帐号是：abcdef你的密码是：123456"},
                                           SlowServer{29000, 29000, "注册成功！你的帐号是：abcdef你的密码是：123456"},
                                           SlowServer{60000, 30000, "注册失败！"}));

// The answer page decides: only a page that says the account was created is
// a success. A page that cannot be read (a document whose every read fails,
// as when its web process ended; nothing at all at the answer's address) or
// that says anything else is a failure, and the window stays open for
// another try.
enum class Shows { kTitled, kUnreadable, kNothing };
struct AnswerPage {
  Shows shows;
  const char* title;
  const char* message;
};

class RegistrationAnswerPage : public RegisterFlow, public ::testing::WithParamInterface<AnswerPage> {};

TEST_P(RegistrationAnswerPage, IsASuccessOnlyWhenItSaysSo) {
  const AnswerPage& c = GetParam();
  constexpr char kAnswer[] = "/User_User/Admin_ZhuCe.asp?menu=Answer";
  ServeRegistration(9, true, kAnswer);
  if (c.shows == Shows::kTitled) Serve(kAnswer, testing::MakePage(pool, "answer", c.title, 0, false));
  if (c.shows == Shows::kUnreadable) Serve(kAnswer, {.document = &pool.Make("gone")});
  WithRegisterWindow([&](SimWindow& w) {
    Fill(host, w, "abcdef", "123456", "12345", "1234");
    host.Click(w, "registerButton");
    host.AdvanceBy(2000);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.message});
    const bool done = std::string(c.message).starts_with("注册成功！");
    EXPECT_EQ(host.FindWindow("RegisterWindow") == nullptr, done);
    if (!done) EXPECT_TRUE(w["registerButton"].enabled);
  });
  EXPECT_EQ(Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, RegistrationAnswerPage,
                         ::testing::Values(AnswerPage{Shows::kTitled, "霁蓝舟建站--注册成功",
                                                      "注册成功！你的帐号是：abcdef你的密码是：123456"},
                                           AnswerPage{Shows::kUnreadable, "", "注册失败！"},
                                           AnswerPage{Shows::kNothing, "", "注册失败！"},
                                           AnswerPage{Shows::kTitled, "", "注册失败！"},
                                           AnswerPage{Shows::kTitled, "霁蓝舟建站--出错了", "注册失败！"}));

// A server that keeps one captcha per session, replaces it at every fetch
// and uses it up at every post, as the back office does. Its pictures carry
// their number in their last byte, so a test reads the login window's panel
// as the user would and types what it shows.
class SessionCaptcha : public RegisterFlow {
 protected:
  void SetUp() override {
    RegisterFlow::SetUp();
    host.ServeHttp([this](const platform::HttpRequest&) {
      ++drawn;
      server_captcha = std::to_string(1000 + drawn);
      platform::Bytes picture = captcha;
      picture.push_back(static_cast<std::uint8_t>(drawn));
      return picture;
    });
    Serve(kLoginPagePath, testing::MakePage(pool, "session.login", "登录", 3, true, [this] {
            const bool right = pages[Address(kLoginPagePath)].Value(3) == std::exchange(server_captcha, "");
            Answer("LoginWindow", "loginBrowser", right ? "/User_User/Admin_Index.asp" : "/User_User/Refused.asp");
          }));
    Serve("/User_User/Refused.asp", testing::MakePage(pool, "refused", "霁蓝舟建站--登陆失败", 0, false));
    Serve(kRegistrationPagePath, testing::MakePage(pool, "session.register", "注册", 9, true, [this] {
            const bool right = Registration().Value(9) == std::exchange(server_captcha, "");
            Answer("RegisterWindow", "browser", right ? "/User_User/Admin_ZhuCe.asp?menu=Done" : kRegistrationPagePath);
          }));
  }
  // The captcha the login window's panel shows; empty when it shows none.
  std::string Shown() {
    const platform::Bytes& picture = Login()["captchaPanel"].picture;
    return picture.size() > captcha.size() ? std::to_string(1000 + picture.back()) : "";
  }
  void LogInWith(const std::string& captcha_text) {
    Login()["captchaBox"].text.clear();
    host.Type(Login(), "captchaBox", captcha_text);
    host.Click(Login(), "loginButton");
    host.AdvanceBy(5000);
  }
  int drawn = 0;
  std::string server_captcha;
};

// What the user did before the login: the registration window, however it
// closed, fetched a captcha of the session's own or used one up; a failed
// login used one up.
enum class Before {
  kRegisterClosedAtOnce,
  kRegisterClosedByBox,
  kRegisterEscaped,
  kRegisterRefused,
  kRegistered,
  kFailedLogin
};

class CaptchaBeforeLogin : public SessionCaptcha, public ::testing::WithParamInterface<Before> {
 protected:
  void InRegisterWindow(SimWindow& w, Before before) {
    if (before == Before::kRegisterClosedAtOnce) return (void)host.CloseBox(w);
    host.AdvanceBy(3000);  // its own captcha
    ASSERT_EQ(drawn, 2);
    if (before == Before::kRegisterClosedByBox) return (void)host.CloseBox(w);
    if (before == Before::kRegisterEscaped) return (void)host.PressEscape(w);
    const std::string shown = std::to_string(1000 + w["captchaPanel"].picture.back());
    Fill(host, w, "abcdef", "123456", "12345", before == Before::kRegistered ? shown : "9999");
    host.Click(w, "registerButton");
    host.AdvanceBy(2000);
    if (before == Before::kRegistered) return;  // the success message closed it
    ASSERT_EQ(BoxTexts(), std::vector<std::string>{"注册失败！"});
    host.AdvanceBy(1000);  // its fresh captcha for another try
    host.CloseBox(w);
  }
};

// Whatever came before, a login with the captcha the login window shows is
// accepted: the login window renews its captcha after anything that
// replaced the server's or used it up.
TEST_P(CaptchaBeforeLogin, ALoginWithTheCaptchaShownIsAccepted) {
  const Before before = GetParam();
  host.Then([this] {
    host.Type(Login(), "accountBox", "user");
    host.Type(Login(), "passwordBox", "pw");
    host.AdvanceBy(3000);  // the login window's first captcha
  });
  if (before == Before::kFailedLogin) {
    host.Then([this] {
      LogInWith("0000");
      ASSERT_EQ(BoxTexts().size(), 1u);
      ASSERT_TRUE(BoxTexts()[0].starts_with("登陆失败\n")) << BoxTexts()[0];
    });
  } else {
    host.Then([this] { host.Click(Login(), "registerButton"); });  // returns once the window has closed
    host.Then([this, before] { InRegisterWindow(*host.FindWindow("RegisterWindow"), before); });
  }
  host.Then([this] {
    ASSERT_EQ(host.FindWindow("RegisterWindow"), nullptr);
    host.AdvanceBy(1000);
    EXPECT_EQ(Shown(), server_captcha) << "the login window shows a captcha the server no longer holds";
    const size_t boxes = host.MessageBoxes().size();
    LogInWith(Shown());
    ASSERT_EQ(host.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(host.MessageBoxes().back().text, "登陆成功！");
    if (sim::SimWindow* console = host.FindWindow("ConsoleWindow")) return (void)host.CloseBox(*console);
    host.CloseBox(Login());
  });
  EXPECT_EQ(Run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Flows, CaptchaBeforeLogin,
                         ::testing::Values(Before::kRegisterClosedAtOnce, Before::kRegisterClosedByBox,
                                           Before::kRegisterEscaped, Before::kRegisterRefused, Before::kRegistered,
                                           Before::kFailedLogin));

TEST_F(RegisterFlow, TheContactBoxTakesWholeNumbersAndTheLinkOpensTheMakersPage) {
  WithRegisterWindow([&](SimWindow& w) {
    struct Case {
      const char* typed;
      const char* after_focus_leaves;
    };
    const Case cases[] = {{"12a3", "123"},
                          {"0", ""},
                          {"-0", ""},
                          {"007", "7"},
                          {"-5x", "-5"},
                          {"99999999999", "2147483647"},
                          {"-99999999999", "-2147483648"},
                          {"中", ""}};
    for (const Case& c : cases) {
      w["contactBox"].text.clear();
      host.Type(w, "contactBox", c.typed);
      host.LeaveFocus(w, "contactBox");
      EXPECT_EQ(w["contactBox"].text, c.after_focus_leaves) << c.typed;
    }
    w["captchaBox"].text.clear();
    host.Type(w, "captchaBox", "0a1-");
    host.LeaveFocus(w, "captchaBox");
    EXPECT_EQ(w["captchaBox"].text, "01-");  // filtered, not rewritten
    host.Click(w, "webLink");
    EXPECT_EQ(host.ShellOpens(),
              (std::vector<std::pair<std::string, std::string>>{{"open", app::kMakerRegistrationPage}}));
  });
  EXPECT_EQ(Run(), 0);
}

TEST(Fillers, HaveTheirFormsAtBothEndsOfTheirRanges) {
  const DrawNumber low = [](std::int64_t l, std::int64_t) { return l; };
  const DrawNumber high = [](std::int64_t, std::int64_t h) { return h; };
  EXPECT_EQ(IdentityFiller(low), "110101198001011000");
  EXPECT_EQ(IdentityFiller(high), "110101198001019999");
  EXPECT_EQ(NumberFiller(low), "115098112");
  EXPECT_EQ(NumberFiller(high), "2115098112");
  EXPECT_EQ(EmailFiller(low), "10000@qq.com");
  EXPECT_EQ(EmailFiller(high), "999999@qq.com");
}

}  // namespace
}  // namespace jlz::account
