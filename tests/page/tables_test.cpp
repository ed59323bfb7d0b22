// Table reading: sizes, the row shape, cells by their number in the flat
// "cells" collection, and the links inside a cell.

#include <map>

#include <gtest/gtest.h>

#include "page_fixture.h"

namespace jlz::page::testing {
namespace {

using Strings = std::vector<std::string>;

// Builds tables from a row shape and keeps each cell by label in cells_, so later fixtures can
// give chosen cells more members.
class TablesTest : public PageTest {
 protected:
  // A table whose rows hold the given numbers of cells; a negative number is
  // a row whose cells cannot be read. Cells are labelled c1, c2, ... across rows.
  ScriptedObject& Table(const std::string& label, const std::vector<int>& shape) {
    // Each row gets its own cells collection, while every cell also goes into the table's flat
    // cells list in row order. A negative count makes no cells and leaves the row without a cells
    // member.
    std::vector<ScriptedObject*> rows, all_cells;
    for (std::size_t r = 0; r < shape.size(); ++r) {
      ScriptedObject& row = pool.Make(label + ".row" + std::to_string(r + 1));
      std::vector<ScriptedObject*> cells;
      for (int c = 0; c < shape[r]; ++c) {
        ScriptedObject& cell = pool.MakeElement(label + ".c" + std::to_string(all_cells.size() + 1), "td");
        cell.Set("outerText", Variant(cell.Label() + " text"))
            .Set("outerHTML", Variant("<td>" + cell.Label() + "</td>"));
        cells.push_back(&cell);
        all_cells.push_back(&cell);
        cells_[cell.Label()] = &cell;
      }
      if (shape[r] >= 0) row.SetObject("cells", &pool.MakeCollection(row.Label() + ".cells", cells));
      rows.push_back(&row);
    }
    ScriptedObject& table = pool.Make(label);
    table.SetObject("rows", &pool.MakeCollection(label + ".rows", rows));
    table.SetObject("cells", &pool.MakeCollection(label + ".cells", all_cells));
    // Tables are appended to page.Tables and addressed by one-based position, so the newest one
    // sits at Tables.size().
    page.Tables.push_back(Ref(table));
    return table;
  }
  std::map<std::string, ScriptedObject*> cells_;
};

// Shape {3, -1, 1} reads as "3,0,1" because an unreadable row counts as zero cells; its cell count
// of 4 is the flat collection's size. An empty shape gives "" and zero counts.
TEST_F(TablesTest, RowShapeJoinsEachRowsCellCountWithCommas) {
  struct Case {
    std::vector<int> shape;
    const char* text;
    std::int32_t rows;
    std::int32_t cells;
  };
  const Case cases[] = {
      {{3, 3, 2}, "3,3,2", 3, 8}, {{5}, "5", 1, 5}, {{}, "", 0, 0}, {{0, 0}, "0,0", 2, 0}, {{3, -1, 1}, "3,0,1", 3, 4},
  };
  for (const Case& c : cases) {
    Table("t", c.shape);
    const auto at = static_cast<std::int32_t>(page.Tables.size());
    EXPECT_EQ(page.GetTableRowShape(at), c.text);
    EXPECT_EQ(page.GetTableRowCount(at), c.rows);
    EXPECT_EQ(page.GetTableCellCount(at), c.cells);
  }
}

// The rows length is read once. Then, for each row, item is called with a zero-based double index,
// followed by that row's cells length. After Clear, nothing leaks.
TEST_F(TablesTest, RowShapeReadsTheRowCountOnceAndGivesEverythingBack) {
  ScriptedObject& table = Table("t", {2, 1});
  pool.Log().Reset();
  page.GetTableRowShape(1);
  EXPECT_EQ(pool.Log().Lines(),
            (Strings{"t.get rows", "t.rows.get length", "t.rows.call item", "t.row1.get cells",
                     "t.row1.cells.get length", "t.rows.call item", "t.row2.get cells", "t.row2.cells.get length"}));
  std::vector<Variant> indices;
  for (const auto& call : pool.Log().Calls()) {
    if (call.member == "item") indices.push_back(call.args.at(0));
  }
  EXPECT_EQ(indices, (std::vector<Variant>{Variant(0.0), Variant(1.0)}));
  page.Clear();
  EXPECT_EQ(pool.Leaks(), Strings{});
  EXPECT_EQ(table.RefCount(), 0);
}

// The cell number is one-based into the flat collection, so cell 2 is read with item(1.0). Cells 1
// and 3 are found; 4 is past the end, and 0 or a negative number give empty text without a
// refusal.
TEST_F(TablesTest, CellsAreNumberedInTheFlatCollection) {
  Table("t", {2, 1});
  struct Case {
    std::int32_t cell;
    const char* text;
  };
  for (const Case& c : {Case{1, "t.c1 text"}, Case{3, "t.c3 text"}, Case{4, ""}, Case{0, ""}, Case{-7, ""}}) {
    EXPECT_EQ(page.GetTableCellOuterText(1, c.cell), c.text) << c.cell;
    EXPECT_EQ(page.LastRefusal(), Refusal::None);  // cell numbers are not refused
  }
  EXPECT_EQ(page.GetTableCellOuterHtml(1, 2), "<td>t.c2</td>");
  pool.Log().Reset();
  page.GetTableCellOuterText(1, 2);
  EXPECT_EQ(pool.Log().Lines(), (Strings{"t.get cells", "t.cells.call item", "t.c2.get outerText"}));
  EXPECT_EQ(pool.Log().Calls()[1].args, std::vector<Variant>{Variant(1.0)});
}

// Table positions are checked before any call: 0 is BelowOne, and 2 with one table is AboveCount.
// Both give empty results without touching any object.
TEST_F(TablesTest, ATablePositionIsRefusedBeforeAnyCall) {
  Table("t", {1});
  pool.Log().Reset();
  EXPECT_EQ(page.GetTableCellOuterText(0, 1), "");
  EXPECT_EQ(page.LastRefusal(), Refusal::BelowOne);
  EXPECT_EQ(page.GetTableCellLinkHref(2, 1, 1), "");
  EXPECT_EQ(page.LastRefusal(), Refusal::AboveCount);
  EXPECT_TRUE(page.GetTableCellDocument(0, 1).IsEmpty());
  EXPECT_EQ(page.GetTableRowShape(0), "");
  EXPECT_TRUE(pool.Log().Calls().empty());
}

// A page with three links, one of them in the first cell of the table.
class TableLinksTest : public TablesTest {
 protected:
  // Cell t.c1 holds a span and link a1, and t.c2 holds nothing. The document's links collection
  // has three entries, so a count taken from the document would differ from the cell's.
  void SetUp() override {
    Table("t", {2});
    ScriptedObject& doc = pool.Make("doc");
    ScriptedObject& link =
        pool.MakeElement("a1", "a").Set("href", Variant("http://h/1")).Set("outerText", Variant("one"));
    ScriptedObject& other = pool.MakeElement("a2", "a");
    ScriptedObject& text = pool.MakeElement("span", "span");
    for (ScriptedObject* element : {&link, &other, &text}) element->SetObject("document", &doc);
    doc.SetObject("links", &pool.MakeCollection("doc.links", {&link, &other, &other}));
    cells_.at("t.c1")->SetObject("all", &pool.MakeCollection("t.c1.all", {&text, &link})).SetObject("document", &doc);
    cells_.at("t.c2")->SetObject("all", &pool.MakeCollection("t.c2.all", {}));
  }
};

// Links are found through tags("a") on the cell's all collection and numbered from 1, with item
// given a zero-based index. The second link of t.c1, and any link of the empty t.c2, give "".
TEST_F(TableLinksTest, LinksAreNumberedAmongTheCellsAnchors) {
  EXPECT_EQ(page.GetTableCellLinkHref(1, 1, 1), "http://h/1");
  EXPECT_EQ(page.GetTableCellLinkText(1, 1, 1), "one");
  EXPECT_EQ(page.GetTableCellLinkHref(1, 1, 2), "");  // the cell holds one link
  EXPECT_EQ(page.GetTableCellLinkText(1, 2, 1), "");
  pool.Log().Reset();
  page.GetTableCellLinkHref(1, 1, 1);
  EXPECT_EQ(pool.Log().Lines(), (Strings{"t.get cells", "t.cells.call item", "t.c1.get all", "t.c1.all.call tags",
                                         "t.c1.all.tags(a).call item", "a1.get href"}));
  EXPECT_EQ(LastCall(pool, "t.c1.all", "tags").args, std::vector<Variant>{Variant("a")});
  EXPECT_EQ(LastCall(pool, "t.c1.all.tags(a)", "item").args, std::vector<Variant>{Variant(0.0)});
}

TEST_F(TableLinksTest, TheLinkCountCountsTheCellsOwnAnchors) {
  // Not the three links of the whole page, which the cell's first element's
  // document would report.
  EXPECT_EQ(page.GetTableCellLinkCount(1, 1), 1);
  // The empty cell t.c2 has no anchors.
  EXPECT_EQ(page.GetTableCellLinkCount(1, 2), 0);
  EXPECT_EQ(page.GetTableCellLinkCount(1, 3), 0);  // past the last cell
}

// The document returned to the caller must be released before Clear; after that, no reference
// remains. Cell 9 is past the end and gives an empty reference.
TEST_F(TableLinksTest, ACellsDocumentIsItsDocumentMember) {
  DispatchRef document = page.GetTableCellDocument(1, 1);
  EXPECT_EQ(LabelOf(document), "doc");
  EXPECT_TRUE(page.GetTableCellDocument(1, 9).IsEmpty());
  document.Release();
  page.Clear();
  pool.Log().Reset();
  EXPECT_EQ(pool.Leaks(), Strings{});
}

}  // namespace
}  // namespace jlz::page::testing
