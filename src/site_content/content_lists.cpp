/*
 * Holds the back office's lists and the server's words as constant tables and hands them out:
 * ContentLists gives every list in table order, FindContentList looks one up by name, and Words
 * gives the one set of server texts. The tables live for the whole program, so the spans and
 * pointers returned stay valid.
 */
#include "site_content/content_lists.h"

namespace jlz::site_content {

namespace {

// Each key array backs a list's key_fields span, which only views it, so the arrays must outlive
// the table and sit at namespace scope.
constexpr std::string_view kArticleKeys[] = {"BiaoTi"};
constexpr std::string_view kMessageKeys[] = {"XingMing", "NeiRong"};
constexpr std::string_view kLinkKeys[] = {"WangZhi"};
constexpr std::string_view kMemberKeys[] = {"YongHuMing"};

// The "设置管理" group, in the console's order.
constexpr std::string_view kSettingsPages[] = {
    "/User_User/Admin_wangzhanjibenshezhi.asp", "/User_User/Admin_WangZhanMingChengSheZhi.asp",
    "/User_User/Admin_WangZhanYuYanSheZhi.asp", "/User_User/Admin_wangzhandingbu.asp",
    "/User_User/Admin_banquanxinxishezhi.asp",  "/User_User/Admin_dingjiyumingshezhi2.asp",
    "/User_User/Admin_BianJiQiSheZhi.asp",      "/User_User/Admin_IPDiZhiHeiBaiMingDan.asp",
};

// This order is the order ContentLists returns and an export walks and writes. The settings entry
// leaves list_page, add_page, edit_link and key_fields empty; its pages come from settings_pages
// instead.
constexpr ContentList kLists[] = {
    {.name = "articles",
     .command = "网站内容管理",
     .kind = ListKind::Records,
     .list_page = "/User_User/Admin_wangzhanneirongguanli.asp",
     .add_page = "/User_User/Admin_wangzhanneirongguanli.asp?action=add",
     .edit_link = "action=edit&id=",
     .key_fields = kArticleKeys},
    {.name = "messages",
     .command = "在线留言管理",
     .kind = ListKind::Records,
     .list_page = "/User_User/Admin_zaixianliuyanguanli.asp",
     .add_page = "/User_User/Admin_zaixianliuyanguanli.asp?action=add",
     .edit_link = "action=edit&id=",
     .key_fields = kMessageKeys},
    {.name = "links",
     .command = "友情链接管理",
     .kind = ListKind::Records,
     .list_page = "/User_User/Admin_youqinglianjieguanli.asp",
     .add_page = "/User_User/Admin_youqinglianjieguanli.asp?action=add",
     .edit_link = "action=edit&id=",
     .key_fields = kLinkKeys},
    {.name = "members",
     .command = "用户会员管理",
     .kind = ListKind::Records,
     .list_page = "/User_User/Admin_erjiyumingguanli.asp",
     .add_page = "/User_User/Admin_erjiyumingguanli.asp?action=add",
     .edit_link = "action=edit&id=",
     .key_fields = kMemberKeys},
    {.name = "settings", .command = "网站常规设置", .kind = ListKind::Settings, .settings_pages = kSettingsPages},
};

// largest_value_bytes is 64 × 1024 = 65536 bytes.
constexpr ServerWords kWords = {
    .list_table = "LieBiao",
    .next_page = "下一页",
    .login_title = "霁蓝舟建站--用户登陆",
    .error_title = "霁蓝舟建站--错误提示",
    .reason_tag = "li",
    .saved_notice = "保存成功",
    .unreachable_title = "无法显示此网页",
    .largest_value_bytes = 64 * 1024,
};

}  // namespace

std::span<const ContentList> ContentLists() {
  return kLists;
}

// Linear search on the exact name; a name not in the table, or differing only in case, gives
// nullptr, which the window's import check turns into a message.
const ContentList* FindContentList(std::string_view name) {
  for (const ContentList& list : kLists) {
    if (list.name == name) return &list;
  }
  return nullptr;
}

const ServerWords& Words() {
  return kWords;
}

}  // namespace jlz::site_content
