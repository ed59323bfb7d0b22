// Registration: the checks on a posted form, and a new account that can log in.
#include <gtest/gtest.h>

#include "pages.h"
#include "registration.h"
#include "support.h"

namespace backoffice::testing {
namespace {

// The blank form page, the address the form posts to, and the picture whose request puts a captcha
// on the session.
constexpr char kForm[] = "/User_User/Admin_ZhuCe.asp?menu=WriteProfile";
constexpr char kSave[] = "/User_User/Admin_ZhuCe.asp?menu=SaveProfile";
constexpr char kCaptchaPicture[] = "/User_User/Admin_VerifyCode.asp";

// What the client writes: a name, an 18-digit identity number, a number, the
// contact number, a free-mail address.
RegistrationForm GoodForm(std::string account = "jlzuser1") {
  // The values follow the order in which Posted pairs them with RegistrationInputs(). The two
  // passwords match, and the captcha is the "1234" the test server is given.
  return {std::move(account), "secret1",  "secret1",      "霁蓝舟", "110101199001011234",
          "115098112",        "12345678", "12345@qq.com", "1234"};
}

// Starts from the good form, so each case differs in one field and only that field can cause a
// refusal.
RegistrationForm With(RegistrationField field, std::string value) {
  RegistrationForm form = GoodForm();
  form[field] = std::move(value);
  return form;
}

TEST(CheckRegistration, RefusesTheFirstBadFieldInPageOrder) {
  struct Case {
    const char* what;
    RegistrationForm form;
    const char* message;  // a part of the message; empty: accepted
  };
  const std::string utf8_account = "\xE9\x9C\x81\xE8\x93\x9D\xE8\x88\x9F";  // not GBK
  // The cases pin down the bounds. Accounts of 6 and 15 bytes pass; 5 and 16 fail. Passwords of 5
  // and 16 bytes fail. An identity number passes with 15 or 18 characters, and the 18th may be X;
  // 17 digits or a letter fail. QQ numbers of four or twelve digits fail.
  const Case cases[] = {
      {"a good form", GoodForm(), ""},
      {"account of six bytes", With(kAccount, "abcdef"), ""},
      {"account of three Chinese characters", With(kAccount, "霁蓝舟"), ""},
      {"account of fifteen bytes", With(kAccount, "abcdefghijklmno"), ""},
      {"account of five bytes", With(kAccount, "abcde"), "帐号长度"},
      {"account of sixteen bytes", With(kAccount, "abcdefghijklmnop"), "帐号长度"},
      {"account with a blank", With(kAccount, "abc def"), "帐号只能"},
      {"account with a quote", With(kAccount, "abc'def"), "帐号只能"},
      {"account in UTF-8", With(kAccount, utf8_account), "帐号只能"},
      {"password of five bytes",
       [] {
         // Both password fields change, so only the length rule can refuse the form, not the rule
         // that they match.
         auto f = With(kPassword, "12345");
         f[kPasswordAgain] = "12345";
         return f;
       }(),
       "密码长度"},
      {"password of sixteen bytes",
       [] {
         auto f = With(kPassword, "1234567890123456");
         f[kPasswordAgain] = f[kPassword];
         return f;
       }(),
       "密码长度"},
      {"passwords that differ", With(kPasswordAgain, "secret2"), "两次输入的密码不一致"},
      {"no name", With(kRealName, ""), "真实姓名"},
      {"identity number of 17 digits", With(kIdentityNumber, "11010119900101123"), "身份证"},
      {"identity number ending in X", With(kIdentityNumber, "11010119900101123X"), ""},
      {"identity number of 15 digits", With(kIdentityNumber, "110101900101123"), ""},
      {"identity number with a letter", With(kIdentityNumber, "1101011990010a1234"), "身份证"},
      {"phone with letters", With(kPhone, "12ab5678"), "联系电话"},
      {"negative QQ number", With(kQq, "-12345"), "QQ号码"},
      {"QQ number of four digits", With(kQq, "1234"), "QQ号码"},
      {"QQ number of twelve digits", With(kQq, "123456789012"), "QQ号码"},
      {"e-mail without an at-sign", With(kEmail, "qq.com"), "电子邮箱"},
      {"e-mail without a name", With(kEmail, "@qq.com"), "电子邮箱"},
      {"e-mail without a dot", With(kEmail, "a@qq"), "电子邮箱"},
      {"e-mail with two at-signs", With(kEmail, "a@@qq.com"), "电子邮箱"},
      // Everything wrong: the account is named, as it comes first.
      {"all empty", RegistrationForm{}, "帐号长度"},
  };
  for (const Case& c : cases) {
    const std::string message = CheckRegistration(c.form);
    // An empty expected message means the form must be accepted, which here is tested by the first
    // byte being the terminator.
    if (*c.message == '\0') {
      EXPECT_EQ(message, "") << c.what;
    } else {
      // Only a part of the message is compared, so the wording around the named field may change.
      EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
  }
}

// Pairs each value with the name of the page's input at the same index, so the post carries every
// field, the captcha included.
Fields Posted(const RegistrationForm& form) {
  Fields fields;
  for (std::size_t i = 0; i < kRegistrationFieldCount; ++i) {
    fields.emplace_back(RegistrationInputs()[i].name, form[i]);
  }
  return fields;
}

class RegistrationTest : public ::testing::Test {
 protected:
  // The server is built with this code, so each captcha picture it serves can be answered with
  // "1234".
  static Options FixedCaptcha() {
    Options options;
    options.captcha = "1234";
    return options;
  }
  // SetUp runs after the server member is built, so a server that failed to start ends the test
  // here.
  void SetUp() override { ASSERT_TRUE(server.started()); }

  // Follows a browser's order: the form page, then the captcha picture that puts a code on the
  // session, then the post. Without the picture, the post would be refused for its captcha.
  Answer Register(Browser& browser, const RegistrationForm& form) {
    EXPECT_EQ(TitleOf(browser.Get(kForm).body), kRegistrationTitle);
    EXPECT_TRUE(browser.Get(kCaptchaPicture).ok);
    return browser.Post(kSave, Posted(form));
  }
  // A fresh browser keeps the caller's session out of it. It fetches its own picture, because each
  // post uses up the code.
  bool CanLogIn(const std::string& account, const std::string& password) {
    Browser browser(server.port());
    EXPECT_TRUE(browser.Get(kCaptchaPicture).ok);
    return TitleOf(LogIn(browser, account, password, "1234").body) == kBackOfficeTitle;
  }

  TestServer server{FixedCaptcha()};
};

TEST_F(RegistrationTest, NewAccountCanLogIn) {
  Browser browser(server.port());
  // Checked first, so that the later success comes from the registration and not from the demo
  // data.
  ASSERT_FALSE(CanLogIn("jlzuser1", "secret1"));
  const Answer answer = Register(browser, GoodForm("jlzuser1"));
  EXPECT_EQ(TitleOf(answer.body), kRegistrationDoneTitle);
  EXPECT_NE(answer.body.find("jlzuser1"), std::string::npos);
  EXPECT_TRUE(CanLogIn("jlzuser1", "secret1"));
  // A wrong password is refused for the new account.
  EXPECT_FALSE(CanLogIn("jlzuser1", "secret2"));
}

TEST_F(RegistrationTest, ChineseAccountPostedInGbkCanLogIn) {
  Browser browser(server.port());
  EXPECT_EQ(TitleOf(Register(browser, GoodForm("霁蓝舟用户")).body), kRegistrationDoneTitle);
  EXPECT_TRUE(CanLogIn("霁蓝舟用户", "secret1"));

  // A second, separate login opens the console. Its home page must show the account name as it was
  // stored.
  Browser console(server.port());
  ASSERT_TRUE(console.Get(kCaptchaPicture).ok);
  ASSERT_EQ(TitleOf(LogIn(console, "霁蓝舟用户", "secret1", "1234").body), kBackOfficeTitle);
  EXPECT_NE(console.Get("/User_User/Admin_Index_Main.asp").body.find("霁蓝舟用户"), std::string::npos);
}

TEST_F(RegistrationTest, TakenAccountIsRefused) {
  Browser first(server.port());
  ASSERT_EQ(TitleOf(Register(first, GoodForm("jlzuser2")).body), kRegistrationDoneTitle);
  Browser second(server.port());
  RegistrationForm again = GoodForm("jlzuser2");
  // The chained assignment sets both password fields to the same new value.
  again[kPassword] = again[kPasswordAgain] = "other-pass";
  const Answer answer = Register(second, again);
  EXPECT_EQ(TitleOf(answer.body), kRegistrationTitle);
  EXPECT_NE(answer.body.find("已被注册"), std::string::npos);
  // The refused second registration left the first account's password in place.
  EXPECT_TRUE(CanLogIn("jlzuser2", "secret1"));
  EXPECT_FALSE(CanLogIn("jlzuser2", "other-pass"));
  // The demo account is taken from the start.
  Browser third(server.port());
  EXPECT_NE(Register(third, GoodForm(kDemoAccount)).body.find("已被注册"), std::string::npos);
}

TEST_F(RegistrationTest, RefusedFormComesBackWithTheEntriesButNotThePasswords) {
  Browser browser(server.port());
  const Answer answer = Register(browser, With(kPasswordAgain, "secret2"));
  EXPECT_EQ(TitleOf(answer.body), kRegistrationTitle);
  EXPECT_NE(answer.body.find("两次输入的密码不一致"), std::string::npos);
  EXPECT_NE(answer.body.find("value=\"jlzuser1\""), std::string::npos);
  EXPECT_NE(answer.body.find("value=\"12345@qq.com\""), std::string::npos);
  // No password text comes back in the page, from either field.
  EXPECT_EQ(answer.body.find("secret1"), std::string::npos);
  // The refused form created no account.
  EXPECT_FALSE(CanLogIn("jlzuser1", "secret1"));
}

TEST_F(RegistrationTest, CaptchaIsCheckedAndUsedUpEitherWay) {
  Browser browser(server.port());
  // A wrong code is refused and creates no account.
  const Answer wrong = Register(browser, With(kCaptcha, "4321"));
  EXPECT_NE(wrong.body.find("验证码错误"), std::string::npos);
  EXPECT_FALSE(CanLogIn("jlzuser1", "secret1"));

  // A refused post used the captcha up: the same form without a new picture fails.
  Browser refused(server.port());
  // The QQ number "1" makes the post fail after its captcha was checked.
  ASSERT_EQ(TitleOf(Register(refused, With(kQq, "1")).body), kRegistrationTitle);
  // Posted without a new picture, so the session has no code left to match "1234".
  const Answer reused = refused.Post(kSave, Posted(GoodForm()));
  EXPECT_NE(reused.body.find("验证码错误"), std::string::npos);
  EXPECT_FALSE(CanLogIn("jlzuser1", "secret1"));
}

TEST_F(RegistrationTest, EchoedEntriesAreEscaped) {
  Browser browser(server.port());
  const Answer answer = Register(browser, With(kEmail, "\"><script>x</script>"));
  EXPECT_NE(answer.body.find("电子邮箱格式不正确"), std::string::npos);
  // The raw markup never appears; it comes back as entities inside the value attribute.
  EXPECT_EQ(answer.body.find("<script>x"), std::string::npos);
  EXPECT_NE(answer.body.find("&quot;&gt;&lt;script&gt;x"), std::string::npos);
}

}  // namespace
}  // namespace backoffice::testing
