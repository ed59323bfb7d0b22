// The back office's working pages as a site owner uses them: settings that
// save and refuse bad input, lists with paging, search, adding, editing and
// deleting, the template choice, the pages that behave like the real world,
// one site per account, and a data file that outlives the server.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "forms.h"
#include "pages.h"
#include "site_pages.h"
#include "support.h"
#include "template_pictures.h"
#include "text.h"

namespace backoffice::testing {
namespace {

namespace fs = std::filesystem;

// The working pages the tests use: settings, articles, the template choice, and the member list
// asked for newest first.
constexpr char kSettings[] = "/User_User/Admin_wangzhanjibenshezhi.asp";
constexpr char kArticles[] = "/User_User/Admin_wangzhanneirongguanli.asp";
constexpr char kTemplates[] = "/User_User/Admin_XuanZeWangZhanMuBan.asp";
constexpr char kMembers[] =
    "/User_User/Admin_erjiyumingguanli.asp?MemberSortDropDown=UserRegisterTime&SortOrderDropDown=desc";

// Every server here uses the captcha "1234". Only the tests that check the data file give a path.
Options FixedCaptcha(std::string data_file = {}) {
  Options options;
  options.captcha = "1234";
  options.data_file = std::move(data_file);
  return options;
}

// True only when the picture was served and the login reached the back office. The picture request
// is what puts the code on the session.
bool LogInAs(Browser& browser, const std::string& account, const std::string& password) {
  return browser.Get("/User_User/Admin_VerifyCode.asp").ok &&
         TitleOf(LogIn(browser, account, password, "1234").body) == kBackOfficeTitle;
}

// "(none)" stands for no match, so tests can compare it like any other value.
std::string FirstMatch(const std::string& html, const std::string& pattern) {
  std::smatch match;
  return std::regex_search(html, match, std::regex(pattern)) ? match[1].str() : std::string("(none)");
}

// What a form shows for a field, whatever its kind: the text of an input or
// a text area, the selected option, the checked radio button or boxes.
std::string Shown(const std::string& html, const std::string& name) {
  // The lookups go from text input to text area to select to checked buttons, and the first one
  // that finds the field wins.
  const std::string text = FirstMatch(html, "<input type=\"text\" name=\"" + name + "\"[^>]*value=\"([^\"]*)\"");
  if (text != "(none)") return text;
  const std::string area = FirstMatch(html, "<textarea name=\"" + name + "\"[^>]*>([^<]*)</textarea>");
  if (area != "(none)") return area;
  // The lazy run of anything except "</select" keeps the search inside this select, so a selected
  // option from a later select is never taken.
  const std::string select =
      FirstMatch(html, "<select name=\"" + name + "\">(?:[^<]|<(?!/select))*?<option value=\"([^\"]*)\" selected");
  if (select != "(none)") return select;
  std::string checked;
  // A radio button gives one value and check boxes give every checked one, joined by commas in
  // page order. For example, XianShi with two boxes checked gives "在线留言,友情链接".
  const std::regex box("name=\"" + name + "\" value=\"([^\"]*)\" checked");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), box); it != std::sregex_iterator(); ++it) {
    checked += (checked.empty() ? "" : ",") + (*it)[1].str();
  }
  return checked.empty() ? "(none)" : checked;
}

// The first column (the entry's number) of each row of the list's table.
std::vector<int> ListedIds(const std::string& html) {
  std::vector<int> ids;
  // Only rows whose first cell is a number match, so header rows are skipped.
  const std::regex row("<tr><td>([0-9]+)</td>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it) {
    ids.push_back(std::stoi((*it)[1].str()));
  }
  return ids;
}

