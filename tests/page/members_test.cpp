// Member access by name: by list kind and position, on the document, and on
// an element the caller holds.

#include <gtest/gtest.h>

#include "page/operation_table.h"
#include "page_fixture.h"

namespace jlz::page::testing {
namespace {

using Strings = std::vector<std::string>;

class MembersTest : public PageTest {
 protected:
  // The element's name is its label, so reading "name" shows which element was reached.
  ScriptedObject& Add(ElementList& list, const std::string& label) {
    ScriptedObject& element = pool.Make(label).Set("name", Variant(label));
    list.push_back(Ref(element));
    return element;
  }
};

// Kind numbers follow their own order, not field order: kind 3 is Buttons, 12 is Divs, 13 is
// Forms. Each list gets a single entry, so position 1 reads the label, while position 2 yields ""
// and an AboveCount refusal.
TEST_F(MembersTest, KindsNumberTheListsInTheirOwnOrder) {
  const std::pair<std::int32_t, ElementList WebPage::*> kinds[] = {
      {1, &WebPage::TextInputs}, {2, &WebPage::TextAreas}, {3, &WebPage::Buttons}, {4, &WebPage::Radios},
      {5, &WebPage::Checkboxes}, {6, &WebPage::Images},    {7, &WebPage::Links},   {8, &WebPage::HiddenInputs},
      {9, &WebPage::Selects},    {10, &WebPage::Tables},   {11, &WebPage::Frames}, {12, &WebPage::Divs},
      {13, &WebPage::Forms},
  };
  for (const auto& [kind, list] : kinds) Add(page.*list, "kind" + std::to_string(kind));
  for (const auto& [kind, list] : kinds) {
    EXPECT_EQ(page.GetMemberTextByKind(kind, 1, "name"), "kind" + std::to_string(kind));
    EXPECT_EQ(page.GetMemberTextByKind(kind, 2, "name"), "");
    EXPECT_EQ(page.LastRefusal(), Refusal::AboveCount) << kind;
  }
}

// Radios holds two entries and Checkboxes none, so kind 5 at position 1 is refused as AboveCount
// without any call.
TEST_F(MembersTest, KindFourIsRadiosAndFiveCheckboxes) {
  Add(page.Radios, "radio1");
  Add(page.Radios, "radio2");
  EXPECT_EQ(page.GetMemberTextByKind(4, 2, "name"), "radio2");
  pool.Log().Reset();
  EXPECT_EQ(page.GetMemberTextByKind(5, 1, "name"), "");
  EXPECT_EQ(page.LastRefusal(), Refusal::AboveCount);
  EXPECT_TRUE(pool.Log().Calls().empty());
}

// Kinds 0, 14, -1 and INT32_MAX match no list. Each operation then returns its default with status
// Done, even at position 0, because the kind is resolved before any position check.
TEST_F(MembersTest, AnUnlistedKindYieldsItsDefaultWithoutATestOrACall) {
  for (ElementList* list : {&page.TextInputs, &page.Forms}) Add(*list, "element");
  struct Case {
    const char* operation;
    Variant want;
  };
  const Case cases[] = {
      {"GetMemberNumberByKind", Variant(0.0)},
      {"GetMemberTextByKind", Variant("")},
      {"GetMemberBoolByKind", Variant(false)},
      {"GetMemberDateTimeByKind", Variant(browser::MakeDateTime(100, 1, 1))},
      {"GetMemberObjectByKind", Variant(DispatchRef())},
      {"GetMemberVariantByKind", Variant(std::int32_t{0})},  // an integer 0, not an empty variant
      {"SetMemberTextByKind", Variant()},
      {"SetMemberVariantByKind", Variant()},
      {"SetMemberNumberByKind", Variant()},
  };
  for (const std::int32_t kind : {0, 14, -1, INT32_MAX}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.operation) + " kind " + std::to_string(kind));
      SlotCall call{.args = {Variant(kind), Variant(std::int32_t{0}), Variant("name")}};
      // Setters take a fourth argument; the text "1" is passed to all three alike.
      if (std::string_view(c.operation).starts_with("Set"))
        call.args.push_back(Variant("1"));  // text, a variant and a number alike
      const SlotOutcome out = InvokeByName(page, c.operation, call);
      EXPECT_EQ(out.status, CallStatus::Done);  // position 0 is not even tested
      EXPECT_EQ(out.result.Type(), c.want.Type());
      EXPECT_EQ(out.result, c.want);
    }
  }
  // The date default is 100-01-01 00:00:00, and it does not depend on the position given.
  EXPECT_EQ(browser::DateTimeToText(page.GetMemberDateTimeByKind(0, 1, "x")), "100-01-01 00:00:00");
  EXPECT_TRUE(pool.Log().Calls().empty());
}

