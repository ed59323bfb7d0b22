/*
 * Decides whether two addresses share a site, and builds the Chinese reason text and the page
 * shown when a load fails. SameSite parses both addresses with SiteOf, which keeps only the
 * scheme, host and port, lower-cases the first two and fills in a default port. It then compares
 * those three parts, and either address failing to parse makes the answer false. LoadFailureReason
 * picks a sentence for the navigation status, and LoadErrorPage escapes the address and the reason
 * into a fixed page.
 */
#include "platform/common/browser_rules.h"

#include <optional>

#include "browser/text_rules.h"
#include "platform/vocabulary.h"

namespace jlz::common {
namespace {

struct Site {
  std::string scheme;
  std::string host;
  // Stays -1 when no port is written and the scheme is neither http nor https, so two such sites
  // still match on port.
  int port = -1;
};

// scheme://[userinfo@]host[:port][/path][?query][#fragment], read only as
// far as the site goes. Nothing when the address has no such parts.
std::optional<Site> SiteOf(std::string_view address) {
  const size_t colon = address.find("://");
  // A position of 0 rejects an address that begins with "://", which has no scheme.
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  Site site;
  site.scheme = text::AsciiLowered(address.substr(0, colon));
  // Any character other than a letter, a digit, '+', '-' or '.' rejects the address.
  for (char c : site.scheme) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!allowed) return std::nullopt;
  }
  std::string_view authority = address.substr(colon + 3);
  // The authority ends at the first '/', '?', '#' or backslash, or else runs to the end.
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view port;
  // The host keeps its brackets: "[::1]:8080" gives host "[::1]" and port "8080".
  if (!authority.empty() && authority.front() == '[') {  // an IPv6 address
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    site.host = text::AsciiLowered(authority.substr(0, close + 1));
    std::string_view rest = authority.substr(close + 1);
    // Anything after ']' other than ':' rejects the address.
    if (!rest.empty() && rest.front() != ':') return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
  } else {
    const size_t port_at = authority.find(':');
    site.host = text::AsciiLowered(authority.substr(0, port_at));
    if (port_at != std::string_view::npos) port = authority.substr(port_at + 1);
  }
  if (site.host.empty()) return std::nullopt;
  if (!port.empty()) {
    // At most five digits keeps the number at or below 99999, well inside int.
    if (port.size() > 5) return std::nullopt;
    int number = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + (c - '0');
    }
    site.port = number;
  } else if (site.scheme == "http") {
    site.port = 80;
  } else if (site.scheme == "https") {
    site.port = 443;
  }
  return site;
}

}  // namespace

bool SameSite(std::string_view page, std::string_view target) {
  const std::optional<Site> a = SiteOf(page);
  const std::optional<Site> b = SiteOf(target);
  return a && b && a->scheme == b->scheme && a->host == b->host && a->port == b->port;
}

std::string LoadFailureReason(std::uint32_t navigate_status, std::string_view detail) {
  std::string reason;
  switch (navigate_status) {
    case platform::kNavigateNameNotResolved: reason = "找不到服务器的地址，请检查网址和网络连接。"; break;
    case platform::kNavigateCannotConnect: reason = "服务器拒绝了连接，服务可能没有运行。"; break;
    case platform::kNavigateConnectionTimeout: reason = "服务器在规定时间内没有回应。"; break;
    case platform::kNavigateDataNotAvailable:
    case platform::kNavigateDownloadFailure: reason = "与服务器的连接中断了。"; break;
    case platform::kNavigateInvalidCertificate: reason = "无法建立可信的安全连接。"; break;
    // Statuses without a case of their own, including any unknown code, get the general sentence.
    default: reason = "网页无法载入。"; break;
  }
  // The detail follows in full-width brackets.
  if (!detail.empty()) reason += "（" + std::string(detail) + "）";
  return reason;
}

std::string LoadErrorPage(std::string_view address, std::string_view reason, std::string_view charset) {
  // The link's address is the same escaped text: inside a quoted attribute
  // the entities stand for the characters they replace.
  const std::string shown = text::EscapeHtml(address);
  // The charset is escaped too, since it sits inside a quoted attribute.
  return std::string(R"(<!DOCTYPE html><html><head><meta charset=")") + text::EscapeHtml(charset) +
         R"("><title>无法显示此网页</title>)" +
         R"(<style>body{font:14px sans-serif;margin:40px;color:#333;background:#fff})" +
         R"(h1{font-size:20px}.address{word-break:break-all;color:#555}</style></head><body>)" +
         "<h1>无法显示此网页</h1><p>无法连接到服务器，或者服务器没有回应。</p>" + "<p class=\"address\">地址：" +
         shown + "</p><p>原因：" + text::EscapeHtml(reason) + "</p>" + "<p><a id=\"reload\" href=\"" + shown +
         "\">重新载入</a></p></body></html>";
}

}  // namespace jlz::common
