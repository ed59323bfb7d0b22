// The operations on the thirteen lists, driven through the slot table: every
// positional operation addresses its own list, refuses positions 0 and
// count+1 without touching anything, and reads, writes, calls or finds the
// members its row names.

#include <gtest/gtest.h>

#include "page/operation_table.h"
#include "page_fixture.h"

namespace jlz::page::testing {
namespace {

using Strings = std::vector<std::string>;

// Operations on one list share a stem in their names (GetTextInputValue,
// FindTextInput); the stem that comes first names the list addressed.
struct ListStem {
  // The text looked for inside an operation name.
  std::string_view stem;
  // The list this stem addresses, as a pointer to a WebPage member, applied with page.*.
  ElementList WebPage::*list;
};
// Ties cannot change the result: StemOf keeps the earliest match, and a strict comparison leaves
// an earlier row in place when a later row matches at the same offset.
constexpr ListStem kStems[] = {
    {"TextInput", &WebPage::TextInputs},
    {"TextArea", &WebPage::TextAreas},
    {"HiddenInput", &WebPage::HiddenInputs},
    {"Select", &WebPage::Selects},
    {"Radio", &WebPage::Radios},
    {"Checkbox", &WebPage::Checkboxes},
    {"Button", &WebPage::Buttons},
    {"Image", &WebPage::Images},
    {"Link", &WebPage::Links},
    {"Div", &WebPage::Divs},
    {"Frame", &WebPage::Frames},
    {"Table", &WebPage::Tables},
    {"Form", &WebPage::Forms},
};

// Finds the stem that starts earliest in the name. For "GetTableCellLinkText", "Table" is found at
// 3 and "Link" at 12, so Tables wins. A stem that is absent gives npos, which is never below
// first_at (it starts at npos), so a name with no stem returns nullptr.
const ListStem* StemOf(std::string_view name) {
  const ListStem* first = nullptr;
  std::size_t first_at = std::string_view::npos;
  for (const ListStem& s : kStems) {
    const std::size_t at = name.find(s.stem);
    if (at < first_at) first = &s, first_at = at;
  }
  return first;
}

// An operation counts as positional only when its first parameter is a required Int32 and its name
// carries a stem. The stem condition also guarantees that StemOf is non-null where callers
// dereference it.
bool IsPositional(const Operation& op) {
  return !op.params.empty() && op.params[0].kind == ValueKind::Int32 && op.params[0].passing == Passing::Required &&
         StemOf(op.name) != nullptr;
}

// A page whose lists hold 1, 2, ... 13 entries in field order, so that an
// operation on the wrong list meets a different count. Every member an
// operation reads as text holds "<label>.<member>".
class ListOperationsTest : public PageTest {
 protected:
  // List k in field order gets k+1 entries (Divs 1 up to Forms 13). Labels are the list name plus
  // a 1-based position, e.g. "Forms13", matching the position an operation would use.
  void SetUp() override {
    const char* names[] = {"Divs",  "Buttons",      "Tables", "Radios",    "Checkboxes", "TextInputs", "Selects",
                           "Links", "HiddenInputs", "Images", "TextAreas", "Frames",     "Forms"};
    ElementList* lists[] = {&page.Divs,       &page.Buttons, &page.Tables, &page.Radios,       &page.Checkboxes,
                            &page.TextInputs, &page.Selects, &page.Links,  &page.HiddenInputs, &page.Images,
                            &page.TextAreas,  &page.Frames,  &page.Forms};
    for (int k = 0; k < 13; ++k) {
      for (int i = 1; i <= k + 1; ++i) {
        const std::string label = std::string(names[k]) + std::to_string(i);
        ScriptedObject& element = pool.Make(label);
        for (const char* member : {"name", "id", "value", "type", "outerText", "outerHTML", "href", "src"}) {
          // Every readable member holds its own "<label>.<member>" text, e.g. "Selects3.value", so
          // a result names both the element and the member that was read.
          element.Set(member, Variant(label + "." + member));
        }
        lists[k]->push_back(Ref(element));
      }
    }
  }

