// The page object's walks (the catalogue, the finds by name or id, the
// tables' row shapes, the paths to a cell, a link or an option, the
// collection by tag name) carried to the page in one round trip give the same
// answers as the same walks made call by call, on every fixture page; the
// page sees the same reads in the same order; and the elements handed back
// are the page's very objects.

#include <algorithm>
#include <map>
#include <sstream>

#include "browser/access.h"
#include "browser/walk.h"
#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

using browser::WalkRoute;
using page::ElementList;
using page::WebPage;

// Each list with its find operation.
struct ListAndFind {
  const char* name;
  ElementList WebPage::*list;
  std::int32_t (WebPage::*find)(const std::string&);
};
constexpr ListAndFind kLists[] = {
    {"Divs", &WebPage::Divs, &WebPage::FindDiv},
    {"Buttons", &WebPage::Buttons, &WebPage::FindButton},
    {"Tables", &WebPage::Tables, &WebPage::FindTable},
    {"Radios", &WebPage::Radios, &WebPage::FindRadio},
    {"Checkboxes", &WebPage::Checkboxes, nullptr},
    {"TextInputs", &WebPage::TextInputs, &WebPage::FindTextInput},
    {"Selects", &WebPage::Selects, &WebPage::FindSelect},
    {"Links", &WebPage::Links, &WebPage::FindLink},
    {"HiddenInputs", &WebPage::HiddenInputs, &WebPage::FindHiddenInput},
    {"Images", &WebPage::Images, &WebPage::FindImage},
    {"TextAreas", &WebPage::TextAreas, &WebPage::FindTextArea},
    {"Frames", &WebPage::Frames, &WebPage::FindFrame},
    {"Forms", &WebPage::Forms, &WebPage::FindForm},
};

// Everything the walks answered on one load of a page, in a form a failed
// comparison prints readably.
std::string Answers(WebPage& page, const std::vector<std::string>& needles) {
  std::ostringstream out;
  for (const ListAndFind& entry : kLists) {
    const ElementList& list = page.*entry.list;
    out << entry.name << ": " << IdsOf(list) << " | names " << IdsOf(list, "name") << "\n";
    if (entry.find == nullptr) continue;
    out << "  find";
    for (const std::string& needle : needles) out << " " << (page.*entry.find)(needle);
    out << "\n";
  }
  // The paths: each one walk from its start, positions and numbers just
  // outside included (at most a few dozen of each, however large the page).
  const auto upto = [](std::int32_t count) { return std::min(count, 40) + 1; };
  for (std::int32_t table = 0; table <= page.TableCount() + 1; ++table) {
    out << "shape " << table << ": " << page.GetTableRowShape(table) << "\n";
    for (std::int32_t cell = 0; cell <= upto(page.GetTableCellCount(table)); ++cell) {
      out << "  cell " << cell << ": " << page.GetTableCellOuterText(table, cell) << " | "
          << page.GetTableCellOuterHtml(table, cell) << " | document "
          << !page.GetTableCellDocument(table, cell).IsEmpty() << " | links";
      for (std::int32_t link = 0; link <= upto(page.GetTableCellLinkCount(table, cell)); ++link) {
        out << " " << page.GetTableCellLinkHref(table, cell, link) << " "
            << page.GetTableCellLinkText(table, cell, link);
      }
      out << "\n";
    }
  }
  for (std::int32_t select = 0; select <= page.SelectCount() + 1; ++select) {
    out << "select " << select << ":";
    for (std::int32_t option = 0; option <= upto(page.GetSelectOptionCount(select)); ++option) {
      out << " [" << page.GetSelectOptionText(select, option) << "]";
    }
    out << "\n";
  }
  out << "body: " << page.GetBodyOuterText() << "\npage: " << page.GetPageOuterHtml().size() << "\n";
  for (const char* tag : {"input", "a", "td", "nothing"}) {
    ElementList elements;
    page.CollectElementsByTagName(tag, elements);
    out << tag << ": " << IdsOf(elements) << "\n";
  }
  out << "log: " << browser::GetTextProperty(page.GetDocument(), "walkLog") << "\n";
  return out.str();
}

