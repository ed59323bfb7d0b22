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
    shape += (shape.empty() ? "" : ",") + NumberToText(VariantToNumber(cells));
  }
  return shape;
}

DispatchRef WebPage::TableCell(std::int32_t position, std::int32_t cell) {
  const DispatchRef* table = Entry(Tables, position);
  if (table == nullptr) return {};
  return path::Follow(*table, {path::Get("cells"), path::Call("item", {path::ItemIndex(cell)})});
}

DispatchRef WebPage::TableCellLink(std::int32_t position, std::int32_t cell, std::int32_t link) {
  return path::Follow(TableCell(position, cell), {path::Get("all"), path::Call("tags", {Variant("a")}),
                                                  path::Call("item", {path::ItemIndex(link)})});
}

DispatchRef WebPage::GetTableCellDocument(std::int32_t position, std::int32_t cell) {
  return GetObjectProperty(TableCell(position, cell), "document");
}
std::string WebPage::GetTableCellOuterText(std::int32_t position, std::int32_t cell) {
  return GetTextProperty(TableCell(position, cell), "outerText");
}
std::string WebPage::GetTableCellOuterHtml(std::int32_t position, std::int32_t cell) {
  return GetTextProperty(TableCell(position, cell), "outerHTML");
}
// The cell's own anchors, the same ones that the link numbers of the two
// operations below count. (Going from the cell's first element to its
// document's "links" would count every link of the page instead.)
std::int32_t WebPage::GetTableCellLinkCount(std::int32_t position, std::int32_t cell) {
  return path::Length(path::Follow(TableCell(position, cell), {path::Get("all"), path::Call("tags", {Variant("a")})}));
}
std::string WebPage::GetTableCellLinkHref(std::int32_t position, std::int32_t cell, std::int32_t link) {
  return GetTextProperty(TableCellLink(position, cell, link), "href");
}
std::string WebPage::GetTableCellLinkText(std::int32_t position, std::int32_t cell, std::int32_t link) {
  return GetTextProperty(TableCellLink(position, cell, link), "outerText");
}

}  // namespace jlz::page
