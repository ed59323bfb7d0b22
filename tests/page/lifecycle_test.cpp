// The page object's data: construction, copy, Clear, destruction, position checks.

#include <set>

#include <gtest/gtest.h>

#include "page/slots.h"
#include "page/web_page.h"
#include "platform/sim/scripted/scripted_object.h"
#include "platform/sim/sim_host.h"
#include "support/scripted_route.h"

namespace jlz::page {
namespace {

using sim::ObjectPool;

// The fixture declares host and pool before the three scripted objects, and members initialize in
// declaration order, so form1, form2 and input are made from a pool that already exists and is
// still alive when each test body runs.
class LifecycleTest : public ::testing::Test {
 protected:
  // An attached-looking object: a document, two forms, one text input.
  void Fill(WebPage& page) {
    page.Forms.push_back(jlz::testing::Expose(form1));
    page.Forms.push_back(jlz::testing::Expose(form2));
    page.TextInputs.push_back(jlz::testing::Expose(input));
    page.Divs.push_back(DispatchRef());  // a tag pass may append an empty reference
  }
  // Sizes of all thirteen lists in one fixed order, so a single comparison with thirteen zeros
  // proves that every list is empty.
  static std::vector<size_t> Counts(const WebPage& p) {
    return {p.Divs.size(),       p.Buttons.size(), p.Tables.size(), p.Radios.size(),       p.Checkboxes.size(),
            p.TextInputs.size(), p.Selects.size(), p.Links.size(),  p.HiddenInputs.size(), p.Images.size(),
            p.TextAreas.size(),  p.Frames.size(),  p.Forms.size()};
  }

  sim::SimHost host;
  ObjectPool pool;
  sim::ScriptedObject& form1 = pool.Make("form1");
  sim::ScriptedObject& form2 = pool.Make("form2");
  sim::ScriptedObject& input = pool.Make("input");
};

TEST_F(LifecycleTest, ANewObjectIsDetachedWithThirteenEmptyLists) {
  WebPage page(host, host);
  EXPECT_TRUE(page.Document().IsEmpty());
  EXPECT_EQ(Counts(page), std::vector<size_t>(13, 0));
}

TEST_F(LifecycleTest, ClearReleasesEverythingAndIsIdempotent) {
  WebPage page(host, host);
  // Clear is called three times: before Fill, after Fill, and again on an emptied object. The last
  // call must release nothing a second time, which AnyOverReleased checks.
  page.Clear();  // on a detached object: nothing happens
  Fill(page);
  page.Clear();
  EXPECT_EQ(Counts(page), std::vector<size_t>(13, 0));
  // No leaks means each reference that Fill added was released by the second Clear.
  EXPECT_TRUE(pool.Leaks().empty());
  page.Clear();
  EXPECT_FALSE(pool.AnyOverReleased());
}

TEST_F(LifecycleTest, ACopyHoldsItsOwnReferencesToTheSameElements) {
  auto page = std::make_unique<WebPage>(host, host);
  Fill(*page);
  // The copy takes its own references: form1 goes from 1 to 2 here, and back to 1 when the
  // original is cleared, while the copy still points at the same form.
  WebPage copy(*page);
  EXPECT_EQ(Counts(copy), Counts(*page));
  EXPECT_EQ(form1.RefCount(), 2);
  EXPECT_EQ(jlz::testing::ScriptedBehind(copy.Forms[1]), &form2);
  page->Clear();
  EXPECT_EQ(form1.RefCount(), 1);
  EXPECT_EQ(jlz::testing::ScriptedBehind(copy.Forms[0]), &form1);
  // Destroying an already cleared page must not release again, so input stays at 1, held only by
  // the copy.
  page.reset();
  EXPECT_EQ(input.RefCount(), 1);
  copy.Clear();
  EXPECT_TRUE(pool.Leaks().empty());
  EXPECT_FALSE(pool.AnyOverReleased());
}

TEST_F(LifecycleTest, TheDestructorReleasesEachReferenceOnce) {
  {
    WebPage page(host, host);
    Fill(page);
    // Two objects hold references to the same three elements; the scope end runs both destructors,
    // and no leak together with no over-release means each reference was released exactly once.
    WebPage copy(page);
  }
  EXPECT_TRUE(pool.Leaks().empty());
  EXPECT_FALSE(pool.AnyOverReleased());
}

TEST_F(LifecycleTest, PositionsOutsideTheListAreRefusedWithDistinctOutcomes) {
  WebPage page(host, host);
  Fill(page);
  struct Case {
    std::int32_t position;
    bool allowed;
    Refusal refusal;
  };
  // Forms holds two entries, so only 1 and 2 pass. Anything at or below 0, down to INT32_MIN, is
  // BelowOne, and 3 up to INT32_MAX is AboveCount. An allowed position also sets LastRefusal back
  // to None.
  const Case cases[] = {
      {0, false, Refusal::BelowOne},
      {-5, false, Refusal::BelowOne},
      {1, true, Refusal::None},
      {2, true, Refusal::None},
      {3, false, Refusal::AboveCount},
      {INT32_MIN, false, Refusal::BelowOne},
      {INT32_MAX, false, Refusal::AboveCount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(page.CheckPosition(page.Forms, c.position), c.allowed);
    EXPECT_EQ(page.LastRefusal(), c.refusal);
  }
  // A position check must neither take a reference nor reach any element.
  EXPECT_EQ(form1.RefCount(), 1);
  EXPECT_TRUE(pool.Log().Calls().empty());
}

// Spot-checks a few names at fixed slots, then loads every name into a set: equal sizes mean no
// name appears twice.
TEST(Slots, TheTableHoldsEveryOperationOnceInSlotOrder) {
  EXPECT_EQ(kSlotNames[0], "destructor");
  EXPECT_EQ(kSlotNames[10], "Clear");
  EXPECT_EQ(kSlotNames[16], "FrameCount");
  EXPECT_EQ(kSlotNames[105], "TextInputCount");
  EXPECT_EQ(kSlotNames[111], "SetTextInputValue");
  EXPECT_EQ(kSlotNames[122], "GetTitle");
  EXPECT_EQ(kSlotNames[148], "SubmitForm");
  EXPECT_EQ(kSlotNames[174], "GetTableCellLinkText");
  std::set<std::string_view> unique(kSlotNames.begin(), kSlotNames.end());
  EXPECT_EQ(unique.size(), kSlotNames.size());
}

}  // namespace
}  // namespace jlz::page
