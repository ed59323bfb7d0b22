// Misbehaviour on request: slow, hanging, cut-off answers, bad captcha
// pictures and broken encodings, each as the command line sets it.
#include <gtest/gtest.h>

#include "captcha.h"
#include "pages.h"
#include "support.h"
#include "text.h"

namespace backoffice::testing {
namespace {

using std::chrono::milliseconds;

// Each test switches on one fault in Options, starts its own TestServer and checks what a client
// receives. The check goes either through Browser or through ExchangeRaw, which reports the
// received bytes and whether the connection closed or timed out within a set wait. The requests
// ask for Connection: close, so a finished answer ends with the server closing the socket. This is
// how a complete answer is told apart from a hang. The faults covered are a pause, a hang, a path
// filter, truncation, a garbage or cut-off captcha picture, and a mislabelled or invalid encoding.
constexpr char kLoginPage[] = "/User_User/Admin_Login.asp";
constexpr char kCaptcha[] = "/User_User/Admin_VerifyCode.asp";

// Connection: close makes the end of an answer show up as the socket closing.
std::string GetRequest(const std::string& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// Returns the header's value text, or an empty string when the header is absent. For example,
// "Content-Length: 512\r\n" gives "512", because the search for "\r\n" starts at the key.
std::string ContentLength(const std::string& head) {
  const std::string key = "Content-Length: ";
  const auto at = head.find(key);
  return at == std::string::npos ? std::string()
                                 : head.substr(at + key.size(), head.find("\r\n", at) - at - key.size());
}

// In C++20, u8 literals are char8_t. The cast lets them compare against std::string bodies byte
// for byte.
std::string Utf8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

TEST(Misbehaviour, SlowAnswersArriveWholeButLate) {
  Options options;
  // The 1500 ms pause is well beyond the 200 ms wait used below.
  options.slow = milliseconds(1500);
  TestServer server(options);
  ASSERT_TRUE(server.started());
  // The server cannot be faster than its own pause, so a short wait sees nothing yet.
  const RawExchange impatient = ExchangeRaw(server.port(), GetRequest(kLoginPage), milliseconds(200));
  EXPECT_TRUE(impatient.timed_out);
  EXPECT_EQ(impatient.received, "");
  Browser patient(server.port());
  const Answer answer = patient.Get(kLoginPage);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(TitleOf(answer.body), kLoginTitle);
}

TEST(Misbehaviour, HangingServerNeverAnswersYetStops) {
  Options options;
  options.hang = true;
  TestServer server(options);
  ASSERT_TRUE(server.started());
  const RawExchange exchange = ExchangeRaw(server.port(), GetRequest(kLoginPage), milliseconds(500));
  EXPECT_TRUE(exchange.timed_out);
  // The connection is still open, so the server is holding the request rather than having answered
  // with nothing.
  EXPECT_FALSE(exchange.closed);
  EXPECT_EQ(exchange.received, "");
  // Several requests held at once still let it stop.
  std::vector<std::thread> waiting;
  for (int i = 0; i < 3; ++i) {
    // The port is captured by value. Each thread holds its request for up to 3000 ms.
    waiting.emplace_back([port = server.port()] { ExchangeRaw(port, GetRequest(kCaptcha), milliseconds(3000)); });
  }
  // The pause gives the three threads time to connect, so StopOrDie has held requests in front of
  // it when it is called.
  std::this_thread::sleep_for(milliseconds(100));
  server.StopOrDie();
  for (auto& thread : waiting) thread.join();
}

TEST(Misbehaviour, OnlyLimitsTheMisbehaviourToMatchingPaths) {
  // The loop runs once with a hang and once with a one-minute pause. Both are limited to paths
  // matching "VerifyCode".
  for (const bool hang : {true, false}) {
    Options options;
    options.captcha = "1234";
    options.hang = hang;
    // A minute's pause makes it certain that the 300 ms captcha wait times out.
    options.slow = hang ? milliseconds(0) : milliseconds(60'000);
    options.only = "VerifyCode";
    TestServer server(options);
    ASSERT_TRUE(server.started());
    const RawExchange login = ExchangeRaw(server.port(), GetRequest(kLoginPage), milliseconds(5000));
    // The login page is outside the filter, so it arrives whole and the connection closes within
    // the wait.
    EXPECT_TRUE(login.closed) << hang;
    EXPECT_NE(login.received.find(kLoginTitle), std::string::npos) << hang;
    const RawExchange captcha = ExchangeRaw(server.port(), GetRequest(kCaptcha), milliseconds(300));
    EXPECT_TRUE(captcha.timed_out) << hang;
    EXPECT_EQ(captcha.received, "") << hang;
    // A pause of a minute ends with the server, too.
    server.StopOrDie();
  }
}

TEST(Misbehaviour, TruncateSendsHalfTheBodyAndCloses) {
  Options options;
  options.truncate = true;
  TestServer server(options);
  ASSERT_TRUE(server.started());
  // LoginPage({}) builds the same body the server sends, which serves as the reference here.
  const std::string whole = LoginPage({});
  const RawExchange exchange = ExchangeRaw(server.port(), GetRequest(kLoginPage), milliseconds(5000));
  EXPECT_TRUE(exchange.closed);
  const auto [head, body] = SplitHead(exchange.received);
  EXPECT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
  // Content-Length still gives the full size while the body stops at half of it. For example, a
  // 2001-byte page is announced as 2001 but sends 1000 bytes, because the halving uses integer
  // division.
  EXPECT_EQ(ContentLength(head), std::to_string(whole.size()));
  EXPECT_EQ(body, whole.substr(0, whole.size() / 2));

  // The picture is cut the same way.
  const RawExchange picture = ExchangeRaw(server.port(), GetRequest(kCaptcha), milliseconds(5000));
  const auto [picture_head, picture_body] = SplitHead(picture.received);
  EXPECT_TRUE(picture.closed);
  ASSERT_FALSE(ContentLength(picture_head).empty());
  EXPECT_EQ(picture_body.size(), std::stoul(ContentLength(picture_head)) / 2);
}

TEST(Misbehaviour, CaptchaGarbageIsNoPictureButStillSetsTheCaptcha) {
  Options options;
  options.captcha = "1234";
  // With garbage, the captcha answer is labelled as HTML and is no picture at all.
  options.captcha_fault = CaptchaFault::kGarbage;
  TestServer server(options);
  ASSERT_TRUE(server.started());
  Browser browser(server.port());
  const Answer answer = browser.Get(kCaptcha);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.header("Content-Type"), "text/html; charset=gbk");
  // "\xFF\xD8" is the JPEG start-of-image marker, and "\xFF\xD9" further down is its end marker.
  EXPECT_FALSE(answer.body.starts_with("\xFF\xD8"));
  EXPECT_FALSE(DecodeJpeg(answer.body).ok);
  // The picture is garbage but the code is still stored in the session, so the login succeeds.
  EXPECT_EQ(TitleOf(LogIn(browser, kDemoAccount, kDemoPassword, "1234").body), kBackOfficeTitle);
}

TEST(Misbehaviour, CaptchaTruncatedIsHalfAJpeg) {
  Options options;
  options.captcha = "1234";
  options.captcha_fault = CaptchaFault::kTruncated;
  TestServer server(options);
  ASSERT_TRUE(server.started());
  Browser browser(server.port());
  const Answer answer = browser.Get(kCaptcha);
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.header("Content-Type"), "image/jpeg");
  EXPECT_TRUE(answer.body.starts_with("\xFF\xD8"));
  EXPECT_FALSE(answer.body.ends_with("\xFF\xD9"));
  // A picture of the same code is encoded here to give a reference size, and the cut-off body must
  // be smaller than three quarters of it.
  const std::size_t whole = EncodeJpeg(DrawCaptcha("1234", 7), 85).size();
  EXPECT_LT(answer.body.size(), whole * 3 / 4);
  const DecodedJpeg picture = DecodeJpeg(answer.body);
  // A cut-off JPEG must either fail to decode or decode with warnings.
  EXPECT_TRUE(!picture.ok || picture.warnings > 0);
}

TEST(Misbehaviour, BrokenEncodingUtf8SendsUtf8UnderAGbkLabel) {
  Options options;
  options.captcha = "1234";
  options.broken_encoding = BrokenEncoding::kUtf8;
  TestServer server(options);
  ASSERT_TRUE(server.started());
  Browser browser(server.port());
  const Answer page = browser.Get(kLoginPage);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=gbk");
  // The body is UTF-8, even though both the header and the page's meta tag declare gbk.
  EXPECT_EQ(TitleOf(page.body), Utf8(u8"霁蓝舟建站--用户登陆"));
  EXPECT_NE(page.body.find("charset=gbk"), std::string::npos);

  // The captcha is a picture as ever; the login works, but its answer's title
  // is no longer the back office's in GBK.
  EXPECT_TRUE(DecodeJpeg(browser.Get(kCaptcha).body).ok);
  const Answer frame = LogIn(browser, kDemoAccount, kDemoPassword, "1234");
  EXPECT_EQ(TitleOf(frame.body), Utf8(u8"霁蓝舟建站--建站后台管理 【请用1024x768浏览，以获得最佳效果】"));
  // The title's bytes are UTF-8, so they no longer match kBackOfficeTitle.
  EXPECT_NE(TitleOf(frame.body), kBackOfficeTitle);
}

TEST(Misbehaviour, BrokenEncodingInvalidBreaksEveryChineseCharacter) {
  Options options;
  options.broken_encoding = BrokenEncoding::kInvalid;
  TestServer server(options);
  ASSERT_TRUE(server.started());
  Browser browser(server.port());
  const std::string whole = LoginPage({});
  const Answer page = browser.Get(kLoginPage);
  // The invalid encoding keeps the page the same length as the normal one, so the bad bytes
  // replace the good ones one for one.
  EXPECT_EQ(page.body.size(), whole.size());
  EXPECT_FALSE(IsValidGbk(page.body));
  EXPECT_NE(TitleOf(page.body), kLoginTitle);
  // The markup around the text is intact.
  EXPECT_NE(page.body.find("<input type=\"text\" name=\"UserName\""), std::string::npos);
  EXPECT_EQ(page.body.find("霁"), std::string::npos);
}

}  // namespace
}  // namespace backoffice::testing
