// The HTTP read against a one-shot server on 127.0.0.1: the request as the
// captcha needs it, cookies through the hooks, and answers that are errors,
// broken, too large or absent.

#include "platform/gtk/http.h"

#include <gtest/gtest.h>

#include "support/raw_server.h"

namespace jlz::gtk {
namespace {

using OneShotServer = jlz::testing::RawServer;

// Turns the body bytes into a string so that comparisons print readable text when they fail.
std::string AsText(const platform::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(HttpTest, SendsTheCaptchaRequestAndSharesCookies) {
  // The canned answer carries one Set-Cookie header, which must reach the second hook unchanged,
  // attributes included.
  OneShotServer server("HTTP/1.0 200 OK\r\nSet-Cookie: ASPSESSIONID=abc; path=/\r\nContent-Length: 5\r\n\r\nhello");
  std::vector<std::string> taken;
  // The first hook supplies the value sent in the Cookie header; the second receives every
  // Set-Cookie value of the answer.
  CookieHooks cookies{[](const std::string&) { return std::string("ASPSESSIONID=old"); },
                      [&](const std::string&, const std::vector<std::string>& set) { taken = set; }};
  // The fragment "#part" must not reach the server: the request line checked below ends at the
  // query.
  const platform::Bytes body = HttpGetBytes(server.Base() + "/User_User/Admin_VerifyCode.asp?r=1#part", cookies);
  EXPECT_EQ(AsText(body), "hello");
  const std::string& r = server.request;
  // rfind from position 0 returning 0 means the request starts with exactly this line.
  EXPECT_EQ(r.rfind("GET /User_User/Admin_VerifyCode.asp?r=1 HTTP/1.0\r\n", 0), 0u) << r;
  for (const char* header : {"User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n", "Accept: */*\r\n",
                             "Pragma: no-cache\r\n", "Cache-Control: no-cache\r\n", "Cookie: ASPSESSIONID=old\r\n"}) {
    EXPECT_NE(r.find(header), std::string::npos) << header << " in\n" << r;
  }
  EXPECT_EQ(taken, std::vector<std::string>{"ASPSESSIONID=abc; path=/"});
}

TEST(HttpTest, WhateverArrivesIsTheAnswer) {
  struct Case {
    const char* what;
    std::string answer;
    std::string body;
  };
  // Each answer's body comes back as received: a 404 still yields its body, a Content-Length of
  // 100 with only 7 bytes sent yields those 7, and no answer yields an empty body.
  const Case cases[] = {
      {"an error page", "HTTP/1.0 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing", "missing"},
      {"a transfer broken part-way", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\npartial", "partial"},
      {"nothing at all", "", ""},
  };
  for (const Case& c : cases) {
    OneShotServer server(c.answer);
    EXPECT_EQ(AsText(HttpGetBytes(server.Base() + "/x", {})), c.body) << c.what;
  }
}

TEST(HttpTest, BoundedBodyAndOnlyWebAddresses) {
  // No Content-Length here, so only the limit can end the read of the 4096 bytes.
  OneShotServer server("HTTP/1.0 200 OK\r\n\r\n" + std::string(4096, 'x'));
  HttpLimits limits;
  limits.max_body_bytes = 1000;
  EXPECT_LE(HttpGetBytes(server.Base() + "/big", {}, limits).size(), 1000u);
  // A file address is refused outright with an empty body.
  EXPECT_TRUE(HttpGetBytes("file:///etc/passwd", {}).empty());
}

}  // namespace
}  // namespace jlz::gtk
