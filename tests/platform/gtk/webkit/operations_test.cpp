// A representative operation of every group of the page object's
// operations, on the real engine: form filling and page reading, field
// lists, buttons, links and frames, tables, member access by name, and
// selection, scripts and pop-ups.

#include "browser/access.h"
#include "dialog_answerer.h"
#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

using browser::DispatchRef;
using browser::Variant;

// Each test starts its own page server, opens a browser on /ops.html, waits for the page and
// attaches the page object, so every test sees the page freshly loaded.
class OperationsTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    server_.Start();
    browser_ = OpenBrowser(server_.Url("/ops.html"), true);
    ASSERT_TRUE(WaitForPage(browser_));
    PumpFor(200);  // the inner frame
    // Attaching comes after the pause, once the inner frame has had time to load;
    // ButtonsLinksAndFrames expects to find exactly one frame.
    ASSERT_TRUE(page->AttachToWindow(browser_));
  }
  // Reads a member of the document's window as text, which is how the tests see counters and
  // values that the page's own scripts set, such as "pressed", "shouted" and "language".
  std::string WindowText(const char* member) {
    return browser::GetTextProperty(browser::GetObjectProperty(page->GetDocument(), "parentWindow"), member);
  }

  PageServer server_;
  WindowHandle browser_ = 0;
};

TEST_F(OperationsTest, FormFillingAndPageReading) {
  EXPECT_EQ(page->GetTitle(), "operations");
  EXPECT_EQ(page->GetTextInputValue(1), "start");
  // Chinese text is passed through Gbk both when it is set and when it is compared, so both sides
  // are in the same encoding.
  page->SetTextInputValue(1, Gbk("新的"));
  EXPECT_EQ(page->GetTextInputValue(1), Gbk("新的"));
  EXPECT_EQ(page->GetUrl(), server_.Url("/ops.html"));
  EXPECT_EQ(page->GetDomain(), "127.0.0.1");
  EXPECT_EQ(page->FindForm("main"), 1);
  EXPECT_NE(page->GetPageOuterHtml().find("<title>operations</title>"), std::string::npos);
}

TEST_F(OperationsTest, FieldLists) {
  page->CheckCheckbox(1);
  EXPECT_TRUE(page->IsCheckboxChecked(1));
  page->CheckRadio(2);
  EXPECT_FALSE(page->IsRadioChecked(1));
  EXPECT_TRUE(page->IsRadioChecked(2));
  EXPECT_EQ(page->GetSelectOptionCount(1), 3);
  // Options are counted from 1 but the selected index from 0: selecting option 3 reads back as
  // index 2.
  page->SelectOption(1, 3);
  EXPECT_EQ(page->GetSelectSelectedIndex(1), 2);
  EXPECT_EQ(page->GetSelectOptionText(1, 3), Gbk("两"));
  page->SetTextAreaValue(1, "replaced");
  EXPECT_EQ(page->GetTextAreaValue(1), "replaced");
}

TEST_F(OperationsTest, ButtonsLinksAndFrames) {
  // The click and the fired onclick each run the button's handler once, so the page's "pressed"
  // counter reads 2.
  page->ClickButton(1);
  page->FireEvent(page->GetButton(1), "onclick");
  EXPECT_EQ(WindowText("pressed"), "2");
  EXPECT_EQ(page->GetLinkHref(2), server_.Url("/link-target"));
  EXPECT_EQ(page->GetLinkText(2), "a link");
  ASSERT_EQ(page->FrameCount(), 1);
  EXPECT_EQ(page->GetFrameName(1), "inner");
  EXPECT_EQ(browser::GetTextProperty(page->GetFrameDocument(1), "title"), "inputs");
  EXPECT_EQ(page->GetDivId(2), "d2");
}

TEST_F(OperationsTest, Tables) {
  EXPECT_EQ(page->GetTableRowCount(1), 2);
  EXPECT_EQ(page->GetTableCellCount(1), 5);
  // The shape lists the cells of each row, and 2 + 3 gives the 5 cells counted above. Cells are
  // numbered across rows, so cell 4 is the second cell of row two ("r2c2").
  EXPECT_EQ(page->GetTableRowShape(1), "2,3");
  EXPECT_EQ(page->GetTableCellOuterText(1, 4), "r2c2");
  EXPECT_EQ(page->GetTableCellLinkCount(1, 2), 1);
  EXPECT_EQ(page->GetTableCellLinkHref(1, 2, 1), server_.Url("/cell-link"));
  EXPECT_EQ(page->GetTableCellLinkText(1, 2, 1), "in cell");
  EXPECT_EQ(browser::GetTextProperty(page->GetTableCellDocument(1, 1), "title"), "operations");
}

