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

TEST(RegisterWindowDesign, HasItsControlsWhereTheyBelong) {
  const platform::WindowDesign& d = RegisterWindow();
  EXPECT_EQ(d.title, "");
  EXPECT_EQ(d.placement, platform::Placement::Fixed);
  EXPECT_EQ((platform::Rect{d.left, d.top, d.width, d.height}), (platform::Rect{50, 50, 261, 226}));
  struct Row {
    const char* name;
    const char* caption;
    platform::Rect place;
    const char* parent;
  };
  const Row rows[] = {
      {"group", "以下均为必填项：", {2, 8, 249, 184}, ""},
      {"accountLabel", "注册帐号：", {8, 26, 60, 24}, "group"},
      {"accountBox", "", {70, 27, 88, 24}, "group"},
      {"accountHint", "（至少6个字符）", {160, 26, 86, 24}, "group"},
      {"passwordLabel", "注册密码：", {8, 60, 62, 24}, "group"},
      {"passwordHint", "（至少6个字符）", {160, 58, 86, 24}, "group"},
      {"captchaPanel", "", {117, 120, 63, 14}, "group"},
      {"registerButton", "注册", {40, 152, 88, 24}, "group"},
      {"webLink", "网页注册", {150, 156, 64, 16}, "group"},
      {"passwordBox", "", {72, 66, 88, 24}, ""},
      {"contactLabel", "联系QQ：", {9, 96, 62, 24}, ""},
      {"contactBox", "", {72, 96, 88, 24}, ""},
      {"contactHint", "（请真实填写）", {162, 96, 86, 24}, ""},
      {"captchaLabel", "验证码：", {18, 123, 42, 24}, ""},
      {"captchaBox", "", {73, 125, 44, 24}, ""},
      {"captchaHint", "（验证码）", {192, 122, 56, 24}, ""},
      {"browser", "", {8, 200, 344, 320}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto* c = &*std::find_if(d.controls.begin(), d.controls.end(), [&](auto& c) { return c.name == row.name; });
    if (std::string(row.name) != "browser") {
      EXPECT_EQ(c->caption, row.caption);
    }
    EXPECT_EQ(c->place, row.place);
    EXPECT_EQ(c->parent, row.parent);
  }
  auto control = [&](const char* name) {
    return *std::find_if(d.controls.begin(), d.controls.end(), [&](auto& c) { return c.name == name; });
  };
  EXPECT_EQ(control("accountBox").edit.max_bytes, 15);
  EXPECT_EQ(control("passwordBox").edit.password_char, '*');
  EXPECT_TRUE(control("contactBox").edit.whole_number);
  EXPECT_EQ(control("contactBox").edit.filter, platform::InputFilter::DigitsAndMinus);
  EXPECT_EQ(control("captchaBox").edit.filter, platform::InputFilter::DigitsAndMinus);
  EXPECT_FALSE(control("captchaBox").edit.whole_number);
  EXPECT_EQ(control("captchaTimer").period, 3000);
  EXPECT_EQ(control("completionTimer").period, 0);
  EXPECT_EQ(control("browser").caption, app::BackOfficeBaseAddress() + "/User_User/Admin_ZhuCe.asp?menu=WriteProfile");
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