// Number reads convert: Int32 42 gives 42.0, "12.5" gives 12.5, while "abc" and a missing member
// give 0.0. The variant read returns the stored value unchanged, and empty when the member is
// missing.
TEST_F(MembersTest, ByKindReadsUseTheirConversions) {
  ScriptedObject& input = Add(page.TextInputs, "input");
  input.Set("whole", Variant(std::int32_t{42})).Set("text", Variant("12.5")).Set("word", Variant("abc"));
  input.Set("flag", Variant(true)).Set("when", Variant("2024-02-29 13:45:00"));
  EXPECT_EQ(page.GetMemberNumberByKind(1, 1, "whole"), 42.0);
  EXPECT_EQ(page.GetMemberNumberByKind(1, 1, "text"), 12.5);
  EXPECT_EQ(page.GetMemberNumberByKind(1, 1, "word"), 0.0);
  EXPECT_EQ(page.GetMemberNumberByKind(1, 1, "missing"), 0.0);
  EXPECT_TRUE(page.GetMemberBoolByKind(1, 1, "flag"));
  EXPECT_EQ(page.GetMemberDateTimeByKind(1, 1, "when"), browser::MakeDateTime(2024, 2, 29, 13, 45));
  EXPECT_EQ(page.GetMemberVariantByKind(1, 1, "whole"), Variant(std::int32_t{42}));
  EXPECT_TRUE(page.GetMemberVariantByKind(1, 1, "missing").IsEmpty());
  EXPECT_EQ(CallsOn(pool, "input").front(), "get whole");
}

// Kind 8 is HiddenInputs, which holds one entry. The read-only put is still logged, but position 2
// is refused before any put, so four puts are expected, not five.
TEST_F(MembersTest, ByKindWritesPassTheirValueAndReportNothing) {
  Add(page.HiddenInputs, "hidden").SetReadOnly("locked");
  page.SetMemberTextByKind(8, 1, "value", "abc");
  page.SetMemberNumberByKind(8, 1, "size", 3.0);
  page.SetMemberVariantByKind(8, 1, "flag", Variant(true));
  page.SetMemberTextByKind(8, 1, "locked", "x");  // fails, silently
  page.SetMemberTextByKind(8, 2, "value", "never");
  std::vector<std::pair<std::string, Variant>> puts;
  for (const auto& call : pool.Log().Calls()) puts.emplace_back(call.member, call.args.at(0));
  EXPECT_EQ(puts,
            (std::vector<std::pair<std::string, Variant>>{
                {"value", Variant("abc")}, {"size", Variant(3.0)}, {"flag", Variant(true)}, {"locked", Variant("x")}}));
}

// scrollTop is stored as the text "17": the number read gives 17.0, while the variant read returns
// the text. Writing the read-only URL returns false. After Clear the page is detached, so writes
// return false and reads return "".
TEST_F(MembersTest, DocumentMembersAreReadAndWrittenOnTheAttachedDocument) {
  ScriptedObject& doc = PageBuilder(pool).Build();
  doc.Set("title", Variant("T")).Set("scrollTop", Variant("17")).SetReadOnly("URL");
  page.AttachToDocument(DocumentRef(doc));
  EXPECT_EQ(page.GetDocumentMemberText("title"), "T");
  EXPECT_EQ(page.GetDocumentMemberNumber("scrollTop"), 17.0);
  EXPECT_EQ(page.GetDocumentMemberVariant("scrollTop"), Variant("17"));
  EXPECT_TRUE(page.SetDocumentMemberText("title", "New"));
  EXPECT_TRUE(page.SetDocumentMemberNumber("scrollTop", 4.5));
  EXPECT_TRUE(page.SetDocumentMemberVariant("designMode", Variant("on")));
  EXPECT_FALSE(page.SetDocumentMemberText("URL", "x"));
  EXPECT_EQ(doc.Value("title"), Variant("New"));
  EXPECT_EQ(doc.Value("scrollTop"), Variant(4.5));
  page.Clear();
  EXPECT_FALSE(page.SetDocumentMemberText("title", "detached"));
  EXPECT_EQ(page.GetDocumentMemberText("title"), "");
}