  // Calls `op` with `position` first and a plain value for every other parameter.
  SlotOutcome CallAt(std::size_t slot, std::int32_t position) {
    // The first argument is the position; each further parameter gets "t" when it is Text and
    // Int32 1 otherwise, which is enough to get past the position check.
    SlotCall call;
    call.args.push_back(Variant(position));
    for (std::size_t i = 1; i < Operations()[slot].params.size(); ++i) {
      const auto kind = Operations()[slot].params[i].kind;
      call.args.push_back(kind == ValueKind::Text ? Variant("t") : Variant(std::int32_t{1}));
    }
    return InvokeSlot(page, slot, call);
  }
  // Reference counts of four lists' elements, taken before and after refused calls to show that a
  // refusal neither takes nor drops a reference.
  std::vector<int> RefCounts() {
    std::vector<int> counts;
    for (const ElementList* list : {&page.Divs, &page.Forms, &page.TextInputs, &page.Tables}) {
      for (const DispatchRef& e : *list) counts.push_back(ScriptedBehind(e)->RefCount());
    }
    return counts;
  }
};

TEST_F(ListOperationsTest, EveryPositionalOperationChecksItsOwnListFirst) {
  int positional = 0;
  const std::vector<int> before = RefCounts();
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    const Operation& op = Operations()[slot];
    if (!IsPositional(op)) continue;
    ++positional;
    SCOPED_TRACE(std::string(op.name));
    // The list addressed is chosen by the stem. A Forms operation sees count 13, a Divs operation
    // sees 1, so checking the wrong list gives a different refusal boundary.
    const ElementList& list = page.*StemOf(op.name)->list;
    const auto count = static_cast<std::int32_t>(list.size());

    // The log is cleared before the refused calls, so any recorded call can only come from them.
    pool.Log().Reset();
    // Two BelowOne cases (0 and -1) and one AboveCount case just past the end, e.g. 14 for a Forms
    // operation.
    for (const auto& [position, refusal] : {std::pair{0, Refusal::BelowOne}, std::pair{-1, Refusal::BelowOne},
                                            std::pair{count + 1, Refusal::AboveCount}}) {
      const SlotOutcome refused = CallAt(slot, position);
      EXPECT_EQ(refused.status, CallStatus::Refused);
      EXPECT_EQ(refused.refusal, refusal);
      EXPECT_EQ(page.LastRefusal(), refusal);
    }
    EXPECT_TRUE(pool.Log().Calls().empty()) << "a refused position reached the page";
    EXPECT_EQ(RefCounts(), before);

    // The last position is allowed, and what the operation touches is that entry.
    const SlotOutcome done = CallAt(slot, count);
    EXPECT_EQ(done.status, CallStatus::Done);
    const std::string want = LabelOf(list.back());
    const auto& calls = pool.Log().Calls();
    if (!calls.empty()) {
      EXPECT_EQ(calls.front().object, want);
    } else {
      EXPECT_EQ(LabelOf(done.result.ToObject()), want);  // an entry getter
    }
  }
  // Frames 5, Divs 5, HiddenInputs 4, Tables 14, Buttons 6, Images 6, Radios 7,
  // Checkboxes 7, Selects 7, Forms 4, TextInputs 6, TextAreas 5, Links 4.
  EXPECT_EQ(positional, 80);
}

// Each row pairs an operation with the member it must read, e.g. GetLinkText reads outerText, so
// at position 1 it returns "Links1.outerText".
TEST_F(ListOperationsTest, TextReadsReadTheirMember) {
  const std::pair<const char*, const char*> reads[] = {
      {"GetFrameName", "name"},
      {"GetFrameId", "id"},
      {"GetDivOuterText", "outerText"},
      {"GetDivName", "name"},
      {"GetDivId", "id"},
      {"GetDivOuterHtml", "outerHTML"},
      {"GetHiddenInputName", "name"},
      {"GetHiddenInputId", "id"},
      {"GetHiddenInputValue", "value"},
      {"GetTableOuterText", "outerText"},
      {"GetTableOuterHtml", "outerHTML"},
      {"GetTableName", "name"},
      {"GetTableId", "id"},
      {"GetButtonName", "name"},
      {"GetButtonId", "id"},
      {"GetButtonValue", "value"},
      {"GetButtonType", "type"},
      {"GetImageName", "name"},
      {"GetImageId", "id"},
      {"GetImageHref", "href"},
      {"GetImageSrc", "src"},
      {"GetRadioName", "name"},
      {"GetRadioValue", "value"},
      {"GetRadioId", "id"},
      {"GetCheckboxName", "name"},
      {"GetCheckboxId", "id"},
      {"GetCheckboxValue", "value"},
      {"GetSelectName", "name"},
      {"GetSelectId", "id"},
      {"GetFormName", "name"},
      {"GetFormId", "id"},
      {"GetTextInputType", "type"},
      {"GetTextInputName", "name"},
      {"GetTextInputValue", "value"},
      {"GetTextInputId", "id"},
      {"GetTextAreaName", "name"},
      {"GetTextAreaValue", "value"},
      {"GetTextAreaId", "id"},
      {"GetLinkHref", "href"},
      {"GetLinkText", "outerText"},
  };
  for (const auto& [name, member] : reads) {
    SCOPED_TRACE(name);
    const std::size_t slot = *SlotOf(name);
    const ElementList& list = page.*StemOf(name)->list;
    pool.Log().Reset();
    // Position 1 addresses list[0]. Besides the result, exactly one get on that element, of that
    // member, is required.
    const SlotOutcome out = CallAt(slot, 1);
    EXPECT_EQ(out.result, Variant(LabelOf(list[0]) + "." + member));
    EXPECT_EQ(CallsOn(pool, LabelOf(list[0])), Strings{std::string("get ") + member});
  }
}

// Position 2 exists in every list used here, since Buttons has 2 entries and Images, Links and
// Forms have more. Each operation must log exactly one call, on list[1], with no arguments.
TEST_F(ListOperationsTest, ClicksAndSubmitCallTheirMethodWithoutArguments) {
  const std::pair<const char*, const char*> calls[] = {
      {"ClickButton", "click"}, {"ClickImage", "click"}, {"ClickLink", "click"}, {"SubmitForm", "submit"}};
  for (const auto& [name, method] : calls) {
    SCOPED_TRACE(name);
    const ElementList& list = page.*StemOf(name)->list;
    pool.Log().Reset();
    CallAt(*SlotOf(name), 2);
    EXPECT_EQ(pool.Log().Lines(), Strings{LabelOf(list[1]) + ".call " + method});
    EXPECT_TRUE(pool.Log().Calls()[0].args.empty());
  }
}

// Each write must produce one put of the expected type. SelectOption turns the 1-based option into
// a zero-based double (1 becomes 0.0, 3 becomes 2.0, 0 becomes -1.0). Check and Uncheck write
// Int32 1 and 0.
TEST_F(ListOperationsTest, WritesPutTheirValueWithItsType) {
  struct Case {
    std::function<void()> write;
    std::string object;
    const char* member;
    Variant value;
  };
  const Case cases[] = {
      {[&] { page.SetTextInputValue(1, "abc"); }, "TextInputs1", "value", Variant("abc")},
      {[&] { page.SetTextInputValue(2, ""); }, "TextInputs2", "value", Variant("")},
      {[&] { page.SetTextInputValue(1, " a b "); }, "TextInputs1", "value", Variant(" a b ")},
      {[&] { page.SetTextAreaValue(1, ""); }, "TextAreas1", "value", Variant("")},
      {[&] { page.CheckRadio(1); }, "Radios1", "checked", Variant(std::int32_t{1})},
      {[&] { page.UncheckRadio(1); }, "Radios1", "checked", Variant(std::int32_t{0})},
      {[&] { page.CheckCheckbox(1); }, "Checkboxes1", "checked", Variant(std::int32_t{1})},
      {[&] { page.UncheckCheckbox(1); }, "Checkboxes1", "checked", Variant(std::int32_t{0})},
      {[&] { page.SelectOption(1, 1); }, "Selects1", "selectedIndex", Variant(0.0)},
      {[&] { page.SelectOption(1, 3); }, "Selects1", "selectedIndex", Variant(2.0)},
      {[&] { page.SelectOption(1, 0); }, "Selects1", "selectedIndex", Variant(-1.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object + "." + c.member);
    pool.Log().Reset();
    c.write();
    // ASSERT ends the case before Calls()[0] is read when the count is not one.
    ASSERT_EQ(pool.Log().Calls().size(), 1u);
    const RecordedCall& put = pool.Log().Calls()[0];
    EXPECT_EQ(put.object, c.object);
    EXPECT_EQ(put.kind, RecordedCall::Kind::Put);
    EXPECT_EQ(put.member, c.member);
    ASSERT_EQ(put.args.size(), 1u);
    // The type is compared separately, so a write with the right value under a different type
    // still fails.
    EXPECT_EQ(put.args[0].Type(), c.value.Type());
    EXPECT_EQ(put.args[0], c.value);
  }
}

// Find operations are recognised by the "Find" prefix plus LocateFrame, skipping any whose name
// contains "Browser". The stem picks the list to check.
TEST_F(ListOperationsTest, EveryFindSearchesItsOwnList) {
  int finds = 0;
  for (const Operation& op : Operations()) {
    if (!op.name.starts_with("Find") && op.name != "LocateFrame") continue;
    if (op.name.find("Browser") != std::string_view::npos) continue;
    ++finds;
    SCOPED_TRACE(std::string(op.name));
    const ElementList& list = page.*StemOf(op.name)->list;
    const std::string last = LabelOf(list.back());
    SlotCall by_id{.args = {Variant(last + ".id")}};
    // The last entry's id must give the list size as its position (e.g. "Forms13.id" gives 13),
    // the first entry's name gives 1, and unknown text gives 0.
    EXPECT_EQ(op.invoke(page, by_id).result, Variant(static_cast<std::int32_t>(list.size())));
    SlotCall by_name{.args = {Variant(LabelOf(list[0]) + ".name")}};
    EXPECT_EQ(op.invoke(page, by_name).result, Variant(std::int32_t{1}));
    SlotCall missing{.args = {Variant("nothing")}};
    EXPECT_EQ(op.invoke(page, missing).result, Variant(std::int32_t{0}));
  }
  EXPECT_EQ(finds, 13);  // there is no find for check boxes
}

TEST_F(ListOperationsTest, EntryGettersHandOutANewReferenceToTheSameElement) {
  // Position 13 is Forms[12]. The getter adds a reference, so the count is 2 until the caller
  // releases its copy.
  DispatchRef form = page.GetForm(13);
  EXPECT_EQ(form, page.Forms[12]);
  EXPECT_EQ(ScriptedBehind(form)->RefCount(), 2);
  form.Release();
  EXPECT_EQ(ScriptedBehind(page.Forms[12])->RefCount(), 1);
}

// --- Finding by name or id ------------------------------------------------------

class FindTest : public PageTest {
 protected:
  // Forms are appended in call order, so the digit in a label is the position FindForm should
  // return.
  ScriptedObject& Form(const std::string& label, const char* name, const char* id) {
    ScriptedObject& form = pool.Make(label).Set("name", Variant(name)).Set("id", Variant(id));
    page.Forms.push_back(Ref(form));
    return form;
  }
};

// Each form is tested name first, then id, and the search stops at the first hit. "main" matches
// form1's id before form2's name. Matching is case-sensitive: "Login" reaches form3's id after six
// reads, and "LOGIN" finds nothing. Leading spaces are not trimmed, so " main" finds nothing. ""
// matches form3's empty name.
TEST_F(FindTest, NameBeforeIdAndTheLowerPositionWins) {
  Form("form1", "login", "main");
  Form("form2", "main", "x");
  Form("form3", "", "Login");
  Form("form4", "main", "main");
  struct Case {
    const char* text;
    std::int32_t position;
    Strings calls;  // the reads, in order, until the match
  };
  const Case cases[] = {
      {"main", 1, {"form1.get name", "form1.get id"}},  // the id of form 1 beats the name of form 2
      {"login", 1, {"form1.get name"}},
      {"Login",
       3,
       {"form1.get name", "form1.get id", "form2.get name", "form2.get id", "form3.get name", "form3.get id"}},
      {"LOGIN", 0, {}},
      {"", 3, {"form1.get name", "form1.get id", "form2.get name", "form2.get id", "form3.get name"}},
      {"x", 2, {"form1.get name", "form1.get id", "form2.get name", "form2.get id"}},
      {" main", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    pool.Log().Reset();
    EXPECT_EQ(page.FindForm(c.text), c.position);
    // A miss reads all four names and ids, eight calls in total, rather than a fixed trace.
    if (c.position != 0)
      EXPECT_EQ(pool.Log().Lines(), c.calls);
    else
      EXPECT_EQ(pool.Log().Calls().size(), 8u);  // every name and id, once
  }
}

// Neither empty text nor any other text causes a read when the list holds no entries.
TEST_F(FindTest, AnEmptyListIsNotSearched) {
  EXPECT_EQ(page.FindTextInput(""), 0);
  EXPECT_EQ(page.FindForm("x"), 0);
  EXPECT_TRUE(pool.Log().Calls().empty());
}

// Frame names are "top", "", "menu", in that order. The two operations must give the same position
// for matches, for the empty name, for a label that is not a name, and for a case mismatch.
TEST_F(FindTest, FindFrameAndLocateFrameAgree) {
  for (const char* name : {"top", "", "menu"}) {
    page.Frames.push_back(Ref(pool.Make(std::string("frame-") + name).Set("name", Variant(name))));
  }
  for (const char* text : {"top", "menu", "", "frame-top", "Menu"}) {
    EXPECT_EQ(page.FindFrame(text), page.LocateFrame(text)) << text;
  }
  // "menu" is the third frame.
  EXPECT_EQ(page.LocateFrame("menu"), 3);
}

}  // namespace
}  // namespace jlz::page::testing
