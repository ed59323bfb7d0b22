/*
 * Adds a CSV file's rows to a list one step at a time, or writes its first row into each settings
 * page. DoStep runs Start once; this reads the file, reads the form, maps the header to field
 * names and sets the total. For ordinary lists it then walks every list page, gathering the keys
 * of records already present. After that, each step handles one data row (AddRow) or one settings
 * page (SaveSettingsPage). DoStep returns false once nothing is left or a step has stopped the
 * run; Finish writes the report of skipped and refused rows.
 */
#include "site_content/import_run.h"

#include <algorithm>
#include <cstdlib>

#include "browser/access.h"
#include "browser/text_rules.h"

namespace jlz::site_content {

namespace {

// Report cells are cut at this many bytes of GBK, with "…" added after the cut.
constexpr std::size_t kReportCellBytes = 200;
// Put after each key part so that parts stay apart within the joined key; list cells and CSV rows
// are joined the same way.
constexpr char kKeySeparator = '\x1F';

// Runs of spaces and line breaks as one space, none at the ends: a list's
// cell shows a value so.
std::string Squeezed(std::string_view text) {
  // "  a \r\n b  " becomes "a b": a space is emitted only before a later visible character, and
  // spaces at the start are dropped because `out` is still empty.
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// The field name a header cell stands for: the name in its last brackets
// ("标题(BiaoTi)"), a field's name, or a field's caption; "" for none.
std::string ColumnName(const std::string& header, const std::vector<FormField>& fields, bool any_bracketed) {
  // "Title(BiaoTi)" yields "BiaoTi" from the last "(" to the final ")"; a header without a closing
  // bracket is taken whole.
  std::string name = header;
  if (header.ends_with(")")) {
    const std::size_t open = header.rfind('(');
    if (open != std::string::npos) name = header.substr(open + 1, header.size() - open - 2);
  }
  for (const FormField& field : fields) {
    if (field.name == name || field.name == header || field.label == header) return field.name;
  }
  // A bracketed name that no field of this form has is kept only when `any_bracketed` is set (the
  // settings, where MapHeader sees only the first page's fields and SaveSettingsPage later matches
  // each page's own fields); otherwise the column is dropped.
  return any_bracketed && name != header ? name : std::string();
}

// `text` cut to at most `bytes` bytes without half a GBK character.
std::string CutGbk(const std::string& text, std::size_t bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t width = text::GbkCharacterWidth(text, end);
    // Stops before the character that would cross the limit, so a two-byte character is never
    // split; text that fits is returned unchanged, with no mark.
    if (end + width > bytes) return text.substr(0, end) + "…";
    end += width;
  }
  return text;
}

}  // namespace

// `list` is kept by reference, so the ContentList must outlive the run.
ImportRun::ImportRun(Browsing& browsing, const ContentList& list, std::string csv_path, std::string report_path)
    : ContentRun(browsing), list_(list), csv_path_(std::move(csv_path)), report_path_(std::move(report_path)) {}

bool ImportRun::DoStep() {
  if (!started_) {
    started_ = true;
    return Start();
  }
  // List pages are walked before any row is added, so every existing key is known before the first
  // submit.
  if (!next_page_.empty()) return WalkListPage();
  if (list_.kind == ListKind::Settings) {
    return next_settings_page_ < list_.settings_pages.size() && SaveSettingsPage();
  }
  return next_row_ < table_.rows.size() && AddRow();
}

bool ImportRun::ReadFile() {
  // Reads at most kLargestImportBytes; a missing, unreadable or larger file gives an empty result
  // and stops the run.
  const auto bytes = browsing_.host().ReadFile(csv_path_, kLargestImportBytes);
  if (!bytes) return StopWith("无法读取文件 " + csv_path_ + "（不存在、不能读或大于64MB）");
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // The encoding is judged once for the whole file and governs every cell and the header.
  encoding_ = DetectEncoding(text);
  table_ = ParseCsv(text);
  // A header alone, or an empty file, leaves nothing to import.
  if (table_.rows.size() < 2) return StopWith("文件里没有可以导入的行");
  return true;
}

bool ImportRun::Start() {
  if (!ReadFile()) return false;
  const bool settings = list_.kind == ListKind::Settings;
  // For the settings, the header is mapped against the first settings page's form; later pages may
  // hold other fields.
  const std::string_view form_page = settings ? list_.settings_pages.front() : list_.add_page;
  current_ = std::string(list_.command);
  const PageState state = browsing_.Open(form_page);
  if (state != PageState::Ready || browsing_.Page().FormCount() < 1) return Stop(state, "打开添加表单");
  add_form_ = ReadFormFields(browsing_.Page(), 1);
  if (!MapHeader(add_form_)) return false;
  // The total counts data rows, header excluded; blank lines are taken off it later by AddRow.
  counts_.total = settings ? static_cast<int>(list_.settings_pages.size()) : static_cast<int>(table_.rows.size()) - 1;
  if (!settings) next_page_ = std::string(list_.list_page);
  return true;
}

bool ImportRun::MapHeader(const std::vector<FormField>& fields) {
  const CsvRow& header = table_.rows.front();
  const bool settings = list_.kind == ListKind::Settings;
  for (const std::string& cell : header) {
    std::string name = cell;
    // Captions read from the page are compared in GBK, so a UTF-8 header is converted first; a
    // cell that cannot be converted becomes "" and matches no field.
    if (encoding_ == TextEncoding::Utf8) name = browsing_.host().Utf8ToGbk(cell).value_or(std::string());
    columns_.push_back(ColumnName(name, fields, settings));
  }
  if (std::all_of(columns_.begin(), columns_.end(), [](const std::string& c) { return c.empty(); })) {
    return StopWith("表头里没有一个是这个表单的字段（第1行）");
  }
  for (std::string_view key : list_.key_fields) {
    // Without every key field among the columns, rows could not be matched against the list's
    // records, so the run stops before anything is sent.
    if (std::find(columns_.begin(), columns_.end(), key) == columns_.end()) {
      return StopWith("表头里没有关键字段 " + std::string(key) + "，无法判断哪些行已经在列表里");
    }
  }
  return true;
}

// One page of the list, for the keys of the records already there.
bool ImportRun::WalkListPage() {
  current_ = std::string(list_.command) + "：" + next_page_;
  const PageState state = browsing_.Open(next_page_);
  page::WebPage& page = browsing_.Page();
  // The list's table is found by its caption in Words(); a page that is not Ready or lacks the
  // table stops the run with the page named.
  const int table = page.FindTable(std::string(Words().list_table));
  if (state != PageState::Ready || table == 0) return Stop(state, "读取列表 " + next_page_);
  next_page_.clear();
  for (int link = 1; link <= page.LinkCount(); ++link) {
    // The last link whose text is the next-page word wins; none leaves next_page_ empty, which
    // ends the walk after this page.
    if (page.GetLinkText(link) == Words().next_page) next_page_ = page.GetLinkHref(link);
  }
  std::vector<int> shape;
  // The row shape is a comma-separated count of cells per row, the heading row first.
  for (const std::string& part : SplitChoices(page.GetTableRowShape(table))) shape.push_back(std::atoi(part.c_str()));
  if (shape.empty()) return true;
  std::vector<int> key_cells;  // the heading's cell (from 0) of each key field
  for (std::string_view key : list_.key_fields) {
    const auto field =
        std::find_if(add_form_.begin(), add_form_.end(), [&](const FormField& f) { return f.name == key; });
    int found = -1;
    for (int cell = 0; cell < shape[0] && field != add_form_.end(); ++cell) {
      // The key's column is the heading cell whose squeezed text equals the field's caption from
      // the add form; with repeated headings the last one wins. Cells are numbered from 1 across
      // the whole table.
      if (Squeezed(page.GetTableCellOuterText(table, cell + 1)) == field->label) found = cell;
    }
    if (found < 0) return StopWith("列表里找不到关键字段“" + std::string(key) + "”这一栏");
    key_cells.push_back(found);
  }
  int first = shape[0];
  // `first` is the running 0-based index of the row's first cell: with shape "3,3,1,3" the rows
  // start at cells 3, 6 and 7, and the one-cell row is passed over.
  for (std::size_t row = 1; row < shape.size(); first += shape[row], ++row) {
    if (shape[row] != shape[0]) continue;  // "no records", spanning the table
    std::string key;
    // Cell text is squeezed the same way as in KeyOf, so a CSV value and the list's cell compare
    // equal apart from runs of whitespace.
    for (int cell : key_cells) key += Squeezed(page.GetTableCellOuterText(table, first + cell + 1)) + kKeySeparator;
    keys_.insert(key);
  }
  return true;
}

std::string ImportRun::KeyOf(const FieldValues& values) const {
  std::string key;
  for (std::string_view name : list_.key_fields) {
    const auto value = values.find(std::string(name));
    // A key field with no value counts as "": with values "x  y" and none, the key is "x y",
    // separator, then a second separator alone.
    key += Squeezed(value != values.end() ? value->second : std::string()) + kKeySeparator;
  }
  return key;
}

// Expects a row with one cell per column; callers compare the sizes first.
bool ImportRun::RowValues(const CsvRow& row, FieldValues& values, std::string& refusal) {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].empty()) continue;
    // Every cell goes through UnguardFormula before any conversion or check.
    const std::string cell = UnguardFormula(row[i]);
    if (encoding_ == TextEncoding::Gbk) {
      values[columns_[i]] = cell;
      continue;
    }
    const auto gbk = browsing_.host().Utf8ToGbk(cell);
    if (!gbk) {
      const auto field =
          std::find_if(add_form_.begin(), add_form_.end(), [&](const FormField& f) { return f.name == columns_[i]; });
      // The refusal names the field's caption when the add form has it, else the column's field
      // name.
      refusal = "“" + (field != add_form_.end() ? field->label : columns_[i]) + "”里有GBK不能表示的字符";
      return false;
    }
    values[columns_[i]] = *gbk;
  }
  // Only fields of add_form_ are checked; a settings column naming a field absent from the current
  // page passes here and is dropped later by SaveSettingsPage.
  for (const FormField& field : add_form_) {
    const auto value = values.find(field.name);
    if (value == values.end()) continue;
    refusal = CheckValue(field, value->second);
    if (!refusal.empty()) return false;
  }
  return true;
}