// A write to the read-only outerHTML returns false but is still sent. The member name is sent
// exactly as given, including "Title" with a capital letter.
TEST_F(MembersTest, ElementMembersGoToTheElementGiven) {
  ScriptedObject& element = pool.Make("element").SetReadOnly("outerHTML");
  const DispatchRef held = Ref(element);
  struct Case {
    std::function<bool()> write;
    const char* member;
    Variant value;
    bool ok;
  };
  const Case cases[] = {
      {[&] { return page.SetInnerHtml(held, "<b>x</b>"); }, "innerHTML", Variant("<b>x</b>"), true},
      {[&] { return page.SetInnerText(held, "x"); }, "innerText", Variant("x"), true},
      {[&] { return page.SetOuterText(held, ""); }, "outerText", Variant(""), true},
      {[&] { return page.SetOuterHtml(held, "<i/>"); }, "outerHTML", Variant("<i/>"), false},
      {[&] { return page.SetMemberText(held, "Title", "t"); }, "Title", Variant("t"), true},
      {[&] { return page.SetMemberNumber(held, "tabIndex", 2); }, "tabIndex", Variant(2.0), true},
      {[&] { return page.SetMemberVariant(held, "disabled", Variant(true)); }, "disabled", Variant(true), true},
  };
  for (const Case& c : cases) {
    pool.Log().Reset();
    EXPECT_EQ(c.write(), c.ok) << c.member;
    const RecordedCall put = LastCall(pool, "element", c.member);  // the name as given
    EXPECT_EQ(put.kind, RecordedCall::Kind::Put);
    EXPECT_EQ(put.args, std::vector<Variant>{c.value});
  }
  // The reads convert again: tabIndex, stored as 2.0, reads as the text "2", and the text "t"
  // reads as 0.0. The read-only outerHTML was never stored, so it reads "".
  EXPECT_EQ(page.GetInnerHtml(held), "<b>x</b>");
  EXPECT_EQ(page.GetInnerText(held), "x");
  EXPECT_EQ(page.GetOuterText(held), "");
  EXPECT_EQ(page.GetOuterHtml(held), "");
  EXPECT_EQ(page.GetMemberText(held, "tabIndex"), "2");
  EXPECT_EQ(page.GetMemberNumber(held, "Title"), 0.0);
  EXPECT_TRUE(page.GetMemberBool(held, "disabled"));
  EXPECT_EQ(page.GetMemberVariant(held, "tabIndex"), Variant(2.0));
  EXPECT_EQ(element.RefCount(), 1);  // neither kept nor released
}

// With no object behind the reference, writers return false and readers give an empty object or a
// default DateTime.
TEST_F(MembersTest, ElementWritersOnAnEmptyReferenceReturnFalse) {
  const DispatchRef none;
  EXPECT_FALSE(page.SetInnerText(none, "x"));
  EXPECT_FALSE(page.SetMemberText(none, "value", "x"));
  EXPECT_TRUE(page.GetMemberObject(none, "parentNode").IsEmpty());
  EXPECT_EQ(page.GetMemberDateTime(none, "when"), DateTime{});
}

// After GetMemberObject, parent's only counted reference is the one returned. The by-kind read
// (kind 12, Divs) adds a second, held in style.
TEST_F(MembersTest, AMemberObjectIsANewReference) {
  ScriptedObject& parent = pool.Make("parent");
  ScriptedObject& element = pool.Make("element").SetObject("parentElement", &parent);
  DispatchRef got = page.GetMemberObject(Ref(element), "parentElement");
  EXPECT_EQ(ScriptedBehind(got), &parent);
  EXPECT_EQ(parent.RefCount(), 1);
  Add(page.Divs, "div").SetObject("style", &parent);
  DispatchRef style = page.GetMemberObjectByKind(12, 1, "style");
  EXPECT_EQ(parent.RefCount(), 2);
}

}  // namespace
}  // namespace jlz::page::testing
