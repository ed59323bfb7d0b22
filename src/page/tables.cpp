// Table reading. A table is named by its position in Tables; a cell by its
// number (from 1) in the table's flat "cells" collection; a link by its
// number among the anchors inside that cell. Cell and link numbers go to the
// document as they are: one out of range yields an empty result, not a refusal.

#include "browser/access.h"
#include "browser/walk.h"
#include "page/path.h"
#include "page/web_page.h"

namespace jlz::page {

using namespace browser;

// The entry points read as rows: name, list, member, shape.
// clang-format off
std::int32_t WebPage::TableCount() { return Count(Tables); }
std::string WebPage::GetTableOuterText(std::int32_t position) { return EntryText(Tables, position, "outerText"); }
std::string WebPage::GetTableOuterHtml(std::int32_t position) { return EntryText(Tables, position, "outerHTML"); }
std::int32_t WebPage::GetTableCellCount(std::int32_t position) { return EntryLength(Tables, position, "cells"); }
std::int32_t WebPage::FindTable(const std::string& text) { return FindByNameOrId(Tables, text); }
std::string WebPage::GetTableName(std::int32_t position) { return EntryText(Tables, position, "name"); }
std::string WebPage::GetTableId(std::int32_t position) { return EntryText(Tables, position, "id"); }
std::int32_t WebPage::GetTableRowCount(std::int32_t position) { return EntryLength(Tables, position, "rows"); }
DispatchRef WebPage::GetTable(std::int32_t position) { return EntryRef(Tables, position); }
// clang-format on

std::string WebPage::GetTableRowShape(std::int32_t position) {
  const DispatchRef* table = Entry(Tables, position);
  if (table == nullptr) return {};
  // One walk: each row's cell count, in order. A row whose cells cannot be
  // read counts 0.
  static const WalkProgram walk = [] {
    WalkBuilder w;
    using Reg = WalkBuilder::Reg;
    const Reg rows = w.NewRegister();
    const Reg count = w.NewRegister();
    const Reg value = w.NewRegister();
    w.Get(rows, w.Root(), "rows");
    w.Get(value, rows, "length");
    w.Whole(count, value);  // read once
    w.Loop(count, [&](Reg i) {
      w.Call(value, rows, "item", {i});
      w.Get(value, value, "cells");
      w.Get(value, value, "length");
      w.Number(value, value);
      w.Emit(0, value);
    });
    return w.Finish(1);
  }();
  std::string shape;
  const WalkLists counts = Walk(*table, walk);
  for (const Variant& cells : counts[0]) {
    if (!shape.empty()) shape += ',';
    shape += NumberToText(VariantToNumber(cells));
  }
  return shape;
}

namespace {

// From a table to entry `cell` of its flat "cells" collection; on to the
// cell's own anchors (the ones the link numbers count: going from the cell's
// document to its "links" would count every link of the page instead); and
// to anchor `link` among them.
path::Steps CellPath(std::int32_t cell) {
  return {path::Get("cells"), path::Call("item", {path::ItemIndex(cell)})};
}
path::Steps CellAnchorsPath(std::int32_t cell) {
  path::Steps steps = CellPath(cell);
  steps.push_back(path::Get("all"));
  steps.push_back(path::Call("tags", {Variant("a")}));
  return steps;
}
path::Steps CellLinkPath(std::int32_t cell, std::int32_t link) {
  path::Steps steps = CellAnchorsPath(cell);
  steps.push_back(path::Call("item", {path::ItemIndex(link)}));
  return steps;
}

}  // namespace

// Each a single walk from the table (none when its position is refused).
DispatchRef WebPage::GetTableCellDocument(std::int32_t position, std::int32_t cell) {
  return path::FollowRead(EntryRef(Tables, position), CellPath(cell), "document").ToObject();
}
std::string WebPage::GetTableCellOuterText(std::int32_t position, std::int32_t cell) {
  return path::FollowText(EntryRef(Tables, position), CellPath(cell), "outerText");
}
std::string WebPage::GetTableCellOuterHtml(std::int32_t position, std::int32_t cell) {
  return path::FollowText(EntryRef(Tables, position), CellPath(cell), "outerHTML");
}
std::int32_t WebPage::GetTableCellLinkCount(std::int32_t position, std::int32_t cell) {
  return path::FollowLength(EntryRef(Tables, position), CellAnchorsPath(cell));
}
std::string WebPage::GetTableCellLinkHref(std::int32_t position, std::int32_t cell, std::int32_t link) {
  return path::FollowText(EntryRef(Tables, position), CellLinkPath(cell, link), "href");
}
std::string WebPage::GetTableCellLinkText(std::int32_t position, std::int32_t cell, std::int32_t link) {
  return path::FollowText(EntryRef(Tables, position), CellLinkPath(cell, link), "outerText");
}

}  // namespace jlz::page