class SiteTest : public ::testing::Test {
 protected:
  // Before each test, the owner logs in as the demo account on a fresh server that holds its demo
  // data.
  void SetUp() override {
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(LogInAs(owner, kDemoAccount, kDemoPassword));
  }
  // A post that every check accepts. The two XianShi entries check two boxes, and MiaoShu carries
  // a CRLF, which a multi-line field keeps.
  Fields GeneralSettings(const std::string& name) {
    return {{"WangZhanMingCheng", name}, {"GuanJianZi", "企业,建站"}, {"MiaoShu", "第一行\r\n第二行"},
            {"YuYan", "English"},        {"ZhuangTai", "关闭维护"},   {"XianShi", "在线留言"},
            {"XianShi", "友情链接"},     {"DianHua", "0571-8888"},    {"Email", "a@example.com"}};
  }

  // Declared before owner so it is built first, since owner takes its port.
  TestServer server{FixedCaptcha()};
  Browser owner{server.port()};
};

TEST_F(SiteTest, SettingsSaveAndAreShownAgainFromTheServer) {
  const std::string before = owner.Get(kSettings).body;
  // The demo data's values before any change.
  EXPECT_EQ(Shown(before, "WangZhanMingCheng"), "霁蓝舟示范网站");
  EXPECT_EQ(Shown(before, "YuYan"), "简体中文");

  // The name contains < and >, which must come back escaped.
  const Answer saved = owner.Post(kSettings, GeneralSettings("我的<新>网站"));
  EXPECT_NE(saved.body.find(kSavedNotice), std::string::npos);
  // Both the page the post returns and a fresh GET must show the stored values.
  for (const std::string& page : {saved.body, owner.Get(kSettings).body}) {
    EXPECT_EQ(Shown(page, "WangZhanMingCheng"), "我的&lt;新&gt;网站");
    EXPECT_EQ(Shown(page, "MiaoShu"), "第一行\r\n第二行");
    EXPECT_EQ(Shown(page, "YuYan"), "English");
    EXPECT_EQ(Shown(page, "ZhuangTai"), "关闭维护");
    EXPECT_EQ(Shown(page, "XianShi"), "在线留言,友情链接");
  }
  // The one-field page of the same setting shows the same value.
  EXPECT_EQ(Shown(owner.Get("/User_User/Admin_WangZhanMingChengSheZhi.asp").body, "WangZhanMingCheng"),
            "我的&lt;新&gt;网站");
}

TEST_F(SiteTest, BadSettingsGetTheErrorPageAndNothingIsSaved) {
  struct Case {
    const char* what;
    const char* field;
    std::string value;
  };
  // Each case breaks one field of an otherwise good post. The name's limit counts bytes, so 26
  // characters of two bytes each (52 bytes) fail.
  const Case cases[] = {
      {"an empty required field", "WangZhanMingCheng", ""},
      {"51 bytes in a field of 50", "WangZhanMingCheng", std::string(51, 'a')},
      {"26 Chinese characters, 52 bytes, in a field of 50", "WangZhanMingCheng",
       [] {
         std::string text;
         for (int i = 0; i < 26; ++i) text += "网";
         return text;
       }()},
      {"a choice that is not offered", "YuYan", "Deutsch"},
      {"a box that is not offered", "XianShi", "全部"},
      {"bytes that are not GBK", "DianHua", "\x81\x7F"},
      {"a control character", "GuanJianZi", std::string("a\x01b")},
      {"a line break in a one-line field", "DianHua", "1\r\n2"},
  };
  for (const Case& c : cases) {
    // The post also carries a new name, so finding the old name afterwards shows that no field of
    // a refused post was saved.
    Fields fields = GeneralSettings("改过的名称");  // the other fields are fine
    for (auto& [name, value] : fields) {
      if (name == c.field) value = c.value;
    }
    const Answer answer = owner.Post(kSettings, fields);
    EXPECT_EQ(TitleOf(answer.body), kErrorTitle) << c.what;
    EXPECT_EQ(answer.body.find(kSavedNotice), std::string::npos) << c.what;
    EXPECT_EQ(Shown(owner.Get(kSettings).body, "WangZhanMingCheng"), "霁蓝舟示范网站") << c.what;
  }
}