// Every id and name on the page, and some that are on no page.
std::vector<std::string> Needles(WebPage& page) {
  std::vector<std::string> needles = {"", "-", "nothing", Gbk("名字"), Gbk("中文表单"), "SAME"};
  for (const ListAndFind& entry : kLists) {
    for (const char* member : {"id", "name"}) {
      std::istringstream words(IdsOf(page.*entry.list, member));
      for (std::string word; words >> word;) needles.push_back(word);
    }
  }
  return needles;
}

class WalkRoutesTest : public BrowserTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void TearDown() override {
    browser::SetWalkRoute(WalkRoute::Host);
    BrowserTest::TearDown();
  }
  // A fresh load of the fixture, attached on `route`.
  bool LoadAndAttach(WindowHandle browser, const std::string& address, WalkRoute route) {
    browser::SetWalkRoute(route);
    if (!Load(browser, address)) return false;
    PumpFor(300);  // frames load after their parent
    return page->AttachToWindow(TopWindow());
  }
};

TEST_P(WalkRoutesTest, OneRoundTripAnswersAsCallByCallAndThePageSeesTheSameReads) {
  PageServer server;
  server.Start();
  const std::string address = server.Url("/" + std::string(GetParam()) + ".html");
  const WindowHandle browser = OpenBrowser(server.Url("/empty.html"));
  ASSERT_TRUE(WaitForPage(browser));

  // A load of its own for the needles: reading them is logged too.
  ASSERT_TRUE(LoadAndAttach(browser, address, WalkRoute::CallByCall));
  const std::vector<std::string> needles = Needles(*page);
  ASSERT_TRUE(LoadAndAttach(browser, address, WalkRoute::CallByCall));
  const std::string call_by_call = Answers(*page, needles);
  ASSERT_TRUE(LoadAndAttach(browser, address, WalkRoute::Host));
  EXPECT_EQ(Answers(*page, needles), call_by_call);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WalkRoutesTest,
                         ::testing::Values("walks", "mixed", "frameset", "iframes", "empty", "inputs", "ops", "values",
                                           "scopes", "hostile"));

TEST_F(WalkRoutesTest, TheWalksAnswerAsThePageIs) {
  PageServer server;
  server.Start();
  const WindowHandle browser = OpenBrowser(server.Url("/walks.html"));
  ASSERT_TRUE(WaitForPage(browser));
  ASSERT_TRUE(page->AttachToWindow(browser));
  // The page's own getters live in the page's script world, which the page
  // object does not share: it reads the elements' own members, and the
  // page's log stays empty.
  EXPECT_EQ(browser::GetTextProperty(page->GetDocument(), "walkLog"), "");
  EXPECT_EQ(IdsOf(page->TextInputs), "t1 same counted t2 thrower numeric");
  EXPECT_EQ(IdsOf(page->HiddenInputs), "h1");
  EXPECT_EQ(page->GetTableRowShape(1), "3,1,0");
  EXPECT_EQ(page->FindTextInput("same"), 1);
  EXPECT_EQ(page->FindTextInput("other"), 2);
  EXPECT_EQ(page->FindTextInput(Gbk("名字")), 4);
  EXPECT_EQ(page->FindForm(Gbk("中文表单")), 1);
  EXPECT_EQ(page->FindLink("l1"), 1);  // the first link's id before the second's name
  EXPECT_EQ(page->FindRadio("nothing"), 0);
}

TEST_F(WalkRoutesTest, TheElementsHandedBackAreThePagesOwnObjects) {
  PageServer server;
  server.Start();
  const WindowHandle browser = OpenBrowser(server.Url("/mixed.html"));
  ASSERT_TRUE(WaitForPage(browser));
  ASSERT_TRUE(page->AttachToWindow(browser));
  const WebPage batched = *page;
  browser::SetWalkRoute(WalkRoute::CallByCall);
  ASSERT_TRUE(page->AttachToWindow(browser));
  int compared = 0;
  for (const ListAndFind& entry : kLists) {
    const ElementList& mine = batched.*entry.list;
    const ElementList& theirs = (*page).*entry.list;
    ASSERT_EQ(mine.size(), theirs.size()) << entry.name;
    for (size_t i = 0; i < mine.size(); ++i) {
      EXPECT_TRUE(browser::CallBoolMethod(mine[i], "isSameNode", {browser::Variant(theirs[i])}))
          << entry.name << " " << i;
      ++compared;
    }
  }
  EXPECT_GT(compared, 20);
}

}  // namespace
}  // namespace jlz::webkit::testing
