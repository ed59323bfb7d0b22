// The Linux host's HTTP read against a one-shot server on 127.0.0.1, in
// what only this host does: its trace of a read without a whole answer, the
// redirects it follows itself (cookies per step, the seam's rules for each
// new address), and its wait beside the main loop. The request's head, the
// fragment, the schemes, the bound and the answers every host gives are
// rows of the conformance table (tests/platform/conformance).

#include "platform/gtk/http.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <utility>

#include "support/raw_server.h"

namespace jlz::gtk {
namespace {

using OneShotServer = jlz::testing::RawServer;

std::string AsText(const platform::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The request the seam's entry point makes of a web address.
platform::HttpRequest Request(const std::string& address) {
  return platform::HttpRequest::For(address).value();
}

// What the structured log received: the JLZ_FAILURE and MESSAGE fields of
// each entry of the program's domain.
std::vector<std::pair<std::string, std::string>> g_logged;

GLogWriterOutput RecordLog(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  std::string domain, kind, message;
  for (gsize i = 0; i < count; ++i) {
    const std::string key = fields[i].key;
    const std::string value = fields[i].length < 0 ? static_cast<const char*>(fields[i].value)
                                                   : std::string(static_cast<const char*>(fields[i].value),
                                                                 static_cast<size_t>(fields[i].length));
    if (key == "GLIB_DOMAIN") domain = value;
    if (key == "JLZ_FAILURE") kind = value;
    if (key == "MESSAGE") message = value;
  }
  if (domain == "jilanzhou") g_logged.emplace_back(kind, message);
  return g_log_writer_default(level, fields, count, nullptr);
}

// A read that got no whole answer is logged with its address, without the
// query or the cookies it sent; a whole answer, error page or not, is not.
TEST(HttpTest, AReadWithoutAWholeAnswerIsLogged) {
  g_log_set_writer_func(RecordLog, nullptr, nullptr);
  struct Case {
    const char* what;
    std::string answer;
    bool logged;
  };
  const Case cases[] = {
      {"a whole answer", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", false},
      {"an error page", "HTTP/1.0 500 Oops\r\nContent-Length: 4\r\n\r\noops", false},
      {"a transfer broken part-way", "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\npartial", true},
      {"nothing at all", "", true},
  };
  const CookieHooks cookies{[](const std::string&) { return std::string("ASPSESSIONID=cookie-value"); }, nullptr};
  for (const Case& c : cases) {
    g_logged.clear();
    OneShotServer server(c.answer);
    HttpGetBytes(Request(server.Base() + "/User_User/Admin_VerifyCode.asp?user=someone"), cookies);
    ASSERT_EQ(g_logged.size(), c.logged ? 1u : 0u) << c.what;
    if (!c.logged) continue;
    EXPECT_EQ(g_logged[0].first, "no-answer") << c.what;
    EXPECT_NE(g_logged[0].second.find(server.Base() + "/User_User/Admin_VerifyCode.asp"), std::string::npos)
        << g_logged[0].second;
    EXPECT_EQ(g_logged[0].second.find("someone"), std::string::npos) << g_logged[0].second;
    EXPECT_EQ(g_logged[0].second.find("cookie-value"), std::string::npos) << g_logged[0].second;
  }
}

// A captcha address that sends the read to another host must not let that
// host speak for the back office: each step sends the cookies of its own
// address and gives back what its answer set under that address.
TEST(HttpTest, EachRedirectStepHasTheCookiesOfItsOwnHost) {
  OneShotServer other("HTTP/1.0 200 OK\r\nSet-Cookie: ASPSESSIONID=planted; path=/\r\nContent-Length: 3\r\n\r\npic",
                      OneShotServer::Behaviour::Answer, {.host = "127.0.0.2"});
  OneShotServer office("HTTP/1.0 302 Found\r\nSet-Cookie: own=1; path=/\r\nLocation: " + other.Base() +
                       "/picture#x\r\nContent-Length: 0\r\n\r\n");
  std::vector<std::pair<std::string, std::string>> taken;
  CookieHooks cookies{[](const std::string& address) { return "for=" + address.substr(7, 9); },
                      [&](const std::string& address, const std::vector<std::string>& set) {
                        for (const std::string& line : set) taken.emplace_back(address, line);
                      }};
  const platform::Bytes body = HttpGetBytes(Request(office.Base() + "/User_User/Admin_VerifyCode.asp"), cookies);
  EXPECT_EQ(AsText(body), "pic");
  EXPECT_NE(office.request.find("Cookie: for=127.0.0.1\r\n"), std::string::npos) << office.request;
  EXPECT_EQ(other.request.rfind("GET /picture HTTP/1.0\r\n", 0), 0u) << other.request;
  EXPECT_NE(other.request.find("Cookie: for=127.0.0.2\r\n"), std::string::npos) << other.request;
  const std::vector<std::pair<std::string, std::string>> expected{
      {office.Base() + "/User_User/Admin_VerifyCode.asp", "own=1; path=/"},
      {other.Base() + "/picture", "ASPSESSIONID=planted; path=/"}};
  EXPECT_EQ(taken, expected);
}

// A redirect is followed only to a web address: one elsewhere (a file, an
// ftp server) leaves the redirect's own answer as the read's.
TEST(HttpTest, ARedirectAwayFromTheWebIsNotFollowed) {
  for (const char* location : {"file:///etc/hostname", "ftp://127.0.0.1/x"}) {
    OneShotServer server(std::string("HTTP/1.0 302 Found\r\nLocation: ") + location +
                         "\r\nContent-Length: 5\r\n\r\nmoved");
    EXPECT_EQ(AsText(HttpGetBytes(Request(server.Base() + "/x"), {})), "moved") << location;
  }
}

// The transfer runs beside the main loop: while a slow server takes its
// time, the loop goes on dispatching (the windows paint), and the read
// returns the picture only once it is in.
TEST(HttpTest, TheLoopRunsWhileASlowAnswerComes) {
  OneShotServer slow("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nslow", OneShotServer::Behaviour::Answer,
                     {.delay_ms = 800});
  int ticks = 0;
  const guint ticker = g_timeout_add(
      20,
      [](gpointer count) -> gboolean {
        ++*static_cast<int*>(count);
        return G_SOURCE_CONTINUE;
      },
      &ticks);
  int rounds = 0;
  const gint64 start = g_get_monotonic_time();
  const platform::Bytes body = HttpGetBytes(Request(slow.Base() + "/x"), {}, [&](const std::function<bool()>& done) {
    while (!done()) {
      g_main_context_iteration(nullptr, TRUE);
      ++rounds;
    }
  });
  const gint64 waited_ms = (g_get_monotonic_time() - start) / 1000;
  g_source_remove(ticker);
  EXPECT_EQ(AsText(body), "slow");
  EXPECT_GE(waited_ms, 700);
  EXPECT_GE(ticks, 10) << "the loop stood still during the read (" << rounds << " rounds)";
}

}  // namespace
}  // namespace jlz::gtk