TEST_F(SiteTest, NothingIsSavedOutsideALoggedInSession) {
  Browser stranger(server.port());
  ASSERT_TRUE(stranger.Get("/User_User/Admin_Login.asp").ok);
  // A session without a login is sent to the login page, for posts to settings and to articles
  // alike.
  EXPECT_EQ(TitleOf(stranger.Post(kSettings, GeneralSettings("闯入者")).body), kLoginTitle);
  EXPECT_EQ(TitleOf(stranger.Post(kArticles, {{"action", "remove"}, {"id", "1"}}).body), kLoginTitle);
  EXPECT_EQ(Shown(owner.Get(kSettings).body, "WangZhanMingCheng"), "霁蓝舟示范网站");
  // Article 1 still has its edit form, so the removal was not carried out.
  EXPECT_NE(owner.Get(std::string(kArticles) + "?action=edit&id=1").body.find("name=\"BiaoTi\""), std::string::npos);
}

TEST_F(SiteTest, ListsShowTwentyRowsAPageNewestFirst) {
  const std::string first = owner.Get(kArticles).body;
  std::vector<int> expected;
  // 45 demo articles at 20 a page, newest first: page 1 holds 45 down to 26, and page 3 holds 5
  // down to 1 out of 3 pages.
  for (int id = 45; id > 25; --id) expected.push_back(id);
  EXPECT_EQ(ListedIds(first), expected);
  EXPECT_NE(first.find("共 45 条记录　第 1/3 页"), std::string::npos);
  EXPECT_EQ(ListedIds(owner.Get(std::string(kArticles) + "?page=3").body), (std::vector<int>{5, 4, 3, 2, 1}));
  // A page past the end, or no number at all, shows the nearest page.
  EXPECT_EQ(ListedIds(owner.Get(std::string(kArticles) + "?page=99").body).size(), 5u);
  EXPECT_EQ(ListedIds(owner.Get(std::string(kArticles) + "?page=x").body).front(), 45);
}

TEST_F(SiteTest, AnArticleIsAddedFoundByItsWordsEditedAndDeletedAfterAQuestion) {
  // A save without an id adds a new article, numbered one past the highest, so 46.
  const Answer added = owner.Post(
      kArticles, {{"action", "save"}, {"BiaoTi", "春季新品上市"}, {"LanMu", "产品展示"}, {"NeiRong", "详见附件。"}});
  EXPECT_NE(added.body.find(kSavedNotice), std::string::npos);
  EXPECT_EQ(ListedIds(added.body).front(), 46);

  const std::string found = owner.Get(std::string(kArticles) + "?keyword=%B4%BA%BC%BE").body;  // 春季
  EXPECT_EQ(ListedIds(found), std::vector<int>{46});
  EXPECT_NE(found.find("共 1 条记录"), std::string::npos);
  EXPECT_TRUE(ListedIds(owner.Get(std::string(kArticles) + "?keyword=%C3%BB%D3%D0").body).empty());  // 没有

  // A save with id 46 edits that article in place.
  owner.Post(kArticles,
             {{"action", "save"}, {"id", "46"}, {"BiaoTi", "春季新品热销"}, {"LanMu", "公司新闻"}, {"NeiRong", "x"}});
  const std::string edited = owner.Get(std::string(kArticles) + "?action=edit&id=46").body;
  EXPECT_EQ(Shown(edited, "BiaoTi"), "春季新品热销");
  EXPECT_EQ(Shown(edited, "LanMu"), "公司新闻");

  // The GET only asks for confirmation; the removal needs the POST.
  const std::string question = owner.Get(std::string(kArticles) + "?action=delete&id=46").body;
  EXPECT_NE(question.find("确定要删除这条文章吗？"), std::string::npos);
  EXPECT_EQ(ListedIds(owner.Get(kArticles).body).front(), 46) << "asking is not deleting";
  const Answer deleted = owner.Post(kArticles, {{"action", "remove"}, {"id", "46"}});
  EXPECT_NE(deleted.body.find(kDeletedNotice), std::string::npos);
  EXPECT_EQ(ListedIds(deleted.body).front(), 45);
  // Removing the same id a second time, and opening it for editing, both give the error page.
  EXPECT_EQ(TitleOf(owner.Post(kArticles, {{"action", "remove"}, {"id", "46"}}).body), kErrorTitle);
  EXPECT_EQ(TitleOf(owner.Get(std::string(kArticles) + "?action=edit&id=46").body), kErrorTitle);
}

