/*
 * Renders the simulated site's back-office pages. SitePage picks a page from the request's script
 * and its menu parameter: a settings page first, then a collection when no menu is given, then the
 * fixed route table, and no answer when none fits. Pages that take posts run SaveSettings before
 * rendering. A refused post returns its error page in place of the form, and an accepted one shows
 * the saved notice with the form built from the stored values. Most page bodies are wrapped by
 * WorkingPage or begun with PageHead, while the layout frame set writes its own document.
 */
#include "site_pages.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "list_pages.h"
#include "page_parts.h"
#include "pages.h"
#include "text.h"

namespace backoffice {

const char kErrorTitle[] = "霁蓝舟建站--错误提示";
const char kSavedNotice[] = "保存成功";
const char kDeletedNotice[] = "删除成功";

namespace {

// Only the system log route uses this; the value travels in SiteAnswer beside the page.
constexpr int kSlowPageMs = 2000;
// With 4 per row, template 1 opens a row, 4 closes it and 5 opens the next.
constexpr int kTemplatesPerRow = 4;

// Neither part is escaped here; callers pass escaped text or markup of their own.
std::string Row(std::string_view label, std::string_view html) {
  return "<tr><td>" + std::string(label) + "</td><td>" + std::string(html) + "</td></tr>\r\n";
}

// Reads the posted fields, checks them all, and saves them only when every
// one is right. The error page, or empty text after a save.
std::string SaveSettings(SiteStore& store, const SiteRequest& request, std::span<const char* const> keys) {
  Values values;
  std::vector<std::string> errors;
  for (const char* key : keys) {
    // Each key must name a setting field, because the result of FindSettingField is dereferenced
    // directly.
    const Field& field = *FindSettingField(key);
    values[key] = PostedValue(field, request.params);
    // Every field is checked even after one fails, so the error page lists them all.
    if (std::string error = CheckField(field, values[key]); !error.empty()) errors.push_back(error);
  }
  // One wrong field blocks the whole save: nothing is written.
  if (!errors.empty()) return ErrorPage(errors);
  // The store may still refuse the save, and then NotSavedPage is the answer.
  if (!store.SaveSettings(request.account, values)) return NotSavedPage(store);
  return {};
}

std::string SettingsForm(SiteStore& store, const SiteRequest& request, const SettingsPage& page) {
  std::string notice;
  // A POST saves before the form is built, so the inputs below show the values just stored.
  if (request.method == "POST") {
    if (std::string refused = SaveSettings(store, request, page.keys); !refused.empty()) return refused;
    notice = kSavedNotice;
  }
  std::string html = "<form name=\"SheZhi\" method=\"post\" action=\"" + EscapeHtml(page.script) +
                     "\">\r\n<table class=\"form\">\r\n<tr><th colspan=\"2\">" + std::string(request.name) +
                     "</th></tr>\r\n";
  for (const char* key : page.keys) {
    const Field& field = *FindSettingField(key);
    // Each input is filled from the stored setting, not from the post.
    html += Row(std::string(field.label) + "：", FieldInput(field, store.Setting(request.account, key)));
  }
  html += Row("&nbsp;", "<input type=\"submit\" value=\"保存设置\"> <input type=\"reset\" value=\"重置\">");
  return WorkingPage(request, notice, html + "</table>\r\n</form>\r\n");
}

std::string Templates(SiteStore& store, const SiteRequest& request) {
  std::string notice;
  if (request.method == "POST") {
    static const char* const kKeys[] = {"MuBan"};
    if (std::string refused = SaveSettings(store, request, kKeys); !refused.empty()) return refused;
    notice = kSavedNotice;
  }
  // Read after any save, so the checked radio and the current label follow the new choice.
  const int chosen = SiteTemplateNumber(store, request.account);
  std::string html =
      "<form name=\"MuBan\" method=\"post\" action=\"Admin_XuanZeWangZhanMuBan.asp\">\r\n<table class=\"grid\">\r\n";
  // For n = 6 with 4 per row, 6 % 4 is 2, so the cell joins the row opened at 5.
  for (int n = 1; n <= kTemplateCount; ++n) {
    const std::string number = std::to_string(n);
    if (n % kTemplatesPerRow == 1) html += "<tr>";
    html += "<td><img src=\"images/muban/" + number + ".jpg\" width=\"120\" height=\"90\" alt=\"" + TemplateAt(n).name +
            "\"><br><label><input type=\"radio\" name=\"MuBan\" value=\"" + number + "\"" +
            (n == chosen ? " checked" : "") + ">" + number + ". " + TemplateAt(n).name + "</label>" +
            (n == chosen ? "<br><b>（当前使用）</b>" : "") + "</td>";
    if (n % kTemplatesPerRow == 0) html += "</tr>\r\n";
  }
  html += "</table>\r\n<div class=\"tools\"><input type=\"submit\" value=\"使用选中的模板\"></div>\r\n</form>\r\n";
  return WorkingPage(request, notice, html);
}

std::string Home(SiteStore& store, const SiteRequest& request) {
  // The entries of a list, or those whose field `key` holds `value`.
  auto count = [&](const char* kind, const char* key = nullptr, std::string_view value = {}) {
    int n = 0;
    // Each call walks the whole collection, so the page makes one full pass per count.
    for (const Entry& entry : store.Entries(request.account, CollectionOfKind(kind))) {
      // With a key, an entry lacking that field counts as holding empty text, so count("messages",
      // "HuiFu", "") counts both missing and empty HuiFu.
      auto it = key != nullptr ? entry.values.find(key) : entry.values.end();
      if (key == nullptr || (it != entry.values.end() ? std::string_view(it->second) : std::string_view()) == value)
        ++n;
    }
    return std::to_string(n);
  };
  // SiteTemplateNumber keeps this within 1 to kTemplateCount, so TemplateAt gets a number in
  // range.
  const int style = SiteTemplateNumber(store, request.account);
  std::string html = "<table id=\"GaiKuang\" class=\"form\">\r\n<tr><th colspan=\"2\">网站概况</th></tr>\r\n";
  html += Row("网站名称", EscapeHtml(store.Setting(request.account, "WangZhanMingCheng")));
  html += Row("当前帐号", EscapeHtml(request.account));
  html += Row("网站模板", std::to_string(style) + ". " + TemplateAt(style).name);
  html += Row("文章总数", "<a href=\"Admin_wangzhanneirongguanli.asp\">" + count("articles") + "</a> 篇");
  html += Row("在线留言", "<a href=\"Admin_zaixianliuyanguanli.asp\">" + count("messages") + "</a> 条（未回复 " +
                              count("messages", "HuiFu", "") + " 条）");
  html += Row("友情链接", "<a href=\"Admin_youqinglianjieguanli.asp\">" + count("links") + "</a> 个");
  html += Row("网站会员", count("members") + " 人（VIP会员 " + count("members", "LeiXing", "VIP会员") + " 人）");
  html +=
      "</table>\r\n<div class=\"tools\"><a href=\"Admin_wangzhanjibenshezhi.asp\">网站常规设置</a> | "
      "<a href=\"Admin_XuanZeWangZhanMuBan.asp\">网站模板设置</a> | "
      "<a href=\"Admin_XinShouJianZhanDaoHang.asp\">新手建站导航</a></div>\r\n";
  return WorkingPage(request, {}, html);
}

std::string TopBar(SiteStore& store, const SiteRequest& request) {
  int style = 0;
  // The template comes from the FengGe parameter, not from the stored setting; when the text does
  // not parse, style stays 0.
  const std::string number = Param(request.params, "FengGe");
  std::from_chars(number.data(), number.data() + number.size(), style);
  const SiteTemplate& look = TemplateAt(style);
  char colour[8];
  // The mask keeps 24 bits, so %06X writes exactly six hex digits, e.g. 0x1A2B3C gives 1A2B3C, and
  // with the terminator that fits the 8-byte buffer.
  std::snprintf(colour, sizeof colour, "%06X", look.header_rgb & 0xFFFFFF);
  return PageHead(PageTitle(request)) + "<div class=\"top\" style=\"background:#" + colour +
         ";color:#fff;padding:8px;font-size:16px\">" + EscapeHtml(store.Setting(request.account, "WangZhanMingCheng")) +
         " - 建站后台管理　<a style=\"color:#fff\" href=\"Admin_Index_Main.asp\" "
         "target=\"mainFrame\">管理首页</a></div>"
         "\r\n</body>\r\n</html>\r\n";
}

// Fixed lines, the same for every account; the store is not read.
std::string SystemLog(SiteStore&, const SiteRequest& request) {
  static const char* const kLines[][2] = {
      {"2010-05-12 08:00", "系统每日备份完成"},
      {"2010-05-12 09:13", "网站模板缓存已更新"},
      {"2010-05-12 11:42", "清理过期的访问统计"},
      {"2010-05-12 17:30", "搜索引擎收录检查完成"},
  };
  std::string html = "<table class=\"list\">\r\n<tr><th>时间</th><th>事件</th></tr>\r\n";
  for (const auto& line : kLines) html += "<tr><td>" + std::string(line[0]) + "</td><td>" + line[1] + "</td></tr>\r\n";
  return WorkingPage(request, {}, html + "</table>\r\n");
}

std::string Tools(SiteStore&, const SiteRequest& request) {
  return WorkingPage(request, {},
                     "<table class=\"list\">\r\n<tr><th>工具</th><th>说明</th></tr>\r\n"
                     "<tr><td><a href=\"http://tools.example.com/pagerank\">网站权重查询</a></td>"
                     "<td>在站长工具网站上查询（外部网站）</td></tr>\r\n"
                     "<tr><td><a href=\"http://tools.example.com/whois\">域名信息查询</a></td>"
                     "<td>在站长工具网站上查询（外部网站）</td></tr>\r\n"
                     "</table>\r\n");
}

std::string Guide(SiteStore&, const SiteRequest& request) {
  return WorkingPage(request, {},
                     "<ol>\r\n<li><a href=\"Admin_wangzhanjibenshezhi.asp\">填写网站名称和联系方式</a></li>\r\n"
                     "<li><a href=\"Admin_XuanZeWangZhanMuBan.asp\">选择一个网站模板</a></li>\r\n"
                     "<li><a href=\"Admin_wangzhanneirongguanli.asp\">发布第一篇文章</a></li>\r\n</ol>\r\n"
                     "<div class=\"tools\"><a href=\"Admin_XinShouJianZhanDaoHang.asp?menu=BangZhu\" target=\"_blank\">"
                     "在新窗口中查看详细帮助</a></div>\r\n");
}

std::string Help(SiteStore&, const SiteRequest& request) {
  return WorkingPage(request, {},
                     "<p>建站只需三步：设置网站、选择模板、发布内容。每一步都可以随时修改。</p>\r\n"
                     "<p>如有问题，请在“在线留言管理”中查看客户留言，或联系客服。</p>\r\n");
}

// Shows the notice and an alert without changing the store.
std::string EmptyRecycleBin(SiteStore&, const SiteRequest& request) {
  return WorkingPage(request, {},
                     "<p>回收站中的内容已全部删除。</p>\r\n"
                     "<script type=\"text/javascript\">alert(\"回收站已清空！\");</script>\r\n");
}

// The layout page is a frame set: the layouts on the left, and on the right
// the chosen one with the button that saves it.
std::string Layout(SiteStore& store, const SiteRequest& request) {
  // Three views by frame: "left" lists the layouts, "right" shows and saves one, and any other
  // value returns the frame set that loads both.
  const std::string frame = Param(request.params, "frame");
  const Field& field = *FindSettingField("BuJu");
  if (frame == "left") {
    std::string html = "<ul>\r\n";
    for (const char* option : field.options) {
      // Each link opens the right view in the frame named BuJuYuLan with that layout as BuJu, so a
      // click shows it there.
      html += "<li><a href=\"" + LinkTo(request.script, {{"frame", "right"}, {"BuJu", option}}) +
              "\" target=\"BuJuYuLan\">" + EscapeHtml(option) + "</a></li>\r\n";
    }
    return PageHead(PageTitle(request)) + html + "</ul>\r\n" + PageFoot();
  }
  if (frame == "right") {
    std::string notice;
    if (request.method == "POST") {
      static const char* const kKeys[] = {"BuJu"};
      if (std::string refused = SaveSettings(store, request, kKeys); !refused.empty()) return refused;
      notice = kSavedNotice;
    }
    // A layout passed as BuJu wins over the stored one; without it the stored layout is shown.
    std::string shown = Param(request.params, "BuJu");
    if (shown.empty()) shown = store.Setting(request.account, "BuJu");
    return WorkingPage(request, notice,
                       "<form name=\"BuJu\" method=\"post\" action=\"" + LinkTo(request.script, {{"frame", "right"}}) +
                           "\">\r\n<div class=\"tools\">" + FieldInput(field, shown) +
                           "</div>\r\n<div class=\"tools\">当前布局：" +
                           EscapeHtml(store.Setting(request.account, "BuJu")) +
                           "</div>\r\n<div class=\"tools\"><input type=\"submit\" value=\"保存布局\"></div>\r\n"
                           "</form>\r\n");
  }
  // The frame set writes its own head and frame elements instead of using PageHead or WorkingPage;
  // both frames point back at this script.
  return "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\">\r\n<html>\r\n<head>\r\n"
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\r\n<title>" +
         EscapeHtml(PageTitle(request)) +
         "</title>\r\n</head>\r\n<frameset cols=\"160,*\">\r\n"
         "<frame name=\"BuJuLieBiao\" src=\"" +
         LinkTo(request.script, {{"frame", "left"}}) + "\">\r\n<frame name=\"BuJuYuLan\" src=\"" +
         LinkTo(request.script, {{"frame", "right"}}) + "\">\r\n</frameset>\r\n</html>\r\n";
}

using Handler = std::string (*)(SiteStore&, const SiteRequest&);

struct Route {
  const char* script;
  // Matched exactly: null accepts any value, and an empty string only a request whose menu
  // parameter is empty.
  const char* menu;  // the request's "menu" parameter; null: any
  Handler handler;
  // Passed on in SiteAnswer; 0 for every route but the system log.
  int delay_ms;
};

// Searched in order, and the first match wins. The two entries for
// Admin_XinShouJianZhanDaoHang.asp differ only by menu, so any other menu value there matches
// neither.
constexpr Route kRoutes[] = {
    {"Admin_Index_Main.asp", nullptr, Home, 0},
    {"Admin_Index_Top.asp", nullptr, TopBar, 0},
    {"Admin_XuanZeWangZhanMuBan.asp", nullptr, Templates, 0},
    {"Admin_WangZhanBuJuSheZhi.asp", nullptr, Layout, 0},
    {"Admin_RiZhi.asp", "XiTong", SystemLog, kSlowPageMs},
    {"Admin_ZhanChangGongJu.asp", nullptr, Tools, 0},
    {"Admin_XinShouJianZhanDaoHang.asp", "", Guide, 0},
    {"Admin_XinShouJianZhanDaoHang.asp", "BangZhu", Help, 0},
    {"Admin_HuiShouZhan.asp", "QingKong", EmptyRecycleBin, 0},
};

}  // namespace

std::optional<SiteAnswer> SitePage(SiteStore& store, const SiteRequest& request) {
  const std::string menu = Param(request.params, "menu");
  // Settings pages match whatever the menu parameter holds.
  if (const SettingsPage* page = FindSettingsPage(request.script)) {
    return SiteAnswer{SettingsForm(store, request, *page)};
  }
  // "用户投稿管理" shares the articles' script, with a menu of its own.
  if (const Collection* collection = FindCollection(request.script); collection != nullptr && menu.empty()) {
    return SiteAnswer{CollectionPage(store, request, *collection)};
  }
  for (const Route& route : kRoutes) {
    // Script names are compared here without regard to case.
    if (!EqualsIgnoreCase(request.script, route.script)) continue;
    if (route.menu != nullptr && menu != route.menu) continue;
    return SiteAnswer{route.handler(store, request), route.delay_ms};
  }
  // No answer: the caller decides what an unknown script gets.
  return std::nullopt;
}

int SiteTemplateNumber(SiteStore& store, std::string_view account) {
  const std::string text = store.Setting(account, "MuBan");
  int number = 0;
  // from_chars leaves number at 0 on empty or non-numeric text and stops at the first non-digit,
  // so "" and "abc" give template 1, and "3x" gives 3 when 3 is in range.
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number >= 1 && number <= kTemplateCount ? number : 1;
}

}  // namespace backoffice
