// The console pages: every address of the console's commands answers its own
// page inside a logged-in session, and the login page outside one.
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "console_pages.h"
#include "pages.h"
#include "support.h"
#include "text.h"

namespace backoffice::testing {
namespace {

// Stripped from addresses to form expected titles and script names. Its length, 11, is used as the
// offset.
constexpr std::string_view kRoot = "/User_User/";

TEST(ConsolePagesTable, HoldsSeventyFiveDistinctAddressesAsTheCommandsWriteThem) {
  const auto pages = ConsolePages();
  ASSERT_EQ(pages.size(), 75u);
  std::set<std::string_view> addresses;
  for (const ConsolePage& page : pages) {
    const std::string_view address = page.address;
    EXPECT_TRUE(address.starts_with("/User_User/Admin_")) << address;
    // ".asp" is looked for only before any '?', so a query that mentions .asp does not count.
    EXPECT_NE(address.substr(0, address.find('?')).find(".asp"), std::string_view::npos) << address;
    // insert().second is false when the address is already in the set, which flags a duplicate.
    EXPECT_TRUE(addresses.insert(address).second) << "twice: " << address;
  }
  // Query strings stay as written: order, case and all.
  for (const char* address : {
           "/User_User/Admin_erjiyumingguanli.asp?MemberSortDropDown=UserRegisterTime&SortOrderDropDown=desc",
           "/User_User/Admin_WangZhanGuangGaoSheZhi.asp?menu=UserEdit7&id=1",
           "/User_User/Admin_xiugaiyonghuziliao.asp?menu=pass",
           "/User_User/Admin_ShengJiZhongXin.asp",
           "/User_User/Admin_ShengJiZhongXin.asp?menu=ChongZhi",
           "/User_User/Admin_ShengJiZhongXin.asp?menu=DingGou",
           "/User_User/Admin_Index_Main.asp",
       }) {
    EXPECT_TRUE(addresses.contains(address)) << address;
  }
  // No listed address uses UserEdit4. The case test below shows that such an address is still
  // answered with its script's page.
  EXPECT_FALSE(std::any_of(addresses.begin(), addresses.end(),
                           [](std::string_view a) { return a.find("UserEdit4") != std::string_view::npos; }));
}

// One server with the captcha fixed at "1234", plus a browser that SetUp logs in before each test.
class ConsolePagesTest : public ::testing::Test {
 protected:
  static Options FixedCaptcha() {
    Options options;
    options.captcha = "1234";
    return options;
  }
  // The picture is fetched first so the session exists and holds "1234" when LogIn posts it.
  void SetUp() override {
    ASSERT_TRUE(server.started());
    ASSERT_TRUE(logged_in.Get("/User_User/Admin_VerifyCode.asp").ok);
    ASSERT_EQ(TitleOf(LogIn(logged_in, kDemoAccount, kDemoPassword, "1234").body), kBackOfficeTitle);
  }
  // For example, name "X" and address "/User_User/Admin_RiZhi.asp?menu=XiTong" give "X -
  // Admin_RiZhi.asp?menu=XiTong"; the query stays in the title.
  static std::string ExpectedTitle(std::string_view name, std::string_view address) {
    return std::string(name) + " - " + std::string(address.substr(kRoot.size()));
  }