TEST(SiteSearch, MatchesWholeGbkCharactersOnly) {
  // "中文" is D6 D0 CE C4 and "形" is D0 CE: a byte search would find it across the two.
  EXPECT_TRUE(ContainsText("中文", "文"));
  EXPECT_TRUE(ContainsText("中文", ""));
  EXPECT_FALSE(ContainsText("中文", "形"));
  EXPECT_TRUE(ContainsText("a中文b", "文b"));
}

TEST_F(SiteTest, ASearchKeywordThatIsNotWholeGbkIsRefused) {
  // "啊" is B0 A1: its first byte alone is half a character, not a prefix of it.
  owner.Post(kArticles, {{"action", "save"}, {"BiaoTi", "啊"}, {"LanMu", "公司新闻"}, {"NeiRong", "x"}});
  // The whole character finds the one article. The keywords below are refused instead of searched.
  ASSERT_EQ(ListedIds(owner.Get(std::string(kArticles) + "?keyword=%B0%A1").body), std::vector<int>{46});
  int refused = 0;
  for (const char* keyword : {"%B0", "%81%7F", "a%FF"}) {
    const std::string page = owner.Get(std::string(kArticles) + "?keyword=" + keyword).body;
    EXPECT_EQ(TitleOf(page), kErrorTitle) << keyword;
    EXPECT_TRUE(ListedIds(page).empty()) << keyword;
    // Counts the keywords that both gave the error page and listed nothing, for the recorded
    // figures.
    refused += TitleOf(page) == kErrorTitle && ListedIds(page).empty();
  }
  // RecordProperty adds these key-value pairs to the test's entry in the report that gtest writes,
  // such as its XML output.
  RecordProperty("fault", "simulator: a search keyword of half a GBK character (%B0) or other bytes that are no GBK");
  RecordProperty("bound", "the error page, as the forms answer; no entry listed");
  RecordProperty("measured", std::to_string(refused) + " of 3 such keywords refused; %B0%A1 finds its one entry");
}

TEST_F(SiteTest, ABadEntryGetsTheErrorPageAndIsNotAdded) {
  // An empty title, a column the page does not offer, and a title of 101 bytes are each refused.
  for (const Fields& fields :
       {Fields{{"action", "save"}, {"BiaoTi", ""}, {"LanMu", "产品展示"}, {"NeiRong", "x"}},
        Fields{{"action", "save"}, {"BiaoTi", "t"}, {"LanMu", "没有的栏目"}, {"NeiRong", "x"}},
        Fields{{"action", "save"}, {"BiaoTi", std::string(101, 'x')}, {"LanMu", "产品展示"}, {"NeiRong", "x"}}}) {
    EXPECT_EQ(TitleOf(owner.Post(kArticles, fields).body), kErrorTitle);
  }
  // The list still starts at 45, so none of those entries was added.
  EXPECT_EQ(ListedIds(owner.Get(kArticles).body).front(), 45);
  // A link's address must be a web address: a script address never becomes a link.
  const std::string links = "/User_User/Admin_youqinglianjieguanli.asp";
  EXPECT_EQ(
      TitleOf(owner.Post(links, {{"action", "save"}, {"MingCheng", "x"}, {"WangZhi", "javascript:alert(1)"}}).body),
      kErrorTitle);
  const std::string listed = owner.Get(links).body;
  // The demo's own link is still shown as a link.
  EXPECT_NE(listed.find("<a href=\"http://www.example.com/\" target=\"_blank\">"), std::string::npos);
  EXPECT_EQ(listed.find("javascript:alert"), std::string::npos);
}

