// One server session across the browsers and the HTTP read: forms posted as
// GBK, cookies shared both ways, the login against the back office, and the
// HTTP read's bounds against servers that never answer or stop half-way.

#include <mutex>

#include "backoffice.h"
#include "platform/gtk/http.h"
#include "support/raw_server.h"
#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

constexpr char kSuccessTitle[] = "霁蓝舟建站--建站后台管理 【请用1024x768浏览，以获得最佳效果】";

class SessionTest : public BrowserTest {};

// What a route saw, read by the test after the browser's request.
struct Seen {
  std::mutex lock;
  std::string body;
  std::vector<std::string> cookies;
  void Record(const httplib::Request& request) {
    std::lock_guard<std::mutex> hold(lock);
    body = request.body;
    cookies.push_back(request.get_header_value("Cookie"));
  }
};

TEST_F(SessionTest, AFormOnAGbkPageIsPostedAsGbkBytes) {
  PageServer server;
  Seen seen;
  server.routes().Get("/gbk-form", [](const httplib::Request&, httplib::Response& response) {
    const std::string page =
        "<html><head><title>form</title></head><body><form method=post action=/post>"
        "<input type=text name=name><input type=text name=other></form></body></html>";
    response.set_content(page, "text/html; charset=gbk");
  });
  server.routes().Post("/post", [&](const httplib::Request& request, httplib::Response& response) {
    seen.Record(request);
    response.set_content("<html><head><title>posted</title></head></html>", "text/html; charset=gbk");
  });
  server.Start();
  const WindowHandle browser = OpenBrowser(server.Url("/gbk-form"));
  ASSERT_TRUE(WaitForPage(browser));
  ASSERT_TRUE(page->AttachToWindow(browser));
  page->SetTextInputValue(1, Gbk("中文"));
  page->SetTextInputValue(2, Gbk("a&b=c 霁"));
  const int loads = LoadsFinished(browser);
  page->SubmitForm(1);
  ASSERT_TRUE(WaitForPage(browser, loads));
  std::lock_guard<std::mutex> hold(seen.lock);
  EXPECT_EQ(seen.body, "name=%D6%D0%CE%C4&other=a%26b%3Dc+%F6%AB");
}

TEST_F(SessionTest, TheHttpReadAndTheBrowsersShareCookiesBothWays) {
  PageServer server;
  Seen captcha, check;
  server.routes().Get("/page", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "session=from-page; path=/");
    response.set_content("<html><head><title>page</title></head></html>", "text/html");
  });
  server.routes().Get("/captcha", [&](const httplib::Request& request, httplib::Response& response) {
    captcha.Record(request);
    response.set_header("Set-Cookie", "captcha=from-read; path=/");
    response.set_content("picture", "image/jpeg");
  });
  server.routes().Get("/check", [&](const httplib::Request& request, httplib::Response& response) {
    check.Record(request);
    response.set_content("<html><head><title>check</title></head></html>", "text/html");
  });
  server.Start();
  const WindowHandle browser = OpenBrowser(server.Url("/page"));
  ASSERT_TRUE(WaitForPage(browser));
  const platform::Bytes picture = host->HttpGet(server.Url("/captcha#fragment"));
  EXPECT_EQ(std::string(picture.begin(), picture.end()), "picture");
  ASSERT_TRUE(Load(browser, server.Url("/check")));
  std::scoped_lock hold(captcha.lock, check.lock);
  EXPECT_EQ(captcha.cookies, std::vector<std::string>{"session=from-page"});
  ASSERT_EQ(check.cookies.size(), 1u);
  EXPECT_NE(check.cookies[0].find("session=from-page"), std::string::npos) << check.cookies[0];
  EXPECT_NE(check.cookies[0].find("captcha=from-read"), std::string::npos) << check.cookies[0];
}