  // The server is declared before logged_in, so it is built first and port() is ready when the
  // browser is made.
  TestServer server{FixedCaptcha()};
  Browser logged_in{server.port()};
};

// The scripts whose pages do real work (settings, lists, templates, the
// home panel and the rest); every other console page is a plain one that
// echoes its query.
bool IsWorkingPage(std::string_view address) {
  // Script names without the folder prefix or any query.
  static const std::set<std::string_view> kWorking = {
      "Admin_wangzhanjibenshezhi.asp",
      "Admin_WangZhanMingChengSheZhi.asp",
      "Admin_WangZhanYuYanSheZhi.asp",
      "Admin_wangzhandingbu.asp",
      "Admin_banquanxinxishezhi.asp",
      "Admin_dingjiyumingshezhi2.asp",
      "Admin_BianJiQiSheZhi.asp",
      "Admin_IPDiZhiHeiBaiMingDan.asp",
      "Admin_wangzhanneirongguanli.asp",
      "Admin_zaixianliuyanguanli.asp",
      "Admin_youqinglianjieguanli.asp",
      "Admin_erjiyumingguanli.asp",
      "Admin_XuanZeWangZhanMuBan.asp",
      "Admin_WangZhanBuJuSheZhi.asp",
      "Admin_ZhanChangGongJu.asp",
      "Admin_XinShouJianZhanDaoHang.asp",
      "Admin_Index_Main.asp",
  };
  // For "/User_User/Admin_RiZhi.asp?menu=XiTong", '?' sits at 26, so the length is 15 and the
  // script is "Admin_RiZhi.asp". Without a '?', npos minus 11 is still huge, so substr takes the
  // rest of the address.
  const std::string_view script = address.substr(kRoot.size(), address.find('?') - kRoot.size());
  // This script works only when called without a menu= query; with one, its page is plain.
  if (script == "Admin_wangzhanneirongguanli.asp") return address.find("menu=") == std::string_view::npos;
  // Any address ending in menu=XiTong or menu=QingKong also counts as working, whatever its
  // script.
  return kWorking.contains(script) || address.ends_with("menu=XiTong") || address.ends_with("menu=QingKong");
}

TEST_F(ConsolePagesTest, EveryPageNamesItselfAndPlainOnesEchoTheirQueryWhenLoggedIn) {
  int plain = 0;
  for (const ConsolePage& page : ConsolePages()) {
    const std::string_view address = page.address;
    const Answer answer = logged_in.Get(page.address);
    ASSERT_TRUE(answer.ok) << address;
    EXPECT_EQ(answer.status, 200) << address;
    EXPECT_EQ(answer.header("Content-Type"), "text/html; charset=gbk") << address;
    EXPECT_TRUE(IsValidGbk(answer.body)) << address;
    const std::string title = ExpectedTitle(page.name, address);
    EXPECT_EQ(TitleOf(answer.body), title) << address;
    const bool frameset = answer.body.find("<frameset") != std::string::npos;
    // Only the layout page answers a frameset, and a frameset has no h1 to check.
    EXPECT_EQ(frameset, address.find("BuJuSheZhi") != std::string_view::npos) << address;
    if (!frameset) {
      EXPECT_NE(answer.body.find("<h1>" + EscapeHtml(title) + "</h1>"), std::string::npos) << address;
    }
    const auto mark = address.find('?');
    // A plain page without a query echoes a fixed placeholder instead; a query is compared
    // HTML-escaped, as the page writes it.
    const std::string query =
        mark == std::string_view::npos ? std::string("（无）") : EscapeHtml(address.substr(mark + 1));
    const bool echoed = answer.body.find("<td>" + query + "</td>") != std::string::npos;
    // A page echoes its query exactly when it is not a working page.
    EXPECT_EQ(echoed, !IsWorkingPage(address)) << address;
    plain += echoed ? 1 : 0;
  }
  // 19 of the 75 addresses are working pages, which leaves 56 plain ones.
  EXPECT_EQ(plain, 75 - 19);
}

// Two kinds of outsider: a browser with no cookie, and one whose session exists but never logged
// in.
TEST_F(ConsolePagesTest, EveryPageAnswersTheLoginPageOutsideALoggedInSession) {
  Browser no_cookie(server.port());
  Browser not_logged_in(server.port());
  ASSERT_TRUE(not_logged_in.Get("/User_User/Admin_Login.asp").ok);
  for (const ConsolePage& page : ConsolePages()) {
    for (Browser* browser : {&no_cookie, &not_logged_in}) {
      const Answer answer = browser->Get(page.address);
      ASSERT_TRUE(answer.ok) << page.address;
      EXPECT_EQ(answer.status, 200) << page.address;
      EXPECT_EQ(TitleOf(answer.body), kLoginTitle) << page.address;
      EXPECT_NE(answer.body.find("name=\"UserName\""), std::string::npos) << page.address;
    }
  }
}

// These two addresses are not in the table but are guarded by the session all the same.
TEST_F(ConsolePagesTest, TopBarAndFramePageAreBehindTheSessionToo) {
  Browser stranger(server.port());
  for (const char* address : {"/User_User/Admin_Index_Top.asp?FengGe=5", "/User_User/Admin_Index.asp"}) {
    EXPECT_EQ(TitleOf(stranger.Get(address).body), kLoginTitle) << address;
  }
  EXPECT_EQ(TitleOf(logged_in.Get("/User_User/Admin_Index_Top.asp?FengGe=5").body),
            "后台导航 - Admin_Index_Top.asp?FengGe=5");
  EXPECT_EQ(TitleOf(logged_in.Get("/User_User/Admin_Index.asp").body), kBackOfficeTitle);
}

// Script names match whatever their case, and the title keeps the address as asked. A menu value
// that names no command gets the script's default page, as the third case shows.
TEST_F(ConsolePagesTest, ScriptNamesMatchWithoutRegardToCaseAndAnyQueryIsEchoed) {
  struct Case {
    const char* address;
    const char* title;
  };
  const Case cases[] = {
      {"/User_User/admin_rizhi.asp?menu=DengLu", "查看登录日志 - admin_rizhi.asp?menu=DengLu"},
      {"/User_User/Admin_RiZhi.asp?menu=XiTong", "查看系统日志 - Admin_RiZhi.asp?menu=XiTong"},
      // Not a command's address: the page of the script, with the query as asked.
      {"/User_User/Admin_RiZhi.asp?menu=Other&x=1", "查看登录日志 - Admin_RiZhi.asp?menu=Other&x=1"},
      {"/User_User/Admin_ShengJiZhongXin.asp?menu=UserEdit4",
       "在线充值交费 - Admin_ShengJiZhongXin.asp?menu=UserEdit4"},
  };
  for (const Case& c : cases) EXPECT_EQ(TitleOf(logged_in.Get(c.address).body), c.title) << c.address;
}

// An unknown script, a wrong extension and a wrong folder each give 404, whether or not the
// browser is logged in.
TEST_F(ConsolePagesTest, UnknownAddressesAreNotFound) {
  Browser stranger(server.port());
  for (const char* address :
       {"/User_User/Admin_NoSuchPage.asp", "/User_User/Admin_Index_Main.aspx", "/elsewhere/Admin_Index_Main.asp"}) {
    for (Browser* browser : {&logged_in, &stranger}) {
      const Answer answer = browser->Get(address);
      EXPECT_EQ(answer.status, 404) << address;
      EXPECT_EQ(TitleOf(answer.body), kNotFoundTitle) << address;
    }
  }
}

}  // namespace
}  // namespace backoffice::testing
