// The browser rules every host applies: the page for an address that
// cannot be loaded keeps the address and the reason as text, and which
// addresses count as the page's own site.

#include <set>

#include <gtest/gtest.h>

#include "platform/common/browser_rules.h"
#include "platform/vocabulary.h"

namespace jlz::common {
namespace {

TEST(LoadErrorPage, ShowsTheAddressAndTheReasonAsTextOnly) {
  const std::string page = LoadErrorPage("http://h/\"><script>alert(1)</script>", "<b>refused</b> '", "gbk");
  EXPECT_EQ(page.find("<script>"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("href=\"http://h/&quot;&gt;&lt;script&gt;"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;refused"), std::string::npos);
  EXPECT_NE(page.find("&lt;b&gt;refused&lt;/b&gt; &#39;"), std::string::npos);
  EXPECT_NE(page.find("重新载入"), std::string::npos);
  EXPECT_NE(page.find("<meta charset=\"gbk\">"), std::string::npos);
}

TEST(LoadFailureReason, SaysWhatHappenedInChineseAndKeepsTheEnginesWords) {
  EXPECT_EQ(LoadFailureReason(platform::kNavigateCannotConnect, "Connection refused"),
            "服务器拒绝了连接，服务可能没有运行。（Connection refused）");
  EXPECT_EQ(LoadFailureReason(platform::kNavigateConnectionTimeout, ""), "服务器在规定时间内没有回应。");
  // The statuses a host reports each have words of their own; any other
  // code (an HTTP status, one we do not know) a plain one.
  std::set<std::string> reasons;
  for (const std::uint32_t status :
       {platform::kNavigateNameNotResolved, platform::kNavigateCannotConnect, platform::kNavigateConnectionTimeout,
        platform::kNavigateDownloadFailure, platform::kNavigateInvalidCertificate, 0x800C0FFFu}) {
    reasons.insert(LoadFailureReason(status, ""));
  }
  EXPECT_EQ(reasons.size(), 6u);
}

TEST(SameSite, SchemeHostAndPortDecide) {
  struct Case {
    const char* page;
    const char* target;
    bool same;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8700/User_User/a.asp", "http://127.0.0.1:8700/User_User/b.asp?x=1", true},
      {"http://Example.com/a", "http://example.com:80/b", true},
      {"https://example.com/a", "https://example.com:443/", true},
      {"http://127.0.0.1:8700/a", "http://127.0.0.1:8701/a", false},
      {"http://127.0.0.1:8700/a", "https://127.0.0.1:8700/a", false},
      {"http://example.com/a", "http://example.com.evil.test/a", false},
      {"http://example.com/a", "javascript:alert(1)", false},
      {"http://example.com/a", "not an address", false},
      {"about:blank", "http://example.com/", false},
      {"http://user@example.com/a", "http://example.com/b", true},
      {"http://example.com@evil.test/a", "http://example.com/a", false},
      {"http://[::1]:8700/a", "http://[::1]:8700/b", true},
      {"http://[::1]:8700/a", "http://[::1]/b", false},
      {"http://example.com:80x/a", "http://example.com/a", false},
      {"http:///a", "http:///a", false},
      {"HTTP://EXAMPLE.COM/a", "http://example.com/b", true},
      {"http://example.com\\@evil.test/", "http://evil.test/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameSite(c.page, c.target), c.same) << c.page << " / " << c.target;
}

}  // namespace
}  // namespace jlz::common
