// The pages of a list the site owner keeps (articles, messages, links,
// members): twenty rows a page, newest first or in a chosen order, a search
// box, and adding, editing and deleting with a confirmation first.
#include "list_pages.h"

#include <algorithm>
#include <charconv>

#include "page_parts.h"
#include "text.h"

namespace backoffice {

namespace {

// These names are used both by the search form's selects and by every pager link, so a chosen sort
// survives paging.
constexpr char kSortParam[] = "MemberSortDropDown";
constexpr char kOrderParam[] = "SortOrderDropDown";

// Anything but a whole decimal int gives 0: empty text, "3x" and an overflowing number alike.
// ListPage clamps 0 to page 1, and Save treats an id of 0 as adding.
int NumberParam(const Params& params, std::string_view name) {
  const std::string text = Param(params, name);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// What the list shows: the search and the order, kept by every link of the list.
struct ListView {
  std::string keyword;
  std::string sort;   // a ListSort's value, or empty text
  std::string order;  // "asc" or "desc"
  // Page 1 is given as empty text rather than "1".
  std::vector<std::pair<std::string, std::string>> Query(int page) const {
    return {
        {"keyword", keyword}, {kSortParam, sort}, {kOrderParam, order}, {"page", page > 1 ? std::to_string(page) : ""}};
  }
};

ListView ViewOf(const Params& params) {
  return {Param(params, "keyword"), Param(params, kSortParam), Param(params, kOrderParam)};
}

// Null when no field has the key. Table reads the label of each column through this pointer, so
// every column key must name a field.
const Field* FieldOf(const Collection& collection, std::string_view key) {
  for (const Field& field : collection.fields) {
    if (key == field.key) return &field;
  }
  return nullptr;
}

std::string ValueOf(const Entry& entry, std::string_view key) {
  auto it = entry.values.find(key);
  return it != entry.values.end() ? it->second : std::string();
}

// The keyword is searched for only in the list's columns, not in every field.
bool Matches(const Collection& collection, const Entry& entry, std::string_view keyword) {
  return std::any_of(collection.columns.begin(), collection.columns.end(),
                     [&](const char* key) { return ContainsText(ValueOf(entry, key), keyword); });
}

// The entries the list shows, in its order: newest first, unless a sort of
// the collection's is chosen.
std::vector<Entry> Shown(SiteStore& store, const SiteRequest& request, const Collection& collection,
                         const ListView& view) {
  std::vector<Entry> entries = store.Entries(request.account, collection);
  std::erase_if(entries, [&](const Entry& entry) { return !Matches(collection, entry, view.keyword); });
  // The store's order is reversed before sorting. stable_sort keeps that reversed order among
  // entries whose sort values are equal.
  std::reverse(entries.begin(), entries.end());
  for (const ListSort& sort : collection.sorts) {
    if (view.sort != sort.value) continue;
    // The values compare as bytes, so numbers sort as text: ascending puts "10" before "9". Any
    // order other than "desc" sorts ascending.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
      return view.order == "desc" ? ValueOf(a, sort.key) > ValueOf(b, sort.key)
                                  : ValueOf(a, sort.key) < ValueOf(b, sort.key);
    });
  }
  return entries;
}

std::string Cell(const Collection& collection, const Entry& entry, std::string_view key) {
  const std::string value = ValueOf(entry, key);
  const Field* field = FieldOf(collection, key);
  // Only address fields whose value passes IsWebAddress become links. Every other value is shown
  // as escaped text.
  if (field != nullptr && field->kind == FieldKind::kAddress && IsWebAddress(value)) {
    return "<a href=\"" + EscapeHtml(value) + "\" target=\"_blank\">" + EscapeHtml(value) + "</a>";
  }
  // &nbsp; keeps an empty cell from collapsing.
  return value.empty() ? std::string("&nbsp;") : EscapeHtml(value);
}

std::string SearchForm(const SiteRequest& request, const Collection& collection, const ListView& view) {
  std::string html = "<form name=\"SouSuo\" method=\"get\" action=\"" + EscapeHtml(collection.script) +
                     "\">\r\n<div class=\"tools\">关键字：<input type=\"text\" name=\"keyword\" size=\"20\" "
                     "maxlength=\"50\" value=\"" +
                     EscapeHtml(view.keyword) + "\"> ";
  // The sort and order selects appear only when the collection defines sorts.
  if (!collection.sorts.empty()) {
    html += "排序：<select name=\"" + std::string(kSortParam) + "\">";
    for (const ListSort& sort : collection.sorts) {
      html += std::string("<option value=\"") + sort.value + "\"" + (view.sort == sort.value ? " selected" : "") + ">" +
              sort.label + "</option>";
    }
    html += "</select><select name=\"" + std::string(kOrderParam) + "\"><option value=\"desc\"" +
            (view.order == "asc" ? "" : " selected") + ">从新到旧</option><option value=\"asc\"" +
            (view.order == "asc" ? " selected" : "") + ">从旧到新</option></select> ";
  }
  return html + "<input type=\"submit\" value=\"搜索\"> <a id=\"TianJia\" href=\"" +
         LinkTo(collection.script, {{"action", "add"}}) + "\">添加" + collection.item + "</a></div>\r\n</form>\r\n";
}

std::string Table(const Collection& collection, const std::vector<Entry>& rows) {
  std::string html = "<table id=\"LieBiao\" class=\"list\">\r\n<tr><th>编号</th>";
  for (const char* key : collection.columns) html += std::string("<th>") + FieldOf(collection, key)->label + "</th>";
  html += "<th>操作</th></tr>\r\n";
  for (const Entry& entry : rows) {
    const std::string id = std::to_string(entry.id);
    html += "<tr><td>" + id + "</td>";
    for (const char* key : collection.columns) html += "<td>" + Cell(collection, entry, key) + "</td>";
    html += "<td><a href=\"" + LinkTo(collection.script, {{"action", "edit"}, {"id", id}}) + "\">编辑</a> <a href=\"" +
            LinkTo(collection.script, {{"action", "delete"}, {"id", id}}) + "\">删除</a></td></tr>\r\n";
  }
  // The colspan adds the id column and the actions column, so three columns give a span of 5.
  if (rows.empty()) {
    html += "<tr><td colspan=\"" + std::to_string(collection.columns.size() + 2) + "\">没有找到任何记录</td></tr>\r\n";
  }
  return html + "</table>\r\n";
}

std::string Pager(const Collection& collection, const ListView& view, int page, int pages, std::size_t total) {
  std::string html = "<div class=\"pages\">共 " + std::to_string(total) + " 条记录　第 " + std::to_string(page) + "/" +
                     std::to_string(pages) + " 页　";
  // The link to the page already shown is written as plain text. On page 1, both 首页 and 上一页 are
  // therefore unlinked.
  auto link = [&](int to, const char* caption) {
    html += to == page ? std::string(caption)
                       : "<a href=\"" + LinkTo(collection.script, view.Query(to)) + "\">" + caption + "</a>";
    html += ' ';
  };
  link(1, "首页");
  // Previous and next are kept inside 1..pages. On the last page, next equals the current page and
  // is shown unlinked.
  link(std::max(1, page - 1), "上一页");
  link(std::min(pages, page + 1), "下一页");
  link(pages, "尾页");
  return html + "</div>\r\n";
}

std::string ListPage(SiteStore& store, const SiteRequest& request, const Collection& collection,
                     std::string_view notice) {
  const ListView view = ViewOf(request.params);
  // Half a character would match the first half of a longer one, so a
  // keyword is refused unless it is whole GBK, as a form's fields are.
  if (!IsValidGbk(view.keyword)) return ErrorPage({"搜索关键字含有不是GBK文字的字节，请重新输入！"});
  const std::vector<Entry> entries = Shown(store, request, collection, view);
  // Rounds up and never goes below 1. At twenty rows a page, 45 entries give 3 pages, and 0
  // entries still give 1.
  const int pages = std::max(1, static_cast<int>((entries.size() + kRowsPerPage - 1) / kRowsPerPage));
  // A missing, unreadable or out-of-range page is clamped. With 3 pages, page=9 shows page 3, and
  // no page shows page 1.
  const int page = std::clamp(NumberParam(request.params, "page"), 1, pages);
  // On page 3 of 45 entries the slice is entries 40 to 45. The min keeps last inside the vector on
  // the final, short page.
  const auto first = entries.begin() + std::min<std::ptrdiff_t>((page - 1) * kRowsPerPage, entries.size());
  const auto last = entries.begin() + std::min<std::ptrdiff_t>(page * kRowsPerPage, entries.size());
  return WorkingPage(request, notice,
                     SearchForm(request, collection, view) + Table(collection, {first, last}) +
                         Pager(collection, view, page, pages, entries.size()));
}

std::string EntryForm(const SiteRequest& request, const Collection& collection, const Entry& entry) {
  // An id of 0 marks a new entry. No hidden id is then posted, so Save reads 0 and adds.
  const bool adding = entry.id == 0;
  std::string html = "<form name=\"BianJi\" method=\"post\" action=\"" + EscapeHtml(collection.script) +
                     "\">\r\n<input type=\"hidden\" name=\"action\" value=\"save\">\r\n";
  // The hidden id sent back with the form is what makes Save update this entry rather than add
  // one.
  if (!adding) html += "<input type=\"hidden\" name=\"id\" value=\"" + std::to_string(entry.id) + "\">\r\n";
  html += "<table class=\"form\">\r\n<tr><th colspan=\"2\">" + std::string(adding ? "添加" : "修改") + collection.item +
          "</th></tr>\r\n";
  for (const Field& field : collection.fields) {
    // A new entry has no stamp yet, because Save takes it from NowStamp when adding. When editing,
    // the stamp is shown as text.
    if (field.kind == FieldKind::kStamp && adding) continue;
    html += std::string("<tr><td>") + field.label + "：</td><td>" + FieldInput(field, ValueOf(entry, field.key)) +
            "</td></tr>\r\n";
  }
  return WorkingPage(request, {},
                     html + "<tr><td>&nbsp;</td><td><input type=\"submit\" value=\"保存\"> <a href=\"" +
                         LinkTo(collection.script, {}) + "\">返回列表</a></td></tr>\r\n</table>\r\n</form>\r\n");
}

std::string ConfirmDelete(const SiteRequest& request, const Collection& collection, const Entry& entry) {
  const std::string id = std::to_string(entry.id);
  return WorkingPage(
      request, {},
      "<form name=\"ShanChu\" method=\"post\" action=\"" + EscapeHtml(collection.script) +
          "\">\r\n<input type=\"hidden\" name=\"action\" value=\"remove\">\r\n<input type=\"hidden\" name=\"id\" "
          "value=\"" +
          id + "\">\r\n<div class=\"notice\">确定要删除这条" + collection.item + "吗？删除后不能恢复。</div>\r\n" +
          "<div class=\"tools\">编号 " + id + "：" + EscapeHtml(ValueOf(entry, collection.columns[0])) +
          "</div>\r\n<div class=\"tools\"><input type=\"submit\" value=\"确定删除\"> <a href=\"" +
          LinkTo(collection.script, {}) + "\">取消</a></div>\r\n</form>\r\n");
}

std::string Missing(const Collection& collection) {
  return ErrorPage({std::string("该") + collection.item + "不存在或已被删除！"});
}

std::string Save(SiteStore& store, const SiteRequest& request, const Collection& collection) {
  Values values;
  std::vector<std::string> errors;
  // Every field is checked before anything is written, so one error page lists every problem.
  // Stamp fields are never posted, so they are left out of the values.
  for (const Field& field : collection.fields) {
    if (field.kind == FieldKind::kStamp) continue;
    values[field.key] = PostedValue(field, request.params);
    if (std::string error = CheckField(field, values[field.key]); !error.empty()) errors.push_back(error);
  }
  if (!errors.empty()) return ErrorPage(errors);
  // A missing or unreadable id is 0, which adds a new entry.
  const int id = NumberParam(request.params, "id");
  if (id == 0) {
    // After a save, the list is shown again with the saved notice, built from this same request's
    // parameters.
    if (!store.Add(request.account, collection, values, NowStamp())) return NotSavedPage(store);
    return ListPage(store, request, collection, kSavedNotice);
  }
  switch (store.Update(request.account, collection, id, values)) {
    case SiteStore::Change::kDone: return ListPage(store, request, collection, kSavedNotice);
    // kMissing means the entry vanished between the form and the save.
    case SiteStore::Change::kMissing: return Missing(collection);
    case SiteStore::Change::kFailed: break;
  }
  return NotSavedPage(store);
}

}  // namespace

