// Selection, queries, scripts, pop-ups and element actions on the attached
// document or on an element the caller holds.

#include <gtest/gtest.h>

#include "page_fixture.h"

namespace jlz::page::testing {
namespace {

using Strings = std::vector<std::string>;

// Fixture that wires a document whose selection hands out a range and whose parentWindow is a
// separate scripted window. Each test can then read from the log which members the page touched,
// and in what order.
class ScriptsTest : public PageTest {
 protected:
  void SetUp() override {
    // The range carries both members the selected-content read can choose between, so the log line
    // shows which one a given mode picked.
    range.Set("htmlText", Variant("<b>sel</b>")).Set("Text", Variant("sel"));
    // createRange returns a new reference to the range only while range_given is true; otherwise
    // it returns an empty Variant, which models a selection that has no range.
    selection.SetMethod("createRange", [this](std::span<const Variant>) -> std::optional<Variant> {
      return range_given ? Variant(ObjectPool::Ref(range)) : Variant();
    });
    doc.SetObject("selection", &selection).SetObject("parentWindow", &window);
    page.AttachToDocument(DocumentRef(doc));
    // Clearing the log after attaching keeps the attach's own calls out of every test's expected
    // call list.
    pool.Log().Reset();
  }
  // Collects the argument lists of every recorded call whose object and member both match, in call
  // order. An empty result means no such call was made.
  std::vector<std::vector<Variant>> ArgsOf(const std::string& object, const std::string& member) {
    std::vector<std::vector<Variant>> all;
    for (const auto& call : pool.Log().Calls()) {
      if (call.object == object && call.member == member) all.push_back(call.args);
    }
    return all;
  }