TEST_F(SiteTest, MembersAreOrderedAsTheConsoleAsksAndByName) {
  // The list sorted by registration time, newest first.
  const std::vector<int> newest = ListedIds(owner.Get(kMembers).body);
  ASSERT_EQ(newest.size(), 20u);
  EXPECT_EQ(newest.front(), 30);
  // Read from the end the ids rise, so the page lists them in falling order, with newer members
  // above older ones.
  EXPECT_TRUE(std::is_sorted(newest.rbegin(), newest.rend()));
  const std::string by_name =
      owner.Get("/User_User/Admin_erjiyumingguanli.asp?MemberSortDropDown=UserName&SortOrderDropDown=asc").body;
  // The second cell holds the member's name.
  const std::regex name("<tr><td>[0-9]+</td><td>([a-z0-9]+)</td>");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(by_name.begin(), by_name.end(), name); it != std::sregex_iterator(); ++it) {
    names.push_back((*it)[1].str());
  }
  ASSERT_EQ(names.size(), 20u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // The next page keeps the order.
  EXPECT_NE(by_name.find("MemberSortDropDown=UserName&amp;SortOrderDropDown=asc&amp;page=2"), std::string::npos);
}

TEST_F(SiteTest, TheChosenTemplateIsRememberedAndStylesTheTopFrame) {
  // The demo site starts with template 5.
  EXPECT_EQ(Shown(owner.Get(kTemplates).body, "MuBan"), "5");
  EXPECT_NE(owner.Post(kTemplates, {{"MuBan", "7"}}).body.find(kSavedNotice), std::string::npos);
  EXPECT_EQ(Shown(owner.Get(kTemplates).body, "MuBan"), "7");
  // 13 is refused and the choice stays 7, as the top frame shows next.
  EXPECT_EQ(TitleOf(owner.Post(kTemplates, {{"MuBan", "13"}}).body), kErrorTitle);
  EXPECT_NE(owner.Get("/User_User/Admin_Index.asp").body.find("Admin_Index_Top.asp?FengGe=7"), std::string::npos);
  // A second login, with a new session, sees the same template, so the choice belongs to the
  // account and not to the session.
  Browser again(server.port());
  ASSERT_TRUE(LogInAs(again, kDemoAccount, kDemoPassword));
  EXPECT_NE(again.Get("/User_User/Admin_Index.asp").body.find("FengGe=7"), std::string::npos);
}

TEST_F(SiteTest, TemplatePicturesAreDrawnAndOtherPicturesAreBlank) {
  // Every template number from 1 to kTemplateCount is served as a decodable JPEG of the set size.
  for (int n = 1; n <= kTemplateCount; ++n) {
    const Answer picture = owner.Get("/User_User/images/muban/" + std::to_string(n) + ".jpg");
    EXPECT_EQ(picture.header("Content-Type"), "image/jpeg");
    const DecodedJpeg decoded = DecodeJpeg(picture.body);
    EXPECT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, kTemplatePictureWidth);
    EXPECT_EQ(decoded.height, kTemplatePictureHeight);
  }
  // Two templates give different pictures, so one image is not served for all of them.
  EXPECT_NE(TemplatePicture(1), TemplatePicture(2));
  // Any other name under images, whether the number is out of range, not a number, empty, or the
  // file is some other picture, is answered with a GIF.
  for (const char* other : {"muban/0.jpg", "muban/13.jpg", "muban/1x.jpg", "muban/.jpg", "logo.gif"}) {
    EXPECT_EQ(owner.Get(std::string("/User_User/images/") + other).header("Content-Type"), "image/gif") << other;
  }
}