CsvRow ImportRun::ReportCells(const CsvRow& row) {
  CsvRow cells;
  for (const std::string& cell : row) {
    std::string gbk = cell;
    if (encoding_ == TextEncoding::Utf8) {
      gbk = browsing_.host().Utf8ToGbk(cell).value_or(std::string());
      // A nonempty cell that cannot become GBK is shown in the report as a note rather than left
      // blank.
      if (gbk.empty() && !cell.empty()) gbk = "（有GBK不能表示的字符）";
    }
    cells.push_back(CutGbk(gbk, kReportCellBytes));
  }
  return cells;
}

bool ImportRun::AddRow() {
  const std::size_t index = next_row_++;
  const CsvRow& row = table_.rows[index];
  const std::size_t line = table_.lines[index];
  current_ = "第" + std::to_string(line) + "行";
  // A blank line parses as a single empty cell; it is taken off the total and reported nowhere.
  if (row.size() == 1 && row[0].empty()) {  // a blank line
    --counts_.total;
    return true;
  }
  FieldValues values;
  std::string refusal;
  if (row.size() != columns_.size()) {
    refusal = "这一行有" + std::to_string(row.size()) + "格，表头有" + std::to_string(columns_.size()) + "格";
  } else {
    RowValues(row, values, refusal);
  }
  if (!refusal.empty()) {
    NoteRow(line, "拒绝", refusal, ReportCells(row));
    ++counts_.refused;
    return true;
  }
  const std::string key = KeyOf(values);
  // Keys added during this run are in the set too, so a later row repeating an earlier one is
  // skipped as well.
  if (keys_.contains(key)) {
    NoteRow(line, "跳过", "列表里已经有这一条", ReportCells(row));
    ++counts_.skipped;
    return true;
  }
  // The add page is opened anew for every row, giving each submit a fresh form.
  const PageState state = browsing_.Open(list_.add_page);
  if (state != PageState::Ready || browsing_.Page().FormCount() < 1) return Stop(state, current_);
  const int done_before = counts_.done;
  if (!SubmitAndJudge(values, line, row)) return false;
  // SubmitAndJudge also returns true when the server refuses the row, so the key is recorded only
  // when `done` grew.
  if (counts_.done > done_before) keys_.insert(key);
  return true;
}