  // These objects live in the inherited pool; the labels given here are the object names that
  // appear in log lines such as "range.get htmlText".
  ScriptedObject& range = pool.Make("range");
  ScriptedObject& selection = pool.Make("selection");
  ScriptedObject& window = pool.Make("window");
  ScriptedObject& doc = PageBuilder(pool).Build();
  // Set to false to make createRange return an empty value.
  bool range_given = true;
};

// Modes 1 and 7 read htmlText, while 0, -1 and an omitted mode read Text, so only a mode above
// zero selects HTML. Every read takes the selection, calls createRange and then reads exactly one
// member.
TEST_F(ScriptsTest, SelectedContentReadsHtmlForAModeAboveZero) {
  struct Case {
    std::optional<std::int32_t> mode;
    const char* member;
    const char* text;
  };
  const Case cases[] = {{1, "htmlText", "<b>sel</b>"},
                        {7, "htmlText", "<b>sel</b>"},
                        {0, "Text", "sel"},
                        {-1, "Text", "sel"},
                        {std::nullopt, "Text", "sel"}};
  for (const Case& c : cases) {
    pool.Log().Reset();
    EXPECT_EQ(page.GetSelectedContent(c.mode), c.text);
    EXPECT_EQ(pool.Log().Lines(),
              (Strings{"doc.get selection", "selection.call createRange", std::string("range.get ") + c.member}));
  }
  // Zero counts after the five reads show that each reference taken from selection and range was
  // given back.
  EXPECT_EQ(selection.RefCount(), 0);
  EXPECT_EQ(range.RefCount(), 0);
}

// When createRange yields nothing, the read stops after two calls and returns an empty string
// instead of reading a member.
TEST_F(ScriptsTest, AnEmptyRangeEndsTheSelectedContentRead) {
  range_given = false;
  EXPECT_EQ(page.GetSelectedContent(1), "");
  EXPECT_EQ(pool.Log().Lines(), (Strings{"doc.get selection", "selection.call createRange"}));
}

// The two getters are expected to match modes 1 and 0. The paste follows the same
// selection-to-range path and hands the HTML to pasteHTML unchanged, as its only argument.
TEST_F(ScriptsTest, SelectionHtmlTextAndPaste) {
  EXPECT_EQ(page.GetSelectedHtml(), "<b>sel</b>");
  EXPECT_EQ(page.GetSelectedText(), "sel");
  pool.Log().Reset();
  page.PasteHtmlAtSelection("<i>new</i>");
  EXPECT_EQ(pool.Log().Lines(), (Strings{"doc.get selection", "selection.call createRange", "range.call pasteHTML"}));
  EXPECT_EQ(ArgsOf("range", "pasteHTML"), (std::vector<std::vector<Variant>>{{Variant("<i>new</i>")}}));
  EXPECT_EQ(range.RefCount(), 0);
}

// Only parentWindow is read from the document. Then execScript runs four times, each defining one
// dialog as an empty JScript function, in the order alert, confirm, prompt, showModalDialog.
TEST_F(ScriptsTest, ScriptDialogsAreDefinedAwayInJScript) {
  page.SuppressScriptDialogs();
  EXPECT_EQ(CallsOn(pool, "doc"), Strings{"get parentWindow"});
  const std::vector<std::vector<Variant>> want = {
      {Variant("function alert(){return;}"), Variant("JScript")},
      {Variant("function confirm(){return;}"), Variant("JScript")},
      {Variant("function prompt(){return;}"), Variant("JScript")},
      {Variant("function showModalDialog(){return;}"), Variant("JScript")},
  };
  EXPECT_EQ(ArgsOf("window", "execScript"), want);
  // A zero count shows the parentWindow reference was released after the four calls.
  EXPECT_EQ(window.RefCount(), 0);
}

// The language argument chooses execScript's second argument: 1 or an omitted value gives
// JavaScript, and every other tested value (2, 0, -1) gives VBScript.
TEST_F(ScriptsTest, RunScriptNamesItsLanguage) {
  struct Case {
    std::optional<std::int32_t> language;
    const char* name;
  };
  for (const Case& c : {Case{1, "JavaScript"}, Case{std::nullopt, "JavaScript"}, Case{2, "VBScript"},
                        Case{0, "VBScript"}, Case{-1, "VBScript"}}) {
    pool.Log().Reset();
    page.RunScript("x=1", c.language);
    EXPECT_EQ(ArgsOf("window", "execScript"), (std::vector<std::vector<Variant>>{{Variant("x=1"), Variant(c.name)}}));
  }
  EXPECT_EQ(window.RefCount(), 0);
}

// Mode chooses the query: omitted or 1 uses getElementsByName, while 2 and 0 use getElementById.
// In both branches item is then called on the returned object.
TEST_F(ScriptsTest, ElementByNameOrIdCallsItemInBothBranches) {
  ScriptedObject& first = pool.Make("first");
  ScriptedObject& second = pool.Make("second");
  ScriptedObject& named = pool.MakeCollection("named", {&first, &second});
  ScriptedObject& by_id = pool.Make("byId");  // an element: it has no "item"
  doc.SetMethod("getElementsByName",
                [&](std::span<const Variant>) { return std::optional(Variant(ObjectPool::Ref(named))); });
  doc.SetMethod("getElementById",
                [&](std::span<const Variant>) { return std::optional(Variant(ObjectPool::Ref(by_id))); });
  struct Case {
    std::optional<std::int32_t> mode, occurrence;
    const char* query;
    const char* item_on;
    double index;
    const char* result;
  };
  // Occurrence is one-based and becomes a zero-based double index: 2 gives 1.0, and 0, -4 or an
  // omitted value give 0.0. Occurrence 3 asks for item 2.0 of a two-element collection and gets
  // nothing. byId lacks item, so both getElementById cases end empty.
  const Case cases[] = {
      {std::nullopt, std::nullopt, "getElementsByName", "named", 0, "first"},
      {1, 2, "getElementsByName", "named", 1, "second"},
      {1, 0, "getElementsByName", "named", 0, "first"},
      {1, -4, "getElementsByName", "named", 0, "first"},
      {1, 3, "getElementsByName", "named", 2, "<empty>"},
      {2, std::nullopt, "getElementById", "byId", 0, "<empty>"},
      {0, 2, "getElementById", "byId", 1, "<empty>"},
  };
  for (const Case& c : cases) {
    pool.Log().Reset();
    EXPECT_EQ(LabelOf(page.GetElementByNameOrId("user", c.mode, c.occurrence)), c.result);
    EXPECT_EQ(pool.Log().Lines(), (Strings{std::string("doc.call ") + c.query, std::string(c.item_on) + ".call item"}));
    EXPECT_EQ(ArgsOf("doc", c.query), (std::vector<std::vector<Variant>>{{Variant("user")}}));
    EXPECT_EQ(ArgsOf(c.item_on, "item"), (std::vector<std::vector<Variant>>{{Variant(c.index)}}));
  }
  // Summing the counts checks that both query results were released after every case.
  EXPECT_EQ(named.RefCount() + by_id.RefCount(), 0);
}

// The list starts with two references to old. Afterwards it holds exactly p1 and p2, and old's
// count of zero shows both old entries were released. item was called with 0.0 and 1.0, one call
// per element of the collection.
TEST_F(ScriptsTest, CollectElementsByTagNameReplacesTheCallersList) {
  ScriptedObject& p1 = pool.MakeElement("p1", "p");
  ScriptedObject& p2 = pool.MakeElement("p2", "p");
  ScriptedObject& old = pool.Make("old");
  ScriptedObject& found = pool.MakeCollection("found", {&p1, &p2});
  doc.SetMethod("getElementsByTagName",
                [&](std::span<const Variant>) { return std::optional(Variant(ObjectPool::Ref(found))); });
  ElementList list = {Ref(old), Ref(old)};
  page.CollectElementsByTagName("p", list);
  EXPECT_EQ(Labels(list), (Strings{"p1", "p2"}));
  EXPECT_EQ(old.RefCount(), 0);
  EXPECT_EQ(found.RefCount(), 0);
  EXPECT_EQ(ArgsOf("found", "item"), (std::vector<std::vector<Variant>>{{Variant(0.0)}, {Variant(1.0)}}));
  // GetElementsByTagName hands back the collection itself, not its items.
  EXPECT_EQ(LabelOf(page.GetElementsByTagName("p")), "found");

  page.Clear();  // detached: the list is still emptied, and nothing is appended
  page.CollectElementsByTagName("p", list);
  EXPECT_TRUE(list.empty());
  // p1's count of zero shows that the emptied entries were released even with no document
  // attached.
  EXPECT_EQ(p1.RefCount(), 0);
}

// The coordinates reach elementFromPoint as two 32-bit integers in x, y order, with the negative
// value kept as given.
TEST_F(ScriptsTest, ElementFromPointPassesTwoIntegers) {
  ScriptedObject& hit = pool.Make("hit");
  doc.SetMethod("elementFromPoint",
                [&](std::span<const Variant>) { return std::optional(Variant(ObjectPool::Ref(hit))); });
  EXPECT_EQ(LabelOf(page.GetElementFromPoint(10, -2)), "hit");
  EXPECT_EQ(ArgsOf("doc", "elementFromPoint"),
            (std::vector<std::vector<Variant>>{{Variant(std::int32_t{10}), Variant(std::int32_t{-2})}}));
}

// --- Pop-ups -----------------------------------------------------------------------

class PopupTest : public ScriptsTest {
 protected:
  void SetUp() override {
    // The base SetUp runs first, so the document is attached and the log reset before the pop-up
    // objects are linked to the window.
    ScriptsTest::SetUp();
    body.SetObject("style", &style);
    popup_doc.SetObject("body", &body);
    popup.SetObject("document", &popup_doc);
    // createPopup returns popup, whose document's body has a style object; each call hands out a
    // new reference.
    window.SetMethod("createPopup",
                     [this](std::span<const Variant>) { return std::optional(Variant(ObjectPool::Ref(popup))); });
  }
  // Lists every property write in order as "object.member" paired with the value written, which is
  // the call's first argument.
  std::vector<std::pair<std::string, Variant>> Puts() {
    std::vector<std::pair<std::string, Variant>> puts;
    for (const auto& call : pool.Log().Calls()) {
      if (call.kind == RecordedCall::Kind::Put) puts.emplace_back(call.object + "." + call.member, call.args.at(0));
    }
    return puts;
  }
  ScriptedObject& style = pool.Make("style");
  ScriptedObject& body = pool.Make("popupBody");
  ScriptedObject& popup_doc = pool.Make("popupDoc");
  ScriptedObject& popup = pool.Make("popup");
};

// With no colour or border arguments, the writes are a white background, a one-pixel solid C0C0C0
// border, and then the body's innerHTML. After them, show receives x, y, width and height as four
// 32-bit integers.
TEST_F(PopupTest, OmittedArgumentsGiveWhiteOnASilverBorder) {
  DispatchRef shown = page.ShowPopup(5, 6, 100, 50, "<p>hi</p>");
  EXPECT_EQ(ScriptedBehind(shown), &popup);
  EXPECT_EQ(Puts(), (std::vector<std::pair<std::string, Variant>>{{"style.backgroundColor", Variant("FFFFFF")},
                                                                  {"style.border", Variant("solid C0C0C0 1px")},
                                                                  {"popupBody.innerHTML", Variant("<p>hi</p>")}}));
  const std::vector<Variant> place = {Variant(std::int32_t{5}), Variant(std::int32_t{6}), Variant(std::int32_t{100}),
                                      Variant(std::int32_t{50})};
  EXPECT_EQ(ArgsOf("popup", "show"), std::vector<std::vector<Variant>>{place});
  EXPECT_EQ(pool.Log().Count("popupBody", RecordedCall::Kind::Get, "style"), 2);  // taken afresh for the border
  // Only the caller's reference to the pop-up is left.
  EXPECT_EQ(popup.RefCount(), 1);
  // Every intermediate object (window, pop-up document, body and style) ends with no references
  // held.
  EXPECT_EQ(window.RefCount() + popup_doc.RefCount() + body.RefCount() + style.RefCount(), 0);
}

// The colours are written low byte first: 0x00FF0000 becomes "0000FF" and 255 becomes "FF0000".
// The border width 3 becomes "3px", and the owner is passed on to show.
TEST_F(PopupTest, GivenColoursBorderAndOwner) {
  ScriptedObject& owner = pool.Make("owner");
  page.ShowPopup(1, 2, 3, 4, "x", 0x00FF0000, 3, 255, Ref(owner));
  EXPECT_EQ(Puts()[0], (std::pair<std::string, Variant>{"style.backgroundColor", Variant("0000FF")}));
  EXPECT_EQ(Puts()[1], (std::pair<std::string, Variant>{"style.border", Variant("solid FF0000 3px")}));
  const auto show = ArgsOf("popup", "show");
  ASSERT_EQ(show.size(), 1u);
  ASSERT_EQ(show[0].size(), 5u);  // the owner goes as a fifth argument
  EXPECT_EQ(show[0][4].ToObject().Get(), &owner);
}

// With no style on the body, no style write is recorded. Even so, innerHTML is still written and
// show is still called once, so a failed step does not end the sequence.
TEST_F(PopupTest, AFailedStepDoesNotStopTheRest) {
  style.SetReadOnly("backgroundColor");
  body.SetObject("style", nullptr);  // no style at all
  page.ShowPopup(0, 0, 1, 1, "x");
  EXPECT_EQ(Puts(), (std::vector<std::pair<std::string, Variant>>{{"popupBody.innerHTML", Variant("x")}}));
  EXPECT_EQ(ArgsOf("popup", "show").size(), 1u);
}

// Each action is one method call on the reference passed in, and both references are released
// afterwards.
TEST_F(PopupTest, HideAndFocusCallTheirMethod) {
  ScriptedObject& field = pool.Make("field");
  page.HidePopup(Ref(popup));
  page.FocusElement(Ref(field));
  EXPECT_EQ(pool.Log().Lines(), (Strings{"popup.call hide", "field.call focus"}));
  EXPECT_EQ(popup.RefCount() + field.RefCount(), 0);
}

// --- Showing and hiding an element --------------------------------------------------

TEST_F(ScriptsTest, SetElementVisibleSwitchesAnInputsTypeAndOtherwiseTheDisplay) {
  struct Case {
    const char* tag;
    Visibility visibility;
    const char* object;
    const char* member;
    const char* value;
  };
  // The tag name is compared without regard to case, so any spelling of INPUT switches the
  // element's type between hidden and text. Every other tag, including an empty one, sets
  // style.display to none or block.
  const Case cases[] = {
      {"INPUT", Visibility::Hidden, "element", "type", "hidden"},
      {"input", Visibility::Visible, "element", "type", "text"},
      {"Input", Visibility::Hidden, "element", "type", "hidden"},
      {"DIV", Visibility::Hidden, "elementStyle", "display", "none"},
      {"div", Visibility::Visible, "elementStyle", "display", "block"},
      {"", Visibility::Visible, "elementStyle", "display", "block"},
  };
  for (const Case& c : cases) {
    // A fresh element and style are made for each case, so the last recorded call belongs to this
    // case's write.
    ScriptedObject& element_style = pool.Make("elementStyle");
    ScriptedObject& element = pool.Make("element").Set("tagName", Variant(c.tag)).SetObject("style", &element_style);
    pool.Log().Reset();
    EXPECT_TRUE(page.SetElementVisible(Ref(element), c.visibility)) << c.tag;
    // Only the final call is checked; it must be the property write that carries the new value.
    const RecordedCall put = pool.Log().Calls().back();
    EXPECT_EQ(put.kind, RecordedCall::Kind::Put);
    EXPECT_EQ(put.object + "." + put.member, std::string(c.object) + "." + c.member) << c.tag;
    EXPECT_EQ(put.args.at(0), Variant(c.value));
  }
  // A read-only type makes the write fail, and that failure is what SetElementVisible returns. An
  // empty reference also yields false.
  ScriptedObject& locked = pool.Make("locked").Set("tagName", Variant("INPUT")).SetReadOnly("type");
  EXPECT_FALSE(page.SetElementVisible(Ref(locked), Visibility::Visible));  // the write's own flag
  EXPECT_FALSE(page.SetElementVisible(DispatchRef(), Visibility::Visible));
}

}  // namespace
}  // namespace jlz::page::testing
