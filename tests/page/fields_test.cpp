// What is particular to the field lists and frames: check states, select
// options and indices, frame sizes and documents.

#include <gtest/gtest.h>

#include "page_fixture.h"

namespace jlz::page::testing {
namespace {

using Strings = std::vector<std::string>;

// Add appends a new element to a list and returns it so its properties can be set; indices given
// to the page object count from 1.
class FieldsTest : public PageTest {
 protected:
  // The list holds its own reference to the element.
  ScriptedObject& Add(ElementList& list, const std::string& label) {
    ScriptedObject& element = pool.Make(label);
    list.push_back(Ref(element));
    return element;
  }
};

// -1.00000009 differs from -1 by 9e-8 and counts as checked; -1.0000002 differs by 2e-7 and does
// not; 1 is not -1, so it is unchecked.
TEST_F(FieldsTest, CheckedMeansAutomationTrueWithinATenMillionth) {
  struct Case {
    std::optional<Variant> checked;  // nothing: the member is missing
    bool want;
  };
  const Case cases[] = {
      {Variant(true), true},
      {Variant(false), false},
      {Variant(std::int32_t{-1}), true},
      {Variant(-1.00000009), true},
      {Variant(-0.99999991), true},
      {Variant(-1.0000002), false},
      {Variant(std::int32_t{1}), false},
      {Variant(std::int32_t{0}), false},
      {Variant("-1"), true},
      {Variant("yes"), false},
      {std::nullopt, false},
  };
  for (const Case& c : cases) {
    // Each case appends a fresh element, so its index is the list's new size.
    ScriptedObject& radio = Add(page.Radios, "radio");
    ScriptedObject& box = Add(page.Checkboxes, "box");
    if (c.checked) {
      radio.Set("checked", *c.checked);
      box.Set("checked", *c.checked);
    }
    const auto at = static_cast<std::int32_t>(page.Radios.size());
    EXPECT_EQ(page.IsRadioChecked(at), c.want) << (c.checked ? c.checked->ToText().value_or("?") : "missing");
    EXPECT_EQ(page.IsCheckboxChecked(at), c.want);
  }
  // The check is a plain read of the member, and it is the last call on the radio.
  EXPECT_EQ(CallsOn(pool, "radio").back(), "get checked");
}

// Typed properties convert what is written, so a check followed by a read shows whether the write
// took.
TEST_F(FieldsTest, CheckAndUncheckRoundTripThroughATypedProperty) {
  Add(page.Checkboxes, "box").SetTyped("checked", AsBool).Set("checked", Variant(false));
  Add(page.Radios, "radio").SetTyped("checked", AsBool).Set("checked", Variant(true));
  EXPECT_FALSE(page.IsCheckboxChecked(1));
  page.CheckCheckbox(1);
  EXPECT_TRUE(page.IsCheckboxChecked(1));
  page.UncheckCheckbox(1);
  EXPECT_FALSE(page.IsCheckboxChecked(1));
  EXPECT_TRUE(page.IsRadioChecked(1));
  page.UncheckRadio(1);
  EXPECT_FALSE(page.IsRadioChecked(1));
  page.CheckRadio(1);
  EXPECT_TRUE(page.IsRadioChecked(1));
}

// SelectOption(1, 2) picks the second option and the zero-based selected index becomes 1.
TEST_F(FieldsTest, OptionNumbersCountFromOneAndTheSelectedIndexFromZero) {
  ScriptedObject& first = pool.Make("first").Set("text", Variant("北京"));
  ScriptedObject& second = pool.Make("second").Set("text", Variant("上海"));
  ScriptedObject& options = pool.MakeCollection("options", {&first, &second});
  ScriptedObject& select = Add(page.Selects, "select").SetObject("options", &options);
  select.SetTyped("selectedIndex", AsInt).Set("selectedIndex", Variant(std::int32_t{-1}));

  EXPECT_EQ(page.GetSelectSelectedIndex(1), -1);  // nothing selected
  EXPECT_EQ(page.GetSelectOptionCount(1), 2);
  page.SelectOption(1, 2);
  EXPECT_EQ(page.GetSelectSelectedIndex(1), 1);
  EXPECT_EQ(page.GetSelectOptionText(1, 1), "北京");
  EXPECT_EQ(page.GetSelectOptionText(1, 2), "上海");

  struct Case {
    std::int32_t option;
    double index;  // what "item" is given
  };
  // The option number minus one is passed to "item" as a double: 0 gives -1, 3 gives 2, and
  // INT32_MIN gives -2147483649 without wrapping.
  for (const Case& c : {Case{0, -1.0}, Case{3, 2.0}, Case{INT32_MIN, -2147483649.0}}) {
    pool.Log().Reset();
    EXPECT_EQ(page.GetSelectOptionText(1, c.option), "") << c.option;
    const RecordedCall item = LastCall(pool, "options", "item");
    EXPECT_EQ(item.args, std::vector<Variant>{Variant(c.index)});
  }
  // The options collection is fetched for each read and released each time.
  EXPECT_EQ(options.RefCount(), 0);  // the collection is given back every time
}

// A select with no options or selectedIndex reads as zero options and index 0.
TEST_F(FieldsTest, SelectReadsThatFindNothingYieldZero) {
  Add(page.Selects, "bare");  // no options, no selectedIndex
  Add(page.Selects, "empty").SetObject("options", &pool.MakeCollection("none", {}));
  Add(page.Selects, "odd").Set("selectedIndex", Variant(2.9));
  EXPECT_EQ(page.GetSelectOptionCount(1), 0);
  EXPECT_EQ(page.GetSelectSelectedIndex(1), 0);
  EXPECT_EQ(page.GetSelectOptionCount(2), 0);
  // 2.9 becomes 2.
  EXPECT_EQ(page.GetSelectSelectedIndex(3), 2);  // cut toward zero
  EXPECT_EQ(page.GetSelectOptionText(1, 1), "");
}

// Numbers are cut toward zero (-3.7 gives -3), "45" parses, true reads as -1, and anything outside
// the 32-bit range or unparseable gives 0.
TEST_F(FieldsTest, FrameSizesAreCutTowardZero) {
  struct Case {
    std::optional<Variant> size;
    std::int32_t want;
  };
  const Case cases[] = {{Variant(120.9), 120},
                        {Variant(-3.7), -3},
                        {Variant("45"), 45},
                        {Variant("4a"), 0},
                        {Variant(std::int32_t{300}), 300},
                        {Variant(true), -1},
                        {Variant(2147483647.5), INT32_MAX},
                        {Variant(-2147483648.9), INT32_MIN},
                        // Out of range is no size: never the range's end in its place.
                        {Variant(1e12), 0},
                        {Variant(-2147483649.0), 0},
                        {Variant("nan"), 0},
                        {Variant("infinity"), 0},
                        {Variant("1e999"), 0},
                        {std::nullopt, 0}};
  for (const Case& c : cases) {
    ScriptedObject& frame = Add(page.Frames, "frame");
    if (c.size) frame.Set("height", *c.size).Set("width", *c.size);
    const auto at = static_cast<std::int32_t>(page.Frames.size());
    EXPECT_EQ(page.GetFrameHeight(at), c.want);
    EXPECT_EQ(page.GetFrameWidth(at), c.want);
  }
}

// The frame entries are windows; the document is their "document" member.
TEST_F(FieldsTest, AFramesDocumentIsItsWindowsDocumentMember) {
  ScriptedObject& inner = pool.Make("innerDoc");
  Add(page.Frames, "frameWindow").SetObject("document", &inner);
  DispatchRef document = page.GetFrameDocument(1);
  EXPECT_EQ(ScriptedBehind(document), &inner);
  // The reference the read took is handed to the caller; the page object keeps none.
  EXPECT_EQ(inner.RefCount(), 1);  // the caller's own
  EXPECT_EQ(CallsOn(pool, "frameWindow"), Strings{"get document"});
}

// --- The document's plain reads ----------------------------------------------------

class DocumentReadsTest : public PageTest {
 protected:
  // The document holds an "all" collection whose item is the html element, a body, and four plain
  // members; the log is reset after the attach so tests see only their own reads.
  void SetUp() override {
    ScriptedObject& html = pool.Make("html").Set("outerHTML", Variant("<html>x</html>")).Set("outerText", Variant("x"));
    ScriptedObject& body = pool.Make("body").Set("outerHTML", Variant("<body>y</body>")).Set("outerText", Variant("y"));
    body.SetObject("all", &pool.MakeCollection("bodyAll", {}));
    doc.SetObject("all", &pool.MakeCollection("all", {&html})).SetObject("body", &body);
    for (const char* member : {"title", "cookie", "domain", "url"})
      doc.Set(member, Variant(std::string("the ") + member));
    page.AttachToDocument(DocumentRef(doc));
    pool.Log().Reset();
  }
  ScriptedObject& doc = pool.Make("doc");
};

// Each read is a single property get on the document, with nothing fetched in between.
TEST_F(DocumentReadsTest, PlainReadsReadOneMemberOfTheDocument) {
  const std::pair<std::function<std::string()>, const char*> reads[] = {{[&] { return page.GetTitle(); }, "title"},
                                                                        {[&] { return page.GetCookie(); }, "cookie"},
                                                                        {[&] { return page.GetDomain(); }, "domain"},
                                                                        {[&] { return page.GetUrl(); }, "url"}};
  for (const auto& [read, member] : reads) {
    pool.Log().Reset();
    EXPECT_EQ(read(), std::string("the ") + member);
    EXPECT_EQ(pool.Log().Lines(), Strings{std::string("doc.get ") + member});
  }
}

// The whole page goes through the "all" collection to the html element; the body reads go through
// "body".
TEST_F(DocumentReadsTest, PageAndBodyReadsGoThroughTheirPaths) {
  EXPECT_EQ(page.GetPageOuterHtml(), "<html>x</html>");
  EXPECT_EQ(pool.Log().Lines(), (Strings{"doc.get all", "all.call item", "html.get outerHTML"}));
  EXPECT_TRUE(pool.Log().Calls()[1].args.empty());  // "item" without an argument
  EXPECT_EQ(page.GetPageOuterText(), "x");
  pool.Log().Reset();
  EXPECT_EQ(page.GetBodyOuterHtml(), "<body>y</body>");
  EXPECT_EQ(pool.Log().Lines(), (Strings{"doc.get body", "body.get outerHTML"}));
  EXPECT_EQ(page.GetBodyOuterText(), "y");
  // Every intermediate object is given back; the page holds only its document.
  page.Clear();
  EXPECT_EQ(pool.Leaks(), Strings{});
}

// The caller's reference comes on top of the page object's own, hence a count of 2.
TEST_F(DocumentReadsTest, GetDocumentHandsOutANewReference) {
  DispatchRef document = page.GetDocument();
  EXPECT_EQ(ScriptedBehind(document), &doc);
  EXPECT_EQ(doc.RefCount(), 2);
  page.Clear();
  // After Clear the page object is detached, so reads give empty results.
  EXPECT_TRUE(page.GetDocument().IsEmpty());
  EXPECT_EQ(page.GetTitle(), "");
}

}  // namespace
}  // namespace jlz::page::testing
