// The slot table: every operation in its slot, reachable by slot or name
// with its arguments as automation values, and a clear outcome for every
// call, whatever the arguments.

#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "page/operation_table.h"
#include "page_fixture.h"

namespace jlz::page::testing {
namespace {

using Strings = std::vector<std::string>;

// The table has 175 entries. Each slot's name matches kSlotNames, appears only once, maps back to
// the same slot through SlotOf, and has an invoke function.
TEST(SlotTable, HoldsEveryOperationOnceInSlotOrder) {
  ASSERT_EQ(Operations().size(), 175u);
  std::set<std::string_view> seen;
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    const Operation& op = Operations()[slot];
    EXPECT_EQ(op.name, kSlotNames[slot]) << slot;
    EXPECT_TRUE(seen.insert(op.name).second) << op.name << " twice";
    EXPECT_EQ(SlotOf(op.name), slot);
    EXPECT_NE(op.invoke, nullptr);
  }
}

// Every slot against the published order, read from the tests' own record,
// so that two operations swapped in the code's list cannot go unnoticed.
TEST(SlotTable, EverySlotHoldsThePublishedOperation) {
  // JLZ_SLOT_ORDER names the record file. Each line that is neither blank nor starts with # holds
  // a slot number, a tab, then the operation's name.
  std::ifstream record(JLZ_SLOT_ORDER);
  ASSERT_TRUE(record) << JLZ_SLOT_ORDER;
  std::size_t rows = 0;
  for (std::string line; std::getline(record, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::size_t slot = std::stoul(line.substr(0, tab));
    // Record rows must run 0, 1, 2 and so on without gaps, so a row out of sequence fails here
    // even when its name matches.
    EXPECT_EQ(slot, rows) << "the record skips or repeats a slot";
    ASSERT_LT(slot, Operations().size());
    EXPECT_EQ(Operations()[slot].name, line.substr(tab + 1)) << "slot " << slot;
    ++rows;
  }
  // 175 rows means the record covers every slot of the table.
  EXPECT_EQ(rows, 175u);
}

class SlotsTest : public PageTest {};

// Each list gets as many entries as its position in this table: Frames 1, Divs 2, up to Links 13.
// Every count read through its slot is therefore distinct, and a slot wired to the wrong list
// would return the wrong number. The counts take no parameters and return int32.
TEST_F(SlotsTest, EachListsCountSitsInItsSlotAndTouchesNothing) {
  const std::tuple<std::size_t, const char*, ElementList WebPage::*> counts[] = {
      {16, "FrameCount", &WebPage::Frames},
      {22, "DivCount", &WebPage::Divs},
      {30, "HiddenInputCount", &WebPage::HiddenInputs},
      {36, "TableCount", &WebPage::Tables},
      {50, "ButtonCount", &WebPage::Buttons},
      {55, "ImageCount", &WebPage::Images},
      {66, "RadioCount", &WebPage::Radios},
      {81, "CheckboxCount", &WebPage::Checkboxes},
      {89, "SelectCount", &WebPage::Selects},
      {97, "FormCount", &WebPage::Forms},
      {105, "TextInputCount", &WebPage::TextInputs},
      {112, "TextAreaCount", &WebPage::TextAreas},
      {131, "LinkCount", &WebPage::Links},
  };
  std::int32_t size = 0;
  for (const auto& [slot, name, list] : counts) {
    ++size;
    for (std::int32_t i = 0; i < size; ++i) (page.*list).push_back(Ref(pool.Make(name)));
  }
  size = 0;
  for (const auto& [slot, name, list] : counts) {
    const Operation& op = Operations()[slot];
    EXPECT_EQ(op.name, name);
    EXPECT_TRUE(op.params.empty());
    EXPECT_EQ(op.result, ValueKind::Int32);
    SlotCall call;
    EXPECT_EQ(InvokeSlot(page, slot, call).result, Variant(++size)) << name;
  }
  // Reading the counts made no call on any object.
  EXPECT_TRUE(pool.Log().Calls().empty());
  page.Clear();
  SlotCall call;
  // After Clear, the same count read by name gives 0.
  EXPECT_EQ(InvokeByName(page, "TextInputCount", call).result, Variant(std::int32_t{0}));
}

// Plain arguments for an operation: 1 for numbers, "t" for text, an empty
// reference for objects, window 0; optional ones left off.
SlotCall PlainCall(const Operation& op) {
  // Only Required parameters get a value, so optional ones are left off. All other kinds, such as
  // Int32 and Number, fall to the default and receive a 32-bit 1.
  SlotCall call;
  for (const ParamSpec& param : op.params) {
    if (param.passing != Passing::Required) continue;
    switch (param.kind) {
      case ValueKind::Text: call.args.push_back(Variant("t")); break;
      case ValueKind::Object: call.args.push_back(Variant()); break;
      case ValueKind::Window: call.args.push_back(Variant(0.0)); break;
      case ValueKind::Bool: call.args.push_back(Variant(true)); break;
      case ValueKind::Variant: call.args.push_back(Variant("v")); break;
      default: call.args.push_back(Variant(std::int32_t{1})); break;
    }
  }
  return call;
}

// The result expected from each kind when nothing ran: false, zero, empty text, a default
// DateTime, an empty object reference, or window 0. Any other kind gives an empty Variant.
Variant EmptyOf(ValueKind kind) {
  switch (kind) {
    case ValueKind::Bool: return Variant(false);
    case ValueKind::Int32: return Variant(std::int32_t{0});
    case ValueKind::Number: return Variant(0.0);
    case ValueKind::Text: return Variant("");
    case ValueKind::DateTime: return Variant(DateTime{});
    case ValueKind::Object: return Variant(DispatchRef());
    case ValueKind::Window: return Variant(0.0);
    default: return Variant();
  }
}

// Every slot is called with plain arguments on a page that was never attached. None may report bad
// arguments, any refusal must be AboveCount, and each result must be its kind's empty value.
TEST_F(SlotsTest, EveryOperationIsSoftOnADetachedObject) {
  for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
    const Operation& op = Operations()[slot];
    SCOPED_TRACE(std::string(op.name));
    SlotCall call = PlainCall(op);
    const SlotOutcome out = InvokeSlot(page, slot, call);
    ASSERT_NE(out.status, CallStatus::BadArguments) << out.problem;
    if (out.status == CallStatus::Refused) {
      EXPECT_EQ(out.refusal, Refusal::AboveCount);  // every count is 0
    }
    // ColorToHex needs no document: its plain argument 1 comes out as "010000".
    if (op.name == "ColorToHex") {
      EXPECT_EQ(out.result, Variant("010000"));
    } else {
      EXPECT_EQ(out.result, EmptyOf(op.result));
    }
  }
  EXPECT_TRUE(pool.Log().Calls().empty());
  EXPECT_EQ(host.Now(), 0);  // WaitForDocument found no browser and did not wait
}

TEST_F(SlotsTest, BadCallsHaveAClearOutcomeAndRunNothing) {
  // One text input is present, so SetTextInputValue at position 1 would run if its arguments were
  // accepted.
  page.TextInputs.push_back(Ref(pool.Make("input")));
  struct Case {
    const char* name;
    std::vector<Variant> args;
    CallStatus status;
  };
  // Names match exactly, so the lowercase spelling is unknown. Too few or too many arguments,
  // non-numeric text, a number past 32 bits, an object where text is wanted, or a fractional
  // window give BadArguments. So does an extra argument to copy or Clear.
  const Case cases[] = {
      {"NoSuchThing", {}, CallStatus::NoSuchOperation},
      {"settextinputvalue", {Variant(std::int32_t{1}), Variant("x")}, CallStatus::NoSuchOperation},
      {"SetTextInputValue", {Variant(std::int32_t{1})}, CallStatus::BadArguments},
      {"SetTextInputValue", {Variant(std::int32_t{1}), Variant("x"), Variant("y")}, CallStatus::BadArguments},
      {"SetTextInputValue", {Variant("first"), Variant("x")}, CallStatus::BadArguments},
      {"SetTextInputValue", {Variant(1e12), Variant("x")}, CallStatus::BadArguments},
      {"SetTextInputValue",
       {Variant(std::int32_t{1}), Variant(ObjectPool::Ref(pool.Make("o")))},
       CallStatus::BadArguments},
      {"GetInnerText", {Variant("not an object")}, CallStatus::BadArguments},
      {"FindBrowserWindow", {Variant(1.5)}, CallStatus::BadArguments},
      {"FindBrowserWindow", {Variant(-1.0)}, CallStatus::Done},  // the same 32 bits as 0xFFFFFFFF
      {"copy", {Variant(std::int32_t{1})}, CallStatus::BadArguments},
      {"Clear", {Variant(std::int32_t{1})}, CallStatus::BadArguments},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SlotCall call{.args = c.args};
    const SlotOutcome out = InvokeByName(page, c.name, call);
    EXPECT_EQ(out.status, c.status);
    if (c.status != CallStatus::Done) {
      EXPECT_FALSE(out.problem.empty());
    }
  }
  // No call reached an object and the list still holds its one entry, so none of the failing cases
  // ran its operation.
  EXPECT_TRUE(pool.Log().Calls().empty());
  EXPECT_EQ(page.TextInputs.size(), 1u);
  SlotCall call;
  // Slot 175 is one past the last slot.
  EXPECT_EQ(InvokeSlot(page, 175, call).status, CallStatus::NoSuchOperation);
}

TEST_F(SlotsTest, ArgumentsConvertAsAutomationDoes) {
  ScriptedObject& input = pool.Make("input");
  page.TextInputs.push_back(Ref(input));
  // The text "1" converts to position 1, and the number 42 converts to the text "42".
  SlotCall call{.args = {Variant("1"), Variant(std::int32_t{42})}};  // a position as text, a value as a number
  EXPECT_EQ(InvokeByName(page, "SetTextInputValue", call).status, CallStatus::Done);
  EXPECT_EQ(input.Value("value"), Variant("42"));
  SlotCall refused{.args = {Variant(std::int32_t{0}), Variant("x")}};
  const SlotOutcome out = InvokeByName(page, "SetTextInputValue", refused);
  // Position 0 is refused with BelowOne rather than reported as bad arguments.
  EXPECT_EQ(out.status, CallStatus::Refused);
  EXPECT_EQ(out.refusal, Refusal::BelowOne);
  // The next call starts with no refusal on record.
  SlotCall title;
  EXPECT_EQ(InvokeByName(page, "GetTitle", title).status, CallStatus::Done);
}

// The optional language may be left off, given as an empty Variant, or given as 1; all three pick
// JavaScript, while 2 picks VBScript.
TEST_F(SlotsTest, OptionalArgumentsMayBeLeftOffOrGivenEmpty) {
  ScriptedObject& window = pool.Make("window");
  page.AttachToDocument(DocumentRef(PageBuilder(pool).Build().SetObject("parentWindow", &window)));
  for (const auto& args : {std::vector<Variant>{Variant("s")}, std::vector<Variant>{Variant("s"), Variant()},
                           std::vector<Variant>{Variant("s"), Variant(std::int32_t{1})}}) {
    pool.Log().Reset();
    SlotCall call{.args = args};
    EXPECT_EQ(InvokeByName(page, "RunScript", call).status, CallStatus::Done);
    EXPECT_EQ(LastCall(pool, "window", "execScript").args.at(1), Variant("JavaScript"));
  }
  SlotCall vb{.args = {Variant("s"), Variant(std::int32_t{2})}};
  InvokeByName(page, "RunScript", vb);
  EXPECT_EQ(LastCall(pool, "window", "execScript").args.at(1), Variant("VBScript"));
}

TEST_F(SlotsTest, ListAndOutArgumentsTravelInTheCall) {
  // A loose window tree: a top window whose child of class Internet Explorer_Server holds doc.
  const WindowHandle top = host.AddLooseWindow(0, "Frame");
  const WindowHandle browser = host.AddLooseWindow(top, "Internet Explorer_Server");
  ScriptedObject& doc = PageBuilder(pool).Build();
  host.SetLooseDocument(browser, Ref(doc));

  SlotCall find{.args = {Variant(static_cast<double>(top))}, .windows = {9}};
  EXPECT_EQ(InvokeByName(page, "FindAllBrowserWindows", find).result, Variant(true));
  // The found window is appended after the 9 that was already in the call's window list.
  EXPECT_EQ(find.windows, (WindowList{9, browser}));

  // Only the window is passed; the document comes back as a second entry appended to the call's
  // args.
  SlotCall get{.args = {Variant(static_cast<double>(browser))}};
  EXPECT_EQ(InvokeByName(page, "GetDocumentFromWindow", get).result, Variant(true));
  ASSERT_EQ(get.args.size(), 2u);
  EXPECT_EQ(get.args[1].ToObject().Get(), &doc);  // written back into its place

  SlotCall found{.args = {Variant(static_cast<double>(top))}};
  // The found handle is returned as a double.
  EXPECT_EQ(InvokeByName(page, "FindBrowserWindow", found).result, Variant(static_cast<double>(browser)));

  ScriptedObject& p = pool.MakeElement("p", "p");
  doc.SetMethod("getElementsByTagName", [&](std::span<const Variant>) {
    return std::optional(Variant(ObjectPool::Ref(pool.MakeCollection("ps", {&p}))));
  });
  page.AttachToDocument(DocumentRef(doc));
  // The element list starts with doc, and the collect replaces it with the one p element.
  SlotCall collect{.args = {Variant("p")}, .elements = {Ref(doc)}};
  InvokeByName(page, "CollectElementsByTagName", collect);
  EXPECT_EQ(Labels(collect.elements), Strings{"p"});
}

TEST_F(SlotsTest, CopyAndDestructorSlots) {
  ScriptedObject& input = pool.Make("input");
  page.AttachToDocument(DocumentRef(PageBuilder(pool).Build()));
  page.TextInputs.push_back(Ref(input));
  SlotCall copy;
  // Slot 1 produces a copy whose lists hold their own references, so the input's count rises to 2.
  EXPECT_EQ(InvokeSlot(page, 1, copy).status, CallStatus::Done);
  ASSERT_NE(copy.copy, nullptr);
  EXPECT_EQ(copy.copy->TextInputs.size(), 1u);
  EXPECT_EQ(input.RefCount(), 2);
  SlotCall destroy;
  // Slot 0 empties the page, dropping the document and the lists.
  EXPECT_EQ(InvokeSlot(page, 0, destroy).status, CallStatus::Done);
  EXPECT_TRUE(page.Document().IsEmpty());
  EXPECT_TRUE(page.TextInputs.empty());
  EXPECT_EQ(input.RefCount(), 1);  // the copy's
}

}  // namespace
}  // namespace jlz::page::testing