bool ImportRun::SaveSettingsPage() {
  const std::string_view page_path = list_.settings_pages[next_settings_page_++];
  current_ = std::string(page_path);
  const PageState state = browsing_.Open(page_path);
  if (state != PageState::Ready || browsing_.Page().FormCount() < 1) return Stop(state, current_);
  const std::vector<FormField> fields = ReadFormFields(browsing_.Page(), 1);
  // Copied before the checks so that RowValues checks, and SubmitAndJudge reuses captions from,
  // this page's fields rather than the first page's.
  add_form_ = fields;  // the checks follow this page's fields
  FieldValues values;
  std::string refusal;
  // Every settings page takes the file's first data row; later rows are ignored.
  const CsvRow& row = table_.rows[1];
  if (row.size() != columns_.size()) {
    refusal = "这一行有" + std::to_string(row.size()) + "格，表头有" + std::to_string(columns_.size()) + "格";
  } else {
    RowValues(row, values, refusal);
  }
  if (!refusal.empty()) {
    NoteRow(table_.lines[1], "拒绝", refusal, ReportCells(row));
    ++counts_.refused;
    return true;
  }
  // Values for fields this page lacks are dropped; a page left with none counts as skipped and
  // nothing is sent.
  std::erase_if(values, [&](const auto& value) {
    return std::none_of(fields.begin(), fields.end(), [&](const FormField& f) { return f.name == value.first; });
  });
  if (values.empty()) {
    ++counts_.skipped;
    return true;
  }
  return SubmitAndJudge(values, table_.lines[1], row);
}

