// Requests without a cookie, by the ten thousand: pictures open no session,
// and scripts that do open one never push out a logged-in session or one
// whose user has the captcha and has not logged in yet.
#include <gtest/gtest.h>

#include "pages.h"
#include "sessions.h"
#include "support.h"

namespace backoffice::testing {
namespace {

constexpr char kMainPage[] = "/User_User/Admin_Index_Main.asp";

TEST(SessionFlood, PicturesOpenNoSessionAndCookielessScriptsLeaveTheLoggedInOneAlone) {
  Options options;
  options.captcha = "1234";
  TestServer server(options);
  ASSERT_TRUE(server.started());
  Browser owner(server.port());
  ASSERT_TRUE(owner.Get("/User_User/Admin_VerifyCode.asp").ok);
  ASSERT_EQ(TitleOf(LogIn(owner, kDemoAccount, kDemoPassword, "1234").body), kBackOfficeTitle);
  // Someone who has the captcha and has not posted the login yet.
  Browser pending(server.port());
  ASSERT_TRUE(pending.Get("/User_User/Admin_VerifyCode.asp").ok);

  // One client that keeps its connections open and never sends a cookie.
  httplib::Client flood("127.0.0.1", server.port());
  flood.set_keep_alive(true);
  int with_cookie = 0;
  for (const char* picture : {"/User_User/images/bg.gif", "/User_User/images/muban/3.jpg", "/favicon.ico"}) {
    const auto answer = flood.Get(picture);
    ASSERT_TRUE(answer) << picture;
    with_cookie += answer->has_header("Set-Cookie") ? 1 : 0;
  }
  EXPECT_EQ(with_cookie, 0) << "a picture opened a session";

  // More cookieless script requests than the table holds sessions.
  constexpr int kFlood = static_cast<int>(SessionStore::kDefaultCapacity) + 100;
  int answered = 0;
  for (int i = 0; i < kFlood; ++i) {
    const auto answer = flood.Get("/User_User/Admin_Login.asp");
    if (answer && answer->has_header("Set-Cookie")) ++answered;
  }
  EXPECT_EQ(answered, kFlood) << "each opened a session of its own";
  const std::string page = owner.Get(kMainPage).body;
  EXPECT_NE(TitleOf(page), kLoginTitle) << "the flood logged the owner out";
  const bool pending_logged_in = TitleOf(LogIn(pending, kDemoAccount, kDemoPassword, "1234").body) == kBackOfficeTitle;
  EXPECT_TRUE(pending_logged_in) << "the flood spoilt a login under way";
  ::testing::Test::RecordProperty("fault", "simulator: " + std::to_string(kFlood) +
                                               " cookieless requests, pictures and scripts, while a user is logged in");
  ::testing::Test::RecordProperty(
      "bound", "pictures open no session; a full table gives up anonymous sessions, never one waiting for its login");
  ::testing::Test::RecordProperty(
      "measured", std::string(with_cookie == 0 ? "no picture opened a session; " : "a picture opened a session; ") +
                      (TitleOf(page) != kLoginTitle ? "the user stayed logged in" : "the user was logged out") +
                      (pending_logged_in ? "; the pending login succeeded" : "; the pending login failed"));
}

}  // namespace
}  // namespace backoffice::testing