// A captcha address that redirects to another host: what that host sets
// stays with it, under the browser's rules (path, Secure), and never reaches
// the back office's pages.
TEST_F(SessionTest, CookiesSetOnARedirectStepBelongToTheHostThatSetThem) {
  PageServer server;
  Seen check, planted;
  std::string other;  // the same server under another host name, known once it listens
  server.routes().Get("/captcha", [&](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "own=1; path=/");
    response.set_redirect(other + "plant");
  });
  server.routes().Get("/plant", [&](const httplib::Request& request, httplib::Response& response) {
    planted.Record(request);
    response.headers.emplace("Set-Cookie", "ASPSESSIONID=planted; path=/");
    response.headers.emplace("Set-Cookie", "narrow=1; path=/elsewhere");
    response.headers.emplace("Set-Cookie", "secure=1; path=/; Secure");
    response.set_content("picture", "image/jpeg");
  });
  server.routes().Get("/check", [&](const httplib::Request& request, httplib::Response& response) {
    check.Record(request);
    response.set_content("<html><head><title>check</title></head></html>", "text/html");
  });
  server.Start();
  other = "http://localhost:" + server.Url("/").substr(server.Url("/").rfind(':') + 1);
  const WindowHandle browser = OpenBrowser(server.Url("/check"));
  ASSERT_TRUE(WaitForPage(browser));
  const platform::Bytes picture = host->HttpGet(server.Url("/captcha"));
  EXPECT_EQ(std::string(picture.begin(), picture.end()), "picture");
  ASSERT_TRUE(Load(browser, server.Url("/check")));
  ASSERT_TRUE(Load(browser, other + "check"));
  std::scoped_lock hold(check.lock, planted.lock);
  ASSERT_EQ(check.cookies.size(), 3u);
  EXPECT_EQ(check.cookies[1], "own=1") << "the back office's page got another host's cookies";
  EXPECT_EQ(check.cookies[2], "ASPSESSIONID=planted") << "the other host lost its own cookie or got one too many";
  EXPECT_EQ(planted.cookies, std::vector<std::string>{""}) << "the back office's cookies went to another host";
}

// The login of the client, step by step, against the simulator: the captcha
// belongs to the login page's session only when the read shares its cookies.
TEST_F(SessionTest, LogsInToTheBackOfficeWithTheCaptchaOfThePagesSession) {
  backoffice::Options options;
  options.port = 0;
  options.captcha = "1234";
  backoffice::BackOffice server(options);
  ASSERT_TRUE(server.Start());
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port()) + "/User_User/";
  const WindowHandle browser = OpenBrowser(base + "Admin_Login.asp");
  ASSERT_TRUE(WaitForPage(browser));
  // A read outside the page's session draws a captcha for another session.
  ASSERT_FALSE(gtk::HttpGetBytes(platform::HttpRequest::For(base + "Admin_VerifyCode.asp").value(), {}).empty());
  const auto log_in = [&] {
    page->AttachToWindow(browser);
    page->SetTextInputValue(1, backoffice::kDemoAccount);
    page->SetTextInputValue(2, backoffice::kDemoPassword);
    page->SetTextInputValue(3, "1234");
    const int loads = LoadsFinished(browser);
    page->SubmitForm(1);
    EXPECT_TRUE(WaitForPage(browser, loads));
    return page->GetTitle();
  };
  EXPECT_NE(log_in(), Gbk(kSuccessTitle));
  ASSERT_TRUE(Load(browser, base + "Admin_Login.asp"));
  const platform::Bytes picture = host->HttpGet(base + "Admin_VerifyCode.asp");
  ASSERT_GE(picture.size(), 2u);
  EXPECT_EQ(picture[0], 0xFF);
  EXPECT_EQ(picture[1], 0xD8);
  EXPECT_EQ(log_in(), Gbk(kSuccessTitle));
  server.Stop();
}

using jlz::testing::RawServer;

TEST(HttpReadTest, ServersThatNeverAnswerOrStopHalfWay) {
  // The seam's request with shorter bounds, so that the silent server costs a second.
  const auto request = [](const std::string& address) {
    platform::HttpRequest shortened = platform::HttpRequest::For(address).value();
    shortened.connect_timeout_ms = 2000;
    shortened.total_timeout_ms = 1000;
    return shortened;
  };
  RawServer silent("", RawServer::Behaviour::Silent);  // the connection waits in the backlog
  EXPECT_TRUE(gtk::HttpGetBytes(request(silent.Base() + "/x"), {}).empty());
  RawServer half("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhalf");
  const platform::Bytes body = gtk::HttpGetBytes(request(half.Base() + "/x"), {});
  EXPECT_EQ(std::string(body.begin(), body.end()), "half");
}

}  // namespace
}  // namespace jlz::webkit::testing
