// The page object on the back office's working pages, in a real browser
// after a real login: the articles table read row by row, an article added
// through the page's own form with Chinese text, found by the search box,
// and deleted after the page's question.

#include "backoffice.h"
#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

constexpr char kSuccessTitle[] = "霁蓝舟建站--建站后台管理 【请用1024x768浏览，以获得最佳效果】";

class BackOfficePagesTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    backoffice::Options options;
    options.port = 0;
    options.captcha = "1234";
    server_ = std::make_unique<backoffice::BackOffice>(options);
    ASSERT_TRUE(server_->Start());
    base_ = "http://127.0.0.1:" + std::to_string(server_->port()) + "/User_User/";
    browser_ = OpenBrowser(base_ + "Admin_Login.asp");
    ASSERT_TRUE(WaitForPage(browser_));
    ASSERT_FALSE(host->HttpGet(base_ + "Admin_VerifyCode.asp").empty());
    ASSERT_TRUE(page->AttachToWindow(browser_));
    page->SetTextInputValue(1, backoffice::kDemoAccount);
    page->SetTextInputValue(2, backoffice::kDemoPassword);
    page->SetTextInputValue(3, "1234");
    Submit(1);
    ASSERT_EQ(page->GetTitle(), Gbk(kSuccessTitle));
  }
  void TearDown() override {
    if (server_) server_->Stop();
    BrowserTest::TearDown();
  }
  // Opens a back-office page and attaches the page object to it.
  void Open(const std::string& address) {
    ASSERT_TRUE(Load(browser_, address));
    ASSERT_TRUE(page->AttachToWindow(browser_));
  }
  // Submits form `form` and attaches to the page that comes back.
  void Submit(std::int32_t form) {
    const int loads = LoadsFinished(browser_);
    page->SubmitForm(form);
    ASSERT_TRUE(WaitForPage(browser_, loads));
    ASSERT_TRUE(page->AttachToWindow(browser_));
  }
  std::string Cell(std::int32_t cell) { return Utf8(page->GetTableCellOuterText(1, cell)); }

  std::unique_ptr<backoffice::BackOffice> server_;
  std::string base_;
  WindowHandle browser_ = 0;
};

TEST_F(BackOfficePagesTest, TheArticlesTableReadsRowByRowWithItsLinks) {
  Open(base_ + "Admin_wangzhanneirongguanli.asp");
  ASSERT_EQ(page->TableCount(), 1);
  EXPECT_EQ(page->FindTable("LieBiao"), 1);
  EXPECT_EQ(page->GetTableRowCount(1), 21);  // the heading and twenty articles
  std::string shape = "6";
  for (int row = 0; row < 20; ++row) shape += ",6";
  EXPECT_EQ(page->GetTableRowShape(1), shape);
  EXPECT_EQ(Cell(2), "标题");
  EXPECT_EQ(Cell(7), "45");  // the newest article first
  EXPECT_EQ(Cell(8), "合作签约（第45期）");
  EXPECT_EQ(Cell(9), "公司新闻");
  ASSERT_EQ(page->GetTableCellLinkCount(1, 12), 2);
  EXPECT_EQ(Utf8(page->GetTableCellLinkText(1, 12, 1)), "编辑");
  EXPECT_EQ(page->GetTableCellLinkHref(1, 12, 2), base_ + "Admin_wangzhanneirongguanli.asp?action=delete&id=45");
  EXPECT_EQ(Cell(6 * 20 + 1), "26");  // the last row of the first page
}

TEST_F(BackOfficePagesTest, AnArticleIsAddedFoundAndDeletedThroughThePagesForms) {
  Open(base_ + "Admin_wangzhanneirongguanli.asp");
  const std::int32_t add = page->FindLink("TianJia");
  ASSERT_GT(add, 0);
  const int loads = LoadsFinished(browser_);
  page->ClickLink(add);
  ASSERT_TRUE(WaitForPage(browser_, loads));
  ASSERT_TRUE(page->AttachToWindow(browser_));

  page->SetTextInputValue(page->FindTextInput("BiaoTi"), Gbk("霁蓝舟春季新品“花语”上市"));
  page->SetTextInputValue(page->FindTextInput("ZuoZhe"), Gbk("测试员"));
  page->SelectOption(page->FindSelect("LanMu"), 2);
  page->SetTextAreaValue(page->FindTextArea("NeiRong"), Gbk("第一段\n第二段"));
  Submit(page->FindForm("BianJi"));
  EXPECT_NE(Utf8(page->GetPageOuterText()).find("保存成功"), std::string::npos);
  EXPECT_EQ(Cell(7), "46");
  EXPECT_EQ(Cell(8), "霁蓝舟春季新品“花语”上市");
  EXPECT_EQ(Cell(9), "产品展示");

  page->SetTextInputValue(page->FindTextInput("keyword"), Gbk("花语"));
  Submit(page->FindForm("SouSuo"));
  EXPECT_EQ(page->GetTableRowCount(1), 2);
  EXPECT_EQ(Cell(7), "46");

  Open(page->GetTableCellLinkHref(1, 12, 2));
  EXPECT_NE(Utf8(page->GetPageOuterText()).find("确定要删除这条文章吗？"), std::string::npos);
  Submit(page->FindForm("ShanChu"));
  EXPECT_NE(Utf8(page->GetPageOuterText()).find("删除成功"), std::string::npos);
  EXPECT_EQ(Cell(7), "45");
}

}  // namespace
}  // namespace jlz::webkit::testing
