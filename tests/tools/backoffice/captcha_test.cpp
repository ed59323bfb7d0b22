// The captcha picture: a small JPEG that shows the session's digits.
#include <gtest/gtest.h>

#include "captcha.h"
#include "pages.h"
#include "platform/vocabulary.h"
#include "support.h"

namespace backoffice::testing {
namespace {

// The address every test here fetches the captcha picture from.
constexpr char kCaptcha[] = "/User_User/Admin_VerifyCode.asp";

// Runs without a server. Each of the eight texts is drawn with four seeds, encoded to JPEG and
// decoded, and ReadCaptcha must give back exactly the text. The check therefore works on decoded
// pixels, JPEG losses included, not on the drawn image.
TEST(CaptchaPicture, ShowsItsDigitsLegibly) {
  const char* const texts[] = {"0123", "4567", "8901", "2345", "6789", "1111", "0000", "9876"};
  // The seed goes on counting across texts, so all 32 pictures get distinct seeds: "0123" uses 1
  // to 4, "4567" uses 5 to 8, and "9876" ends at 32.
  std::uint32_t seed = 1;
  for (const char* text : texts) {
    // Several seeds each: colours, speckles and offsets change, the digits not.
    for (int n = 0; n < 4; ++n, ++seed) {
      const std::string jpeg = EncodeJpeg(DrawCaptcha(text, seed), 85);
      const DecodedJpeg picture = DecodeJpeg(jpeg);
      ASSERT_TRUE(picture.ok) << text;
      EXPECT_EQ(picture.width, kCaptchaWidth);
      EXPECT_EQ(picture.height, kCaptchaHeight);
      // The seed is streamed so a failing picture can be drawn again on its own.
      EXPECT_EQ(ReadCaptcha(picture), text) << "seed " << seed;
    }
  }
}

// The cache headers make a browser fetch a new picture each time rather than show an old one. FF
// D8 is the JPEG start-of-image marker.
TEST(CaptchaPicture, ServedFreshAsUncachedJpegOfSixtyByThirteen) {
  TestServer server;
  ASSERT_TRUE(server.started());
  Browser browser(server.port());
  const Answer answer = browser.Get(kCaptcha);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.header("Content-Type"), "image/jpeg");
  EXPECT_NE(answer.header("Cache-Control").find("no-cache"), std::string::npos);
  EXPECT_NE(answer.header("Cache-Control").find("no-store"), std::string::npos);
  EXPECT_EQ(answer.header("Pragma"), "no-cache");
  EXPECT_FALSE(answer.header("Expires").empty());
  // Stops the test on a body shorter than the marker before its first two bytes are compared.
  ASSERT_GE(answer.body.size(), 2u);
  EXPECT_EQ(answer.body.substr(0, 2), "\xFF\xD8");
  const DecodedJpeg picture = DecodeJpeg(answer.body);
  ASSERT_TRUE(picture.ok);
  EXPECT_EQ(picture.warnings, 0);
  EXPECT_EQ(picture.width, 60);
  EXPECT_EQ(picture.height, 13);
  // Without a fixed captcha the digits are random, so only their count is checked.
  EXPECT_EQ(ReadCaptcha(picture).size(), 4u);
}

// After a newer picture has been served, the digits of an older one are refused at login.
TEST(CaptchaPicture, RandomCaptchaCanBeReadOffThePictureAndEachPictureReplacesTheLast) {
  TestServer server;
  ASSERT_TRUE(server.started());
  Browser browser(server.port());
  const std::string first = ReadCaptcha(DecodeJpeg(browser.Get(kCaptcha).body));
  ASSERT_EQ(first.size(), 4u);
  // Fetch until the digits differ (one chance in ten thousand that they do not).
  std::string second = first;
  // At most five further fetches. If all six pictures showed the same digits, the ASSERT_NE below
  // fails.
  for (int i = 0; i < 5 && second == first; ++i) second = ReadCaptcha(DecodeJpeg(browser.Get(kCaptcha).body));
  ASSERT_NE(second, first);
  // The stale digits from the first picture must not log in.
  EXPECT_EQ(TitleOf(LogIn(browser, kDemoAccount, kDemoPassword, first).body), kLoginFailedTitle);

  // A fresh picture after the failed login, whose digits are accepted.
  const std::string third = ReadCaptcha(DecodeJpeg(browser.Get(kCaptcha).body));
  EXPECT_EQ(TitleOf(LogIn(browser, kDemoAccount, kDemoPassword, third).body), kBackOfficeTitle);
}

// A fixed captcha is shown unchanged on every fetch.
TEST(CaptchaPicture, FixedCaptchaIsWhatThePictureShows) {
  Options options;
  options.captcha = "3907";
  TestServer server(options);
  ASSERT_TRUE(server.started());
  Browser browser(server.port());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadCaptcha(DecodeJpeg(browser.Get(kCaptcha).body)), "3907");
}

// The comma-separated list is used one entry per fetch, and the last entry serves every later
// fetch: the fourth fetch shows "3333" again.
TEST(CaptchaPicture, FixedCaptchasAreDrawnInTurnAndTheLastRepeats) {
  Options options;
  options.captcha = "1111,2222,3333";
  TestServer server(options);
  ASSERT_TRUE(server.started());
  Browser browser(server.port());
  for (const char* expected : {"1111", "2222", "3333", "3333"}) {
    EXPECT_EQ(ReadCaptcha(DecodeJpeg(browser.Get(kCaptcha).body)), expected);
  }
}

// A hand-written HTTP/1.0 request that carries the browser's session cookie as its only link to
// the session. The server must answer and close without handing out a new cookie, so the picture's
// digits are stored for the existing session.
TEST(CaptchaPicture, ClientsHttp10RequestWithTheSessionCookieGetsThePicture) {
  Options options;
  options.captcha = "1234";
  TestServer server(options);
  ASSERT_TRUE(server.started());
  Browser browser(server.port());
  // This GET gives the browser its session cookie.
  ASSERT_TRUE(browser.Get("/User_User/Admin_Login.asp").ok);
  const RawExchange exchange = ExchangeRaw(server.port(),
                                           std::string("GET /User_User/Admin_VerifyCode.asp HTTP/1.0\r\n") +
                                               "User-Agent: " + jlz::platform::kHttpUserAgent + "\r\n" +
                                               "Accept: */*\r\nPragma: no-cache\r\nHost: 127.0.0.1\r\n"
                                               "Cookie: " +
                                               std::string(kSessionCookie) + "=" + browser.session() + "\r\n\r\n",
                                           std::chrono::milliseconds(5000));
  EXPECT_TRUE(exchange.closed);
  const auto [head, body] = SplitHead(exchange.received);
  // Either protocol version is accepted in the status line, as long as the status is 200.
  EXPECT_TRUE(head.starts_with("HTTP/1.0 200") || head.starts_with("HTTP/1.1 200")) << head;
  EXPECT_EQ(head.find("Set-Cookie"), std::string::npos);
  EXPECT_EQ(ReadCaptcha(DecodeJpeg(body)), "1234");
  // The picture belonged to the browser's session, which can now log in.
  EXPECT_EQ(TitleOf(LogIn(browser, kDemoAccount, kDemoPassword, "1234").body), kBackOfficeTitle);
}

}  // namespace
}  // namespace backoffice::testing