std::string CollectionPage(SiteStore& store, const SiteRequest& request, const Collection& collection) {
  const std::string action = Param(request.params, "action");
  const bool post = request.method == "POST";
  // Saving and removing happen only on a POST. A GET with action=remove falls through to the list.
  if (post && action == "save") return Save(store, request, collection);
  const int id = NumberParam(request.params, "id");
  if (post && action == "remove") {
    switch (store.Remove(request.account, collection, id)) {
      case SiteStore::Change::kDone: return ListPage(store, request, collection, kDeletedNotice);
      case SiteStore::Change::kMissing: return Missing(collection);
      case SiteStore::Change::kFailed: break;
    }
    return NotSavedPage(store);
  }
  // An empty entry opens the form in its adding layout.
  if (action == "add") return EntryForm(request, collection, {});
  if (action == "edit" || action == "delete") {
    // Edit and delete both look the entry up first, so an entry that is gone shows the same
    // Missing page in both cases.
    const std::optional<Entry> entry = store.Find(request.account, collection, id);
    if (!entry) return Missing(collection);
    return action == "edit" ? EntryForm(request, collection, *entry) : ConfirmDelete(request, collection, *entry);
  }
  // Any other action, or none at all, shows the list with no notice.
  return ListPage(store, request, collection, {});
}

}  // namespace backoffice
