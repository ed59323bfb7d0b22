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
  // `program`'s first list as text, run on `route` over a fresh load of
  // `address` in `browser` (the page's counts start again).
  std::string FirstListOnFreshLoad(WindowHandle browser, const std::string& address,
                                   const browser::WalkProgram& program, WalkRoute route) {
    browser::SetWalkRoute(route);
    if (!Load(browser, address) || !page->AttachToWindow(browser)) {
      ADD_FAILURE() << "the page did not load";
      return {};
    }
    const browser::WalkLists lists = browser::Walk(page->GetDocument(), program);
    std::string answers;
    for (const browser::Variant& v : lists[0]) answers += v.ToText().value_or("?") + ";";
    return answers;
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

// A walk's own conversions (a value as a whole number, as a number, as text
// against constants, handed back to the page) give the same on both routes
// for values of every kind, and the page is handed the same arguments.
TEST_F(WalkRoutesTest, AWalksConversionsAnswerAlikeOnBothRoutes) {
  const char* const kValues[] = {
      "whole",    "negative",     "fraction", "big",    "huge",   "tiny",      "minusZero", "notANumber",
      "infinite", "yes",          "no",       "digits", "blanks", "plusMinus", "exponent",  "decimal",
      "hex",      "underflow",    "chinese",  "emoji",  "lone",   "nul",       "nothing",   "object",
      "trueText", "fractionText", "empty",    "many",   "absent",
  };
  const std::string kTexts[] = {
      "",
      "42",
      "-7",
      "1.5",
      "True",
      "False",
      "30000000000",
      "1E+21",
      "1E-07",
      "0",
      "NaN",
      "12",
      " 7 ",
      "+-3",
      Gbk("中文"),
      "x?y",
      std::string("a\0b", 3),
      "1.234567890123E+13",
      "?",
  };
  browser::WalkBuilder w;
  using Reg = browser::WalkBuilder::Reg;
  const Reg window = w.NewRegister();
  const Reg values = w.NewRegister();
  const Reg value = w.NewRegister();
  const Reg out = w.NewRegister();
  w.Get(window, w.Root(), "parentWindow");
  w.Get(values, window, "values");
  for (const char* name : kValues) {
    w.Get(value, values, name);
    w.Emit(0, value);
    w.Whole(out, value);
    w.Emit(0, out);
    w.Number(out, value);
    w.Emit(0, out);
    w.Add(out, value, 0.5);
    w.Emit(0, out);
    for (const std::string& text : kTexts) {
      const auto same = w.NewLabel();
      const auto next = w.NewLabel();
      w.JumpIfTextEquals(value, text, same);
      w.Emit(1, w.Constant(browser::Variant(false)));
      w.Jump(next);
      w.Place(same);
      w.Emit(1, w.Constant(browser::Variant(true)));
      w.Place(next);
    }
    w.Call(out, window, "echo", {value});
    w.Emit(0, out);
  }
  // The inputs: each read as a number and as text.
  const Reg count = w.NewRegister();
  w.InputCount(count);
  w.Loop(count, [&](Reg i) {
    w.Input(value, i);
    w.Number(out, value);
    w.Emit(2, out);
    const auto chinese = w.NewLabel();
    w.JumpIfTextEquals(value, Gbk("中文"), chinese);
    w.Emit(2, w.Constant(browser::Variant(false)));
    w.Place(chinese);
    w.Call(out, window, "echo", {value});
    w.Emit(2, out);
  });
  const browser::WalkProgram program = w.Finish(3);
  const std::vector<browser::Variant> inputs = {
      browser::Variant(Gbk("中文")),      browser::Variant(" 8 "), browser::Variant(2.5), browser::Variant(true),
      browser::Variant(std::int32_t{-3}), browser::Variant(),
  };

  PageServer server;
  server.Start();
  const WindowHandle browser = OpenBrowser(server.Url("/conversions.html"));
  ASSERT_TRUE(WaitForPage(browser));
  ASSERT_TRUE(page->AttachToWindow(browser));
  const browser::DispatchRef document = page->GetDocument();
  const browser::DispatchRef page_window = browser::GetObjectProperty(document, "parentWindow");
  const auto run = [&](WalkRoute route) {
    browser::SetWalkRoute(route);
    browser::PutProperty(page_window, "echoLog", browser::Variant(""));
    const browser::WalkLists lists = browser::Walk(document, program, inputs);
    return std::make_pair(lists, browser::GetTextProperty(page_window, "echoLog"));
  };
  const auto host = run(WalkRoute::Host);
  const auto by_call = run(WalkRoute::CallByCall);
  ASSERT_EQ(host.first.size(), 3u);
  EXPECT_EQ(host.first[0].size(), std::size(kValues) * 5);
  EXPECT_EQ(host.first[1].size(), std::size(kValues) * std::size(kTexts));
  // A whole number may come back as a 32-bit integer by one route and a
  // double by the other, as the program's end reads whole numbers.
  const auto shown = [](const browser::Variant& v) {
    const bool number = v.Type() == browser::VariantType::Int32 || v.Type() == browser::VariantType::Double;
    return (number ? std::string("number") : std::to_string(static_cast<int>(v.Type()))) + ":" +
           v.ToText().value_or("(object)");
  };
  for (std::size_t k = 0; k < host.first.size(); ++k) {
    ASSERT_EQ(host.first[k].size(), by_call.first[k].size()) << k;
    for (std::size_t i = 0; i < host.first[k].size(); ++i) {
      EXPECT_EQ(shown(host.first[k][i]), shown(by_call.first[k][i])) << "list " << k << " entry " << i;
    }
  }
  EXPECT_EQ(host.second, by_call.second);
  EXPECT_NE(host.second.find("[string:x?y]"), std::string::npos) << host.second;
}

// A walk keeps what it found for a prototype only while nothing it runs can
// be the page's script: a page's getter or method that changes the prototype
// is seen by the next read, as call by call.
TEST_F(WalkRoutesTest, AMemberThePageChangesDuringAWalkIsReadAfresh) {
  browser::WalkBuilder w;
  using Reg = browser::WalkBuilder::Reg;
  const Reg inputs = w.NewRegister();
  const Reg count = w.NewRegister();
  const Reg input = w.NewRegister();
  const Reg value = w.NewRegister();
  w.Call(inputs, w.Root(), "getElementsByTagName", {w.Constant(browser::Variant("input"))});
  w.Get(value, inputs, "length");
  w.Whole(count, value);
  w.Loop(count, [&](Reg i) {
    w.Call(input, inputs, "item", {i});
    for (const char* member : {"label", "turn", "label", "label"}) {
      w.Get(value, input, member);
      w.Emit(0, value);
    }
    w.Call(value, input, "turnByCall");
    w.Emit(0, value);
    w.Get(value, input, "label");
    w.Emit(0, value);
  });
  const browser::WalkProgram program = w.Finish(1);

  PageServer server;
  server.Start();
  const std::string address = server.Url("/prototypes.html");
  const WindowHandle browser = OpenBrowser(address);
  ASSERT_TRUE(WaitForPage(browser));
  const std::string host = FirstListOnFreshLoad(browser, address, program, WalkRoute::Host);
  EXPECT_EQ(host, FirstListOnFreshLoad(browser, address, program, WalkRoute::CallByCall));
  EXPECT_EQ(host.substr(0, 47), "label 0;1;label 1;label 1;11;label 11;label 11;");
}

// Read again and again with nothing between, a member the page's script
// answers is asked every time (the page counts each read), and a built-in
// one answers alike every time.
TEST_F(WalkRoutesTest, EveryReadOfAMemberThePageAnswersReachesThePage) {
  browser::WalkBuilder w;
  using Reg = browser::WalkBuilder::Reg;
  const Reg input = w.NewRegister();
  const Reg value = w.NewRegister();
  w.Call(input, w.Root(), "getElementById", {w.Constant(browser::Variant("b"))});
  for (const char* member : {"counted", "counted", "type", "type", "counted", "type", "counted"}) {
    w.Get(value, input, member);
    w.Emit(0, value);
  }
  const browser::WalkProgram program = w.Finish(1);

  PageServer server;
  server.Start();
  const std::string address = server.Url("/prototypes.html");
  const WindowHandle browser = OpenBrowser(address);
  ASSERT_TRUE(WaitForPage(browser));
  for (const WalkRoute route : {WalkRoute::Host, WalkRoute::CallByCall}) {
    EXPECT_EQ(FirstListOnFreshLoad(browser, address, program, route), "1;2;text;text;3;text;4;")
        << (route == WalkRoute::Host ? "in one round trip" : "call by call");
  }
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