bool ImportRun::SubmitAndJudge(const FieldValues& values, std::size_t line, const CsvRow& cells) {
  page::WebPage& page = browsing_.Page();
  // The form is read again from the attached page to get its live elements, and `add_form_`
  // supplies the captions so they need not be looked up on the page.
  FillFormFields(ReadFormFields(page, 1, add_form_), values);
  const PageState state = browsing_.Submit(1);
  if (state != PageState::Ready) return Stop(state, current_);
  // A server refusal is reported with the texts of its reason elements joined by "；" and the run
  // goes on; any other answer that lacks the saved notice stops the whole run.
  if (page.GetTitle() == Words().error_title) {
    page::ElementList reasons;
    page.CollectElementsByTagName(std::string(Words().reason_tag), reasons);
    std::string reason;
    for (const browser::DispatchRef& item : reasons) {
      reason += (reason.empty() ? "" : "；") + page.GetInnerText(item);
    }
    NoteRow(line, "拒绝", "服务器拒绝：" + reason, ReportCells(cells));
    ++counts_.refused;
    return true;
  }
  if (page.GetBodyOuterText().find(Words().saved_notice) == std::string::npos) {
    return StopWith("服务器的回答不是预期的页面（" + current_ + "：" + page.GetTitle() + "）");
  }
  ++counts_.done;
  return true;
}

// The report is written however the run ended, to the path given at construction.
void ImportRun::Finish() {
  WriteReport(report_path_);
}

}  // namespace jlz::site_content
