/*
 * Holds the back office's forms and lists as constant tables and hands them out through lookups.
 * The settings fields live in one table, and each settings page names by key the part of it that
 * the page edits. Each collection bundles its fields, its list columns and its optional sorts.
 * Page scripts are matched without regard to case, while setting keys and collection kinds must
 * match exactly. Lookups that find nothing return null, except CollectionOfKind and TemplateAt,
 * which fall back to the first entry.
 */
#include "site_schema.h"

#include "text.h"

namespace backoffice {

namespace {

constexpr const char* kLanguages[] = {"简体中文", "繁體中文", "English"};
constexpr const char* kSiteStates[] = {"正常开放", "关闭维护"};
constexpr const char* kShownParts[] = {"访问统计", "在线留言", "文章评论", "友情链接"};
constexpr const char* kEditors[] = {"可视化编辑器", "纯文本编辑"};
constexpr const char* kLayouts[] = {"左右两栏", "上下通栏", "三栏布局"};
constexpr const char* kArticleColumns[] = {"公司新闻", "产品展示", "行业动态", "技术支持"};
constexpr const char* kMemberKinds[] = {"普通会员", "VIP会员"};
// The MuBan choices, one per template: they run from 1 to 12, matching kTemplateCount, so every
// offered choice names a template that TemplateAt can return without falling back.
constexpr const char* kTemplateNumbers[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};

using K = FieldKind;

// The order here is the order the settings page shows. In DefaultSettings, a field that has
// options and is not kCheckboxes starts at its first option, and a checkbox field starts absent.
constexpr Field kSettings[] = {
    {"WangZhanMingCheng", "网站名称", K::kText, 50, true, {}},
    {"GuanJianZi", "网站关键字", K::kText, 100, false, {}},
    {"MiaoShu", "网站描述", K::kTextArea, 200, false, {}},
    {"YuYan", "网站语言", K::kSelect, 0, true, kLanguages},
    {"ZhuangTai", "网站状态", K::kRadio, 0, true, kSiteStates},
    {"XianShi", "首页显示", K::kCheckboxes, 0, false, kShownParts},
    {"DianHua", "联系电话", K::kText, 20, false, {}},
    {"Email", "联系邮箱", K::kText, 50, false, {}},
    {"DingBuXinXi", "顶部信息", K::kTextArea, 500, false, {}},
    {"BanQuanXinXi", "底部版权", K::kTextArea, 500, true, {}},
    {"BangDingYuMing", "绑定域名", K::kText, 100, false, {}},
    {"BianJiQi", "网页编辑器", K::kRadio, 0, true, kEditors},
    {"HeiMingDan", "IP黑名单", K::kTextArea, 1000, false, {}},
    {"BaiMingDan", "IP白名单", K::kTextArea, 1000, false, {}},
    {"BuJu", "网站布局", K::kRadio, 0, true, kLayouts},
    {"MuBan", "网站模板", K::kSelect, 0, true, kTemplateNumbers},
};

// These keys name kSettings fields, and FindSettingField compares keys exactly, with case.
constexpr const char* kGeneralKeys[] = {"WangZhanMingCheng", "GuanJianZi", "MiaoShu", "YuYan",
                                        "ZhuangTai",         "XianShi",    "DianHua", "Email"};
constexpr const char* kNameKeys[] = {"WangZhanMingCheng"};
constexpr const char* kLanguageKeys[] = {"YuYan"};
constexpr const char* kTopKeys[] = {"DingBuXinXi"};
constexpr const char* kCopyrightKeys[] = {"BanQuanXinXi"};
constexpr const char* kDomainKeys[] = {"BangDingYuMing"};
constexpr const char* kEditorKeys[] = {"BianJiQi"};
constexpr const char* kAddressListKeys[] = {"HeiMingDan", "BaiMingDan"};

// The "设置管理" group: each page edits some of the settings above.
constexpr SettingsPage kSettingsPages[] = {
    {"Admin_wangzhanjibenshezhi.asp", kGeneralKeys},  {"Admin_WangZhanMingChengSheZhi.asp", kNameKeys},
    {"Admin_WangZhanYuYanSheZhi.asp", kLanguageKeys}, {"Admin_wangzhandingbu.asp", kTopKeys},
    {"Admin_banquanxinxishezhi.asp", kCopyrightKeys}, {"Admin_dingjiyumingshezhi2.asp", kDomainKeys},
    {"Admin_BianJiQiSheZhi.asp", kEditorKeys},        {"Admin_IPDiZhiHeiBaiMingDan.asp", kAddressListKeys},
};

constexpr Field kArticleFields[] = {
    {"BiaoTi", "标题", K::kText, 100, true, {}},      {"LanMu", "栏目", K::kSelect, 0, true, kArticleColumns},
    {"ZuoZhe", "作者", K::kText, 20, false, {}},      {"NeiRong", "内容", K::kTextArea, 4000, true, {}},
    {"ShiJian", "发布时间", K::kStamp, 0, false, {}},
};
// The keys of the list's columns, a subset of kArticleFields: the body text NeiRong is left out of
// the list.
constexpr const char* kArticleColumnKeys[] = {"BiaoTi", "LanMu", "ZuoZhe", "ShiJian"};

constexpr Field kMessageFields[] = {
    {"XingMing", "留言人", K::kText, 20, true, {}},
    {"NeiRong", "留言内容", K::kTextArea, 1000, true, {}},
    {"HuiFu", "管理员回复", K::kTextArea, 1000, false, {}},
    {"ShiJian", "留言时间", K::kStamp, 0, false, {}},
};
constexpr const char* kMessageColumnKeys[] = {"XingMing", "NeiRong", "HuiFu", "ShiJian"};

constexpr Field kLinkFields[] = {
    {"MingCheng", "网站名称", K::kText, 50, true, {}},
    {"WangZhi", "网址", K::kAddress, 200, true, {}},
    {"ShuoMing", "说明", K::kText, 100, false, {}},
};
constexpr const char* kLinkColumnKeys[] = {"MingCheng", "WangZhi", "ShuoMing"};

constexpr Field kMemberFields[] = {
    {"YongHuMing", "用户名", K::kText, 20, true, {}},
    {"Email", "电子邮箱", K::kText, 50, false, {}},
    {"LeiXing", "会员类型", K::kSelect, 0, true, kMemberKinds},
    {"ShiJian", "注册时间", K::kStamp, 0, false, {}},
};
constexpr const char* kMemberColumnKeys[] = {"YongHuMing", "Email", "LeiXing", "ShiJian"};
// The console's "用户会员管理" asks for MemberSortDropDown=UserRegisterTime.
constexpr ListSort kMemberSorts[] = {
    {"UserRegisterTime", "ShiJian", "注册时间"},
    {"UserName", "YongHuMing", "用户名"},
};

// The kind string is what the store keys its lists by and what seeded entries name. Only members
// offers sorts; the others leave sorts empty and list newest first.
constexpr Collection kCollections[] = {
    {"articles", "Admin_wangzhanneirongguanli.asp", "文章", kArticleFields, kArticleColumnKeys, {}},
    {"messages", "Admin_zaixianliuyanguanli.asp", "留言", kMessageFields, kMessageColumnKeys, {}},
    {"links", "Admin_youqinglianjieguanli.asp", "友情链接", kLinkFields, kLinkColumnKeys, {}},
    {"members", "Admin_erjiyumingguanli.asp", "会员", kMemberFields, kMemberColumnKeys, kMemberSorts},
};

constexpr SiteTemplate kTemplates[kTemplateCount] = {
    {"商务蓝", 0x336699, 0xE8F0F8}, {"清新绿", 0x3A8A3A, 0xEAF5E6}, {"典雅红", 0xA52A2A, 0xF8E8E8},
    {"科技灰", 0x4A4A4A, 0xEDEDED}, {"海洋青", 0x1E7F86, 0xE2F4F5}, {"活力橙", 0xD2691E, 0xFBEEDF},
    {"高贵紫", 0x6A3D9A, 0xF0E8F7}, {"自然棕", 0x7B5B3A, 0xF3ECE3}, {"天空蓝", 0x3C8DDC, 0xE6F1FB},
    {"水墨黑", 0x222222, 0xF2F2F2}, {"樱花粉", 0xC8507A, 0xFBE9F0}, {"金色年华", 0xB8860B, 0xFAF3DC},
};

}  // namespace

std::span<const Field> SettingFields() {
  return kSettings;
}

// A linear scan with an exact, case-sensitive match; nullptr for an unknown key.
const Field* FindSettingField(std::string_view key) {
  for (const Field& field : kSettings) {
    if (key == field.key) return &field;
  }
  return nullptr;
}

std::span<const SettingsPage> SettingsPages() {
  return kSettingsPages;
}

// Compares with EqualsIgnoreCase, so "admin_wangzhandingbu.ASP" still finds the top-info page.
const SettingsPage* FindSettingsPage(std::string_view script) {
  for (const SettingsPage& page : kSettingsPages) {
    if (EqualsIgnoreCase(script, page.script)) return &page;
  }
  return nullptr;
}

std::span<const Collection> Collections() {
  return kCollections;
}

const Collection* FindCollection(std::string_view script) {
  for (const Collection& collection : kCollections) {
    if (EqualsIgnoreCase(script, collection.script)) return &collection;
  }
  return nullptr;
}

// An unknown kind yields the articles collection rather than an error, so a caller cannot tell a
// miss from a match.
const Collection& CollectionOfKind(std::string_view kind) {
  for (const Collection& collection : kCollections) {
    if (kind == collection.kind) return collection;
  }
  return kCollections[0];
}

// Number 5 gives kTemplates[4]; 0, 13 or any negative number gives the first template.
const SiteTemplate& TemplateAt(int number) {
  return number >= 1 && number <= kTemplateCount ? kTemplates[number - 1] : kTemplates[0];
}

}  // namespace backoffice
