// The session cookie and the login: what a browser of one session sees.
#include <gtest/gtest.h>

#include "pages.h"
#include "support.h"

namespace backoffice::testing {
namespace {

// These tests start a TestServer whose captcha is fixed to "1234" and drive it through Browser
// objects, each holding one session cookie. A login's outcome is read from the page title: the
// back office title means the login worked, and the login or login-failed title means it did not.
// Most tests follow the same order. They fetch the captcha so that it is bound to the session,
// call LogIn, then fetch the main page to see whether the session counts as logged in. The
// server's clock only moves when a test calls Advance, which lets the idle tests run without
// waiting.
constexpr char kLoginPage[] = "/User_User/Admin_Login.asp";
constexpr char kCaptcha[] = "/User_User/Admin_VerifyCode.asp";
constexpr char kMainPage[] = "/User_User/Admin_Index_Main.asp";

// Pinning the captcha lets a test type "1234" without reading the picture. All other options keep
// their defaults, including the twenty-minute session timeout that the lapse tests depend on.
Options FixedCaptcha() {
  Options options;
  options.captcha = "1234";
  return options;
}

class LoginTest : public ::testing::Test {
 protected:
  // The ASSERT stops the test before any Browser connects to a server that did not start.
  void SetUp() override { ASSERT_TRUE(server.started()); }
  // The server is a member, so each TEST_F gets its own server, sessions and clock, and nothing
  // carries over between tests.
  TestServer server{FixedCaptcha()};
};

TEST_F(LoginTest, FirstRequestSetsSessionCookieAndLaterOnesKeepIt) {
  Browser browser(server.port());
  const Answer first = browser.Get(kLoginPage);
  ASSERT_TRUE(first.ok);
  EXPECT_EQ(first.status, 200);
  // The browser sent no cookie on its first request, so the server has to issue one here.
  const std::string cookie = first.header("Set-Cookie");
  EXPECT_TRUE(cookie.starts_with(std::string(kSessionCookie) + "=")) << cookie;
  EXPECT_NE(cookie.find("path=/"), std::string::npos) << cookie;
  const std::string session = browser.session();
  // Twenty-four characters is the length of every id the server issues. The same length is checked
  // again after an unknown id is replaced and after a login.
  ASSERT_EQ(session.size(), 24u);

  const Answer second = browser.Get(kCaptcha);
  ASSERT_TRUE(second.ok);
  // A session the server already knows gets no Set-Cookie. A second cookie here would mean the
  // server lost track of the session.
  EXPECT_FALSE(second.headers.contains("Set-Cookie"));
  EXPECT_EQ(browser.session(), session);

  // An id the server never gave out counts as no session: a new one is set.
  Browser stranger(server.port());
  // set_session replaces the browser's cookie with an id the server never issued.
  stranger.set_session("NOSUCHSESSIONNOSUCHSESS");
  ASSERT_TRUE(stranger.Get(kLoginPage).ok);
  EXPECT_NE(stranger.session(), "NOSUCHSESSIONNOSUCHSESS");
  EXPECT_EQ(stranger.session().size(), 24u);
}

TEST_F(LoginTest, RightLoginAnswersTheBackOfficeFramePage) {
  Browser browser(server.port());
  ASSERT_TRUE(browser.Get(kLoginPage).ok);
  // Fetching the captcha is what binds "1234" to this session. Without it the login fails, as
  // LoginWithoutAnyCaptchaFails shows.
  ASSERT_TRUE(browser.Get(kCaptcha).ok);
  const Answer answer = LogIn(browser, kDemoAccount, kDemoPassword, "1234");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(TitleOf(answer.body), kBackOfficeTitle);
  // The byte length of the title is pinned, so any change to the text or encoding of
  // kBackOfficeTitle shows up here.
  EXPECT_EQ(std::string(kBackOfficeTitle).size(), 61u);
  EXPECT_NE(answer.body.find("Admin_Index_Top.asp?FengGe=5"), std::string::npos);
  EXPECT_NE(answer.body.find("Admin_Index_Main.asp"), std::string::npos);

  // The main page counts as logged in when it is not the login page and it shows the account name.
  const Answer main = browser.Get(kMainPage);
  EXPECT_NE(TitleOf(main.body), kLoginTitle);
  EXPECT_NE(main.body.find(kDemoAccount), std::string::npos);
}

// The login answer moves the session to a new id, so an id planted in the
// browser before the login (session fixation) is worth nothing after it;
// the cookie is out of the pages' scripts and other sites' posts.
TEST_F(LoginTest, TheLoginAnswerSetsANewSessionIdAndTheOldOneIsLeftBehind) {
  Browser browser(server.port());
  ASSERT_TRUE(browser.Get(kCaptcha).ok);
  // This is the id issued before the login, the one a browser could have been given in advance.
  const std::string planted = browser.session();
  const Answer answer = LogIn(browser, kDemoAccount, kDemoPassword, "1234");
  ASSERT_EQ(TitleOf(answer.body), kBackOfficeTitle);
  const std::string cookie = answer.header("Set-Cookie");
  EXPECT_NE(browser.session(), planted) << cookie;
  EXPECT_EQ(browser.session().size(), 24u);
  // Each attribute is searched for with its leading "; ", so it has to follow another part of the
  // cookie.
  for (const char* attribute : {"; path=/", "; HttpOnly", "; SameSite=Lax"}) {
    EXPECT_NE(cookie.find(attribute), std::string::npos) << cookie;
  }
  EXPECT_NE(TitleOf(browser.Get(kMainPage).body), kLoginTitle);
  Browser attacker(server.port());
  attacker.set_session(planted);
  // The second browser carries the pre-login id. The flag is set if the main page shows anything
  // other than the login page.
  const bool fixed = TitleOf(attacker.Get(kMainPage).body) != kLoginTitle;
  EXPECT_FALSE(fixed) << "the planted id became logged in";
  // RecordProperty adds these key and value pairs to the test's entry in the gtest report.
  RecordProperty("fault", "simulator: a session id planted before the login (session fixation); the cookie's reach");
  RecordProperty("bound", "a new id at the login; the cookie HttpOnly and SameSite=Lax");
  // Cutting after the first "; " drops the name=value pair. For example, "X=abc; path=/; HttpOnly;
  // SameSite=Lax" becomes "path=/; HttpOnly; SameSite=Lax".
  RecordProperty("measured", std::string(fixed ? "the planted id was logged in" : "the planted id stayed logged out") +
                                 "; " + cookie.substr(cookie.find(';') + 2));
}

TEST_F(LoginTest, CaptchaServesOneCheckOnly) {
  Browser browser(server.port());
  ASSERT_TRUE(browser.Get(kCaptcha).ok);
  EXPECT_EQ(TitleOf(LogIn(browser, kDemoAccount, kDemoPassword, "1234").body), kBackOfficeTitle);
  // No new captcha is fetched, so this try finds the captcha already used up by the successful
  // login.
  const Answer again = LogIn(browser, kDemoAccount, kDemoPassword, "1234");
  EXPECT_EQ(TitleOf(again.body), kLoginFailedTitle);
  EXPECT_NE(again.body.find("验证码错误"), std::string::npos);
}

TEST_F(LoginTest, FailedCheckUsesUpTheCaptchaToo) {
  Browser browser(server.port());
  ASSERT_TRUE(browser.Get(kCaptcha).ok);
  // The captcha is right and the password wrong. The check still uses up the captcha, so the fully
  // correct try on the next line fails too.
  const Answer wrong = LogIn(browser, kDemoAccount, "wrong-password", "1234");
  EXPECT_EQ(TitleOf(wrong.body), kLoginFailedTitle);
  EXPECT_NE(wrong.body.find("帐号或密码错误"), std::string::npos);
  EXPECT_EQ(TitleOf(LogIn(browser, kDemoAccount, kDemoPassword, "1234").body), kLoginFailedTitle);
  // A fresh picture makes the next try possible.
  ASSERT_TRUE(browser.Get(kCaptcha).ok);
  EXPECT_EQ(TitleOf(LogIn(browser, kDemoAccount, kDemoPassword, "1234").body), kBackOfficeTitle);
}

TEST_F(LoginTest, CaptchaBelongsToTheSessionThatFetchedIt) {
  Browser fetcher(server.port());
  ASSERT_TRUE(fetcher.Get(kCaptcha).ok);
  Browser other(server.port());
  ASSERT_TRUE(other.Get(kLoginPage).ok);
  // The two sessions must differ, or the checks below would prove nothing.
  ASSERT_NE(other.session(), fetcher.session());
  // This session never fetched a captcha, so the one bound to the fetcher's session does not help
  // it.
  EXPECT_EQ(TitleOf(LogIn(other, kDemoAccount, kDemoPassword, "1234").body), kLoginFailedTitle);
  // Nor did the other session's try use up this one's captcha.
  EXPECT_EQ(TitleOf(LogIn(fetcher, kDemoAccount, kDemoPassword, "1234").body), kBackOfficeTitle);
  // Being logged in is a matter of the session as well.
  EXPECT_EQ(TitleOf(other.Get(kMainPage).body), kLoginTitle);
  EXPECT_NE(TitleOf(fetcher.Get(kMainPage).body), kLoginTitle);
}

TEST_F(LoginTest, WrongEntriesFail) {
  struct Case {
    const char* what;
    std::string account, password, captcha;
  };
  const Case cases[] = {
      {"wrong captcha", kDemoAccount, kDemoPassword, "4321"},
      {"wrong password", kDemoAccount, "1234567", "1234"},
      {"account in another case", "JLZDEMO", kDemoPassword, "1234"},
      {"unknown account", "nobody1", kDemoPassword, "1234"},
      {"empty account", "", kDemoPassword, "1234"},
      {"empty password", kDemoAccount, "", "1234"},
      {"password with a trailing blank", kDemoAccount, std::string(kDemoPassword) + " ", "1234"},
  };
  // Each case gets a fresh browser and captcha, so a captcha used up by one case cannot make the
  // next case fail. The cases also show that the account name is compared case-sensitively and
  // that the password is not trimmed.
  for (const Case& c : cases) {
    Browser browser(server.port());
    ASSERT_TRUE(browser.Get(kCaptcha).ok);
    const Answer answer = LogIn(browser, c.account, c.password, c.captcha);
    ASSERT_TRUE(answer.ok) << c.what;
    EXPECT_EQ(TitleOf(answer.body), kLoginFailedTitle) << c.what;
    // A failed login leaves the session logged out.
    EXPECT_EQ(TitleOf(browser.Get(kMainPage).body), kLoginTitle) << c.what;
  }
}

TEST_F(LoginTest, LoginWithoutAnyCaptchaFails) {
  Browser browser(server.port());
  ASSERT_TRUE(browser.Get(kLoginPage).ok);
  EXPECT_EQ(TitleOf(LogIn(browser, kDemoAccount, kDemoPassword, "1234").body), kLoginFailedTitle);
}

TEST_F(LoginTest, SessionLapsesAfterTwentyIdleMinutes) {
  Browser browser(server.port());
  ASSERT_TRUE(browser.Get(kCaptcha).ok);
  ASSERT_EQ(TitleOf(LogIn(browser, kDemoAccount, kDemoPassword, "1234").body), kBackOfficeTitle);
  const std::string session = browser.session();

  // Each use starts the twenty minutes again.
  server.clock().Advance(std::chrono::minutes(19));
  // After the 19-minute wait, this use restarts the idle count.
  EXPECT_NE(TitleOf(browser.Get(kMainPage).body), kLoginTitle);
  server.clock().Advance(std::chrono::minutes(19));
  // By now 38 minutes have passed since the login, yet the session is still valid. That shows the
  // limit applies to idle time, not to the session's total age.
  EXPECT_NE(TitleOf(browser.Get(kMainPage).body), kLoginTitle);
  EXPECT_EQ(browser.session(), session);

  // Twenty-one idle minutes is more than the default twenty, so the session lapses.
  server.clock().Advance(std::chrono::minutes(21));
  const Answer lapsed = browser.Get(kMainPage);
  EXPECT_EQ(TitleOf(lapsed.body), kLoginTitle);
  EXPECT_NE(lapsed.body.find("登陆已超时"), std::string::npos);
  // The request that found the session lapsed is answered with a new session id.
  EXPECT_NE(browser.session(), session);
}

TEST_F(LoginTest, CaptchaOfALapsedSessionIsGone) {
  Browser browser(server.port());
  ASSERT_TRUE(browser.Get(kCaptcha).ok);
  // The captcha was stored with the session, so it lapses with it after twenty-one idle minutes.
  server.clock().Advance(std::chrono::minutes(21));
  EXPECT_EQ(TitleOf(LogIn(browser, kDemoAccount, kDemoPassword, "1234").body), kLoginFailedTitle);
}

}  // namespace
}  // namespace backoffice::testing
