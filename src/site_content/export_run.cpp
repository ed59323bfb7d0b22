/*
 * Exports the given lists in two phases driven by DoStep. First, each Records list's pages are
 * walked one per step, collecting edit-page addresses so the total is known early. Then every
 * record page is opened and its first form read, one per step, and each list's CSV is written once
 * its records are in. A list's columns are the fields in the order first met. Finish writes
 * site.json only when a finished run has written every CSV.
 */
#include "site_content/export_run.h"

#include <algorithm>

#include "site_content/json_text.h"

namespace jlz::site_content {

namespace {

// A field's header cell: its caption and its name, so that a person reads
// the one and an import finds the other.
std::string HeaderCell(const FormField& field) {
  // A field labelled L with the name N gives "L(N)".
  return field.label + "(" + field.name + ")";
}

}  // namespace

ExportRun::ExportRun(Browsing& browsing, std::string folder, std::span<const ContentList> lists)
    : ContentRun(browsing), folder_(std::move(folder)), stamp_(WallStamp()) {
  for (const ContentList& list : lists) {
    ExportedList exported{.list = &list};
    // A settings list gets no next_page, so the walk phase skips it; its pages are known up front
    // and count toward the total at once.
    if (list.kind == ListKind::Records) exported.next_page = std::string(list.list_page);
    for (std::string_view page : list.settings_pages) exported.record_pages.emplace_back(page);
    counts_.total += static_cast<int>(exported.record_pages.size());
    lists_.push_back(std::move(exported));
  }
}

// First every list's pages, so that the count of records is known early;
// then each list's records, and its file as soon as they are read.
bool ExportRun::DoStep() {
  while (walking_ < lists_.size() && lists_[walking_].next_page.empty()) ++walking_;
  // The loop above has moved walking_ past every list whose pages are all walked.
  if (walking_ < lists_.size()) return WalkListPage(lists_[walking_]);
  while (reading_ < lists_.size()) {
    ExportedList& list = lists_[reading_];
    // When a list's records run out, its file is written in the same step that goes on to the next
    // list's first record. A failed write has already stopped the run through StopWith.
    if (list.next_record < list.record_pages.size()) return ReadRecord(list, list.record_pages[list.next_record++]);
    if (!WriteList(list)) return false;
    ++reading_;
  }
  return false;
}

bool ExportRun::WalkListPage(ExportedList& list) {
  current_ = std::string(list.list->command) + "：" + list.next_page;
  const PageState state = browsing_.Open(list.next_page);
  page::WebPage& page = browsing_.Page();
  // A page that loads without the records table also stops the run; Stop with Ready gives the
  // missing-form reason.
  if (state != PageState::Ready || page.FindTable(std::string(Words().list_table)) == 0) {
    return Stop(state, "读取列表 " + list.next_page);
  }
  // Cleared first, so a page without a next-page link ends this list's walk.
  list.next_page.clear();
  std::vector<std::string> found;
  for (int link = 1; link <= page.LinkCount(); ++link) {
    const std::string href = page.GetLinkHref(link);
    if (href.find(list.list->edit_link) != std::string::npos) found.push_back(href);
    // If several links carry that caption, the last one wins.
    if (page.GetLinkText(link) == Words().next_page) list.next_page = href;
  }
  list.record_pages.insert(list.record_pages.end(), found.begin(), found.end());
  counts_.total += static_cast<int>(found.size());
  // The list shows the newest first: the files hold the oldest first, in
  // the order an import adds them again.
  if (list.next_page.empty()) std::reverse(list.record_pages.begin(), list.record_pages.end());
  return true;
}

bool ExportRun::ReadRecord(ExportedList& list, const std::string& page_address) {
  current_ = std::string(list.list->command) + "：" + page_address;
  const PageState state = browsing_.Open(page_address);
  // Only the first form is read, and the columns gathered so far are passed along with it.
  if (state != PageState::Ready || browsing_.Page().FormCount() < 1) return Stop(state, "读取 " + page_address);
  const std::vector<FormField> fields = ReadFormFields(browsing_.Page(), 1, list.fields);
  if (list.list->kind == ListKind::Settings) {
    // Every settings page fills one shared record, made when the first page is read.
    if (list.records.empty()) list.records.emplace_back();
    Merge(list, fields, list.records.front());
  } else {
    FieldValues record;
    Merge(list, fields, record);
    list.records.push_back(std::move(record));
  }
  ++counts_.done;
  return true;
}

// Adds the fields a list has not met yet, and their values to `record`; a
// field met before (a setting on two pages) keeps its first value.
void ExportRun::Merge(ExportedList& list, const std::vector<FormField>& fields, FieldValues& record) {
  for (const FormField& field : fields) {
    const bool known =
        std::any_of(list.fields.begin(), list.fields.end(), [&](const FormField& f) { return f.name == field.name; });
    if (!known) list.fields.push_back({.name = field.name, .label = field.label, .kind = field.kind});
    // emplace leaves a key that is already present untouched, so a repeated field keeps its first
    // value.
    record.emplace(field.name, field.value);
  }
}

std::string ExportRun::CsvText(const ExportedList& list) {
  CsvRow header;
  for (const FormField& field : list.fields) header.push_back(HeaderCell(field));
  std::string text = CsvLine(header);
  for (const FieldValues& record : list.records) {
    CsvRow row;
    for (const FormField& field : list.fields) {
      const auto value = record.find(field.name);
      // A record read before a later page added a column gets an empty cell for it.
      row.push_back(value != record.end() ? value->second : std::string());
    }
    text += CsvLine(row);
  }
  return text;
}

bool ExportRun::WriteList(const ExportedList& list) {
  // folder_ already ends with a separator, added by the window, so "articles" gives
  // "<folder>articles.csv".
  const std::string path = folder_ + std::string(list.list->name) + ".csv";
  if (!WriteUtf8File(path, CsvText(list))) return StopWith("无法写入文件 " + path);
  ++written_;
  return true;
}

std::string ExportRun::JsonText() {
  JsonWriter json;
  json.BeginObject();
  json.Key("exported_at");
  json.Text(stamp_);
  json.Key("address");
  // Field names, labels and values are converted from GBK to UTF-8 here; the stamp and list names
  // go in unconverted.
  json.Text(Utf8(browsing_.Address("")));
  json.Key("counts");
  json.BeginObject();
  for (const ExportedList& list : lists_) {
    json.Key(list.list->name);
    // Each list's record count; a settings list counts 1 once any of its pages was read, and 0
    // otherwise.
    json.Number(static_cast<std::int64_t>(list.records.size()));
  }
  json.EndObject();
  json.Key("lists");
  json.BeginObject();
  for (const ExportedList& list : lists_) {
    json.Key(list.list->name);
    json.BeginObject();
    json.Key("fields");
    json.BeginArray();
    for (const FormField& field : list.fields) {
      json.BeginObject();
      json.Key("name");
      json.Text(Utf8(field.name));
      json.Key("label");
      json.Text(Utf8(field.label));
      json.EndObject();
    }
    json.EndArray();
    json.Key("records");
    json.BeginArray();
    for (const FieldValues& record : list.records) {
      json.BeginObject();
      for (const FormField& field : list.fields) {
        json.Key(Utf8(field.name));
        const auto value = record.find(field.name);
        json.Text(Utf8(value != record.end() ? value->second : std::string()));
      }
      json.EndObject();
    }
    json.EndArray();
    json.EndObject();
  }
  json.EndObject();
  json.EndObject();
  return json.str();
}

// The JSON file holds everything, so it is written only when every list was.
void ExportRun::Finish() {
  // A cancelled or stopped run, or one where a CSV failed, leaves no JSON. The JSON is written as
  // is, without the byte order mark the CSV files get.
  if (State() != RunState::Finished || written_ != lists_.size()) return;
  const std::string text = JsonText();
  const std::string path = folder_ + "site.json";
  if (!browsing_.host().WriteFile(path, platform::Bytes(text.begin(), text.end()))) {
    // This turns a finished run into a stopped one. ShowRunProgress runs after this last Step, so
    // the summary shows the reason.
    StopWith("无法写入文件 " + path);
  }
}

}  // namespace jlz::site_content