TEST_F(SiteTest, TheHomePanelCountsTheSite) {
  const std::string home = owner.Get("/User_User/Admin_Index_Main.asp").body;
  // The demo data's counts: 45 articles, 24 messages with 8 unanswered, and 30 members of whom 6
  // are VIP.
  EXPECT_NE(home.find(">45</a> 篇"), std::string::npos);
  EXPECT_NE(home.find(">24</a> 条（未回复 8 条）"), std::string::npos);
  EXPECT_NE(home.find("30 人（VIP会员 6 人）"), std::string::npos);
  owner.Post(kArticles, {{"action", "save"}, {"BiaoTi", "t"}, {"LanMu", "产品展示"}, {"NeiRong", "x"}});
  // The count follows a new article at once.
  EXPECT_NE(owner.Get("/User_User/Admin_Index_Main.asp").body.find(">46</a> 篇"), std::string::npos);
}

TEST_F(SiteTest, PagesThatBehaveLikeTheRealWorld) {
  const auto started = std::chrono::steady_clock::now();
  // The system log page is held back; waiting at least 1900 ms leaves room for clock rounding.
  const Answer slow = owner.Get("/User_User/Admin_RiZhi.asp?menu=XiTong");
  EXPECT_TRUE(slow.ok);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1900)) << "the log page is slow";
  EXPECT_NE(owner.Get("/User_User/Admin_ZhanChangGongJu.asp").body.find("<a href=\"http://tools.example.com/"),
            std::string::npos);
  EXPECT_NE(owner.Get("/User_User/Admin_XinShouJianZhanDaoHang.asp").body.find("target=\"_blank\""), std::string::npos);
  // Clearing the recycle bin answers with a script alert.
  EXPECT_NE(owner.Get("/User_User/Admin_HuiShouZhan.asp?menu=QingKong").body.find("alert("), std::string::npos);
  // The layout page is a frameset, and its right frame holds the form.
  const std::string frames = owner.Get("/User_User/Admin_WangZhanBuJuSheZhi.asp").body;
  EXPECT_NE(frames.find("<frameset"), std::string::npos);
  // Posting to the right frame saves the layout, and the frame shows it afterwards.
  const Answer saved = owner.Post("/User_User/Admin_WangZhanBuJuSheZhi.asp?frame=right", {{"BuJu", "三栏布局"}});
  EXPECT_NE(saved.body.find(kSavedNotice), std::string::npos);
  EXPECT_NE(owner.Get("/User_User/Admin_WangZhanBuJuSheZhi.asp?frame=right").body.find("当前布局：三栏布局"),
            std::string::npos);
}

TEST_F(SiteTest, EachAccountHasASiteOfItsOwn) {
  Browser newcomer(server.port());
  ASSERT_TRUE(newcomer.Get("/User_User/Admin_VerifyCode.asp").ok);
  // Posts straight to the registration page using its own field names; the captcha picture was
  // fetched just before.
  ASSERT_EQ(TitleOf(newcomer
                        .Post("/User_User/Admin_ZhuCe.asp", {{"UserName", "newsite1"},
                                                             {"PassWord", "secret1"},
                                                             {"PassWord2", "secret1"},
                                                             {"ZhenShiXingMing", "王五"},
                                                             {"ShenFenZheng", "110101199001011234"},
                                                             {"DianHua", "13800000000"},
                                                             {"QQ", "12345"},
                                                             {"Email", "w@example.com"},
                                                             {"VerifyCode", "1234"}})
                        .body),
            kRegistrationDoneTitle);
  ASSERT_TRUE(LogInAs(newcomer, "newsite1", "secret1"));
  // A new account gets a site named after it, followed by "的网站", with no articles.
  EXPECT_EQ(Shown(newcomer.Get(kSettings).body, "WangZhanMingCheng"), "newsite1的网站");
  EXPECT_TRUE(ListedIds(newcomer.Get(kArticles).body).empty());
  newcomer.Post(kArticles, {{"action", "save"}, {"BiaoTi", "新站"}, {"LanMu", "公司新闻"}, {"NeiRong", "x"}});
  // Article numbers start at 1 on each site, and the owner's site is unchanged.
  EXPECT_EQ(ListedIds(newcomer.Get(kArticles).body), std::vector<int>{1});
  EXPECT_EQ(ListedIds(owner.Get(kArticles).body).front(), 45);
}

