#pragma once
// Import: the rows of a CSV added to a list through the list's own add
// form, one row a step. The header names the form's fields by caption, by
// name, or as the export writes them ("标题(BiaoTi)"). A row whose key is
// already in the list is skipped, so a file run twice adds nothing twice
// and a run stopped half-way continues where it stopped; a value the form
// cannot take (no GBK form, too long, no such choice) refuses its row
// before anything is sent. For the settings, the first row is written
// into each settings page in turn.

#include <set>
#include <string>
#include <vector>

#include "site_content/content_lists.h"
#include "site_content/content_run.h"
#include "site_content/form_fields.h"

namespace jlz::site_content {

// Files above this size are not read.
inline constexpr std::size_t kLargestImportBytes = 64u << 20;

class ImportRun final : public ContentRun {
 public:
  // Reads `csv_path` into `list`; the report of skipped and refused rows goes to `report_path`.
  ImportRun(Browsing& browsing, const ContentList& list, std::string csv_path, std::string report_path);

 private:
  bool DoStep() override;
  void Finish() override;
  bool Start();
  bool ReadFile();
  bool MapHeader(const std::vector<FormField>& fields);
  bool WalkListPage();
  bool AddRow();
  bool SaveSettingsPage();
  // The row's values by field name, in GBK; "" and a reason when one cannot be had.
  bool RowValues(const CsvRow& row, FieldValues& values, std::string& refusal);
  std::string KeyOf(const FieldValues& values) const;
  // Fills form 1 of the attached page, submits it and judges the answer.
  bool SubmitAndJudge(const FieldValues& values, std::size_t line, const CsvRow& cells);
  CsvRow ReportCells(const CsvRow& row);

  const ContentList& list_;
  std::string csv_path_;
  std::string report_path_;
  bool started_ = false;
  TextEncoding encoding_ = TextEncoding::Utf8;
  CsvTable table_;
  std::vector<std::string> columns_;      // the field name of each column; "" for one no field takes
  std::vector<FormField> add_form_;       // the add form's fields as first read: the checks' rules
  std::vector<std::size_t> key_columns_;  // the list table's column of each key field
  std::set<std::string> keys_;            // the keys already in the list
  std::string next_page_;                 // the list page still to read for keys
  std::size_t next_row_ = 1;              // the first data row still to do
  std::size_t next_settings_page_ = 0;
};

}  // namespace jlz::site_content
