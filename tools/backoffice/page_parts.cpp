/*
 * Builds the pieces that the console's working pages share, on top of PageHead, PageFoot and
 * EscapeHtml. A page's title comes from the request's caption and its target with the server root
 * cut off. WorkingPage, ErrorPage and NotSavedPage wrap a body or messages in the common frame,
 * while LinkTo and NowStamp make query links and time stamps for page contents.
 */
#include "page_parts.h"

#include <ctime>

#include "pages.h"
#include "text.h"

namespace backoffice {

namespace {

constexpr std::string_view kServerRoot = "/User_User/";

// Keeps ASCII letters, digits, '-', '_' and '.', and writes every other byte as %XX in upper-case
// hex, one byte at a time: a space becomes "%20", and a two-byte GBK character becomes two
// escapes.
std::string PercentEncode(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                       byte == '-' || byte == '_' || byte == '.';
    if (plain) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace

std::string PageTitle(const SiteRequest& request) {
  std::string_view relative = request.target;
  // A target that does not start with the root, such as "/other.asp", stays whole in the title.
  if (relative.starts_with(kServerRoot)) relative.remove_prefix(kServerRoot.size());
  return std::string(request.name) + " - " + std::string(relative);
}

std::string WorkingPage(const SiteRequest& request, std::string_view notice, std::string_view body) {
  const std::string title = PageTitle(request);
  std::string html = PageHead(title) + "<h1>" + EscapeHtml(title) + "</h1>\r\n";
  if (!notice.empty()) html += "<div class=\"done\">" + EscapeHtml(notice) + "</div>\r\n";
  // `body` goes in as given, unescaped, so callers pass ready HTML; only the notice is escaped.
  html += body;
  html += "<div class=\"nav\"><a href=\"Admin_Index_Main.asp\">返回管理首页</a></div>\r\n";
  return html + PageFoot();
}

std::string ErrorPage(const std::vector<std::string>& messages) {
  std::string html = PageHead(kErrorTitle) + "<h1>操作失败</h1>\r\n<ul class=\"notice\">\r\n";
  for (const std::string& message : messages) html += "<li>" + EscapeHtml(message) + "</li>\r\n";
  return html +
         "</ul>\r\n<div class=\"nav\"><a href=\"javascript:history.back()\">返回上一页</a>，修改后重新提交。"
         "</div>\r\n" +
         PageFoot();
}

std::string NotSavedPage(const SiteStore& store) {
  return ErrorPage({"数据文件无法写入，本次修改没有保存（" + store.last_error() + "）。"});
}

std::string LinkTo(std::string_view script, const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string link(script);
  char separator = '?';
  for (const auto& [name, value] : pairs) {
    // Empty values are dropped together with their names, and the separator turns to '&' only
    // after a pair was written: page=2, key="" and q="a b" give "List.asp?page=2&q=a%20b" before
    // escaping. Names are not encoded.
    if (value.empty()) continue;
    link += separator + name + "=" + PercentEncode(value);
    separator = '&';
  }
  return EscapeHtml(link);
}

std::string NowStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The format yields 16 characters, well inside the 32-byte buffer.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace backoffice