TEST_F(OperationsTest, MemberAccessByName) {
  // Kind 1 picks the text inputs for the by-kind calls. The member written as "NAME" still answers
  // with the input's name.
  constexpr std::int32_t kTextInputs = 1;
  EXPECT_EQ(page->GetMemberTextByKind(kTextInputs, 1, "NAME"), "account");
  page->SetMemberTextByKind(kTextInputs, 1, "value", "by kind");
  EXPECT_EQ(page->GetTextInputValue(1), "by kind");
  EXPECT_TRUE(page->SetDocumentMemberText("title", Gbk("新标题")));
  EXPECT_EQ(page->GetTitle(), Gbk("新标题"));
  const DispatchRef box = page->GetDiv(1);
  EXPECT_EQ(page->GetMemberText(box, "id"), "d1");
  // The table has 2 rows, yet this reads 0.0 because "rows.length" is looked up as one member
  // name, which the table does not have.
  EXPECT_DOUBLE_EQ(page->GetMemberNumber(page->GetTable(1), "rows.length"), 0.0);  // a member, not a path
  EXPECT_FALSE(page->SetMemberText(box, "noSuchMember", "x"));
}

TEST_F(OperationsTest, SelectionScriptsPopupsAndVisibility) {
  page->RunScript("getSelection().selectAllChildren(document.getElementById('words'))");
  EXPECT_EQ(page->GetSelectedText(), "selected words");
  EXPECT_EQ(page->GetSelectedHtml(), "selected words");
  page->PasteHtmlAtSelection("<b name=pasted>new</b>");
  EXPECT_EQ(page->GetInnerText(page->GetElementByNameOrId("pasted")), "new");

  // The answerer collects the texts of the page's dialogs. After SuppressScriptDialogs the same
  // button shows none.
  probe::DialogAnswerer answerer;
  page->ClickButton(2);
  EXPECT_EQ(answerer.Take(), std::vector<std::string>{"shouted"});
  page->SuppressScriptDialogs();
  page->ClickButton(2);
  EXPECT_TRUE(answerer.Take().empty()) << "execScript replaced the page's alert";
  EXPECT_EQ(WindowText("shouted"), "1");
  // The second argument picks the script language. The VBScript run leaves the JavaScript value in
  // place and does not stop the test.
  page->RunScript("window.language = 'JavaScript'", 1);
  page->RunScript("window.language = 'VBScript'", 2);
  EXPECT_EQ(WindowText("language"), "JavaScript") << "VBScript fails softly";

  // The pop-up covers 500..620 across and 300..360 down, so the point (520, 320) lies inside it
  // until it is hidden.
  const DispatchRef popup = page->ShowPopup(500, 300, 120, 60, "<p>popped</p>");
  ASSERT_FALSE(popup.IsEmpty());
  Settle();
  EXPECT_EQ(browser::GetTextProperty(page->GetElementFromPoint(520, 320), "tagName"), "JLZ-POPUP");
  EXPECT_EQ(page->DivCount(), 2) << "the pop-up is in none of the page's lists";
  page->HidePopup(popup);
  Settle();
  EXPECT_NE(browser::GetTextProperty(page->GetElementFromPoint(520, 320), "tagName"), "JLZ-POPUP");

  const DispatchRef second = page->GetDiv(2);
  EXPECT_TRUE(page->SetElementVisible(second, page::Visibility::Hidden));
  EXPECT_EQ(page->GetMemberText(page->GetMemberObject(second, "style"), "display"), "none");
  // Hiding a div sets its style's display to none, but hiding a text input turns its type into
  // "hidden".
  EXPECT_TRUE(page->SetElementVisible(page->GetTextInput(1), page::Visibility::Hidden));
  EXPECT_EQ(page->GetTextInputType(1), "hidden");
}

}  // namespace
}  // namespace jlz::webkit::testing