TEST(SiteDataFile, TheSitesAndAccountsOutliveTheServer) {
  // The pid keeps separate runs apart. Removing the file first makes the first server start
  // without one, so it seeds the demo data.
  const fs::path file = fs::temp_directory_path() / ("jlz-site-" + std::to_string(::getpid()) + ".db");
  fs::remove(file);
  {
    TestServer server(FixedCaptcha(file.string()));
    ASSERT_TRUE(server.started());
    Browser owner(server.port());
    ASSERT_TRUE(LogInAs(owner, kDemoAccount, kDemoPassword));
    // No XianShi entry is posted, so the saved settings check no box.
    Fields fields{{"WangZhanMingCheng", "重启以后还在"},
                  {"GuanJianZi", ""},
                  {"MiaoShu", ""},
                  {"YuYan", "繁體中文"},
                  {"ZhuangTai", "正常开放"},
                  {"DianHua", ""},
                  {"Email", ""}};
    owner.Post(kSettings, fields);
    // Article 45 is removed, and the article added next takes 46.
    owner.Post(kArticles, {{"action", "remove"}, {"id", "45"}});
    owner.Post(kArticles, {{"action", "save"}, {"BiaoTi", "持久"}, {"LanMu", "公司新闻"}, {"NeiRong", "x"}});
  }
  // A second server on the same file, built after the first was destroyed at the end of the scope
  // above.
  TestServer server(FixedCaptcha(file.string()));
  ASSERT_TRUE(server.started());
  Browser owner(server.port());
  ASSERT_TRUE(LogInAs(owner, kDemoAccount, kDemoPassword));
  const std::string settings = owner.Get(kSettings).body;
  EXPECT_EQ(Shown(settings, "WangZhanMingCheng"), "重启以后还在");
  EXPECT_EQ(Shown(settings, "YuYan"), "繁體中文");
  EXPECT_EQ(Shown(settings, "XianShi"), "(none)") << "no box was posted, so none stays checked";
  const std::vector<int> ids = ListedIds(owner.Get(kArticles).body);
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), 46) << "numbers go on where they stopped";
  EXPECT_EQ(ids[1], 44) << "the deleted article stays deleted: the demo is not seeded again";
  fs::remove(file);
}

TEST(SiteDataFile, AFileThatIsNoDatabaseStopsTheStart) {
  const fs::path file = fs::temp_directory_path() / ("jlz-not-a-db-" + std::to_string(::getpid()));
  { std::ofstream(file) << std::string(4096, 'x'); }
  Options options = FixedCaptcha(file.string());
  // Port 0 lets the system choose, so the test does not depend on a fixed free port.
  options.port = 0;
  BackOffice server(options);
  EXPECT_FALSE(server.Start());
  // Start returns false, and start_error says that the data file is the cause.
  EXPECT_NE(server.start_error().find("data file"), std::string::npos) << server.start_error();
  fs::remove(file);
  // A path in a folder that does not exist, so the file cannot be created.
  const fs::path folder = fs::temp_directory_path() / "no-such-folder-jlz" / "x.db";
  options.data_file = folder.string();
  BackOffice nowhere(options);
  EXPECT_FALSE(nowhere.Start());
}

}  // namespace
}  // namespace backoffice::testing
