#pragma once
// Export: every list the back office keeps and the settings pages, read in
// a hidden browser: each list's pages followed to the last, each record's
// edit page opened and every field of its form read. One CSV per list and
// one JSON file holding everything are written into a folder; each file
// is written whole or not at all.

#include <span>
#include <string>
#include <vector>

#include "site_content/content_lists.h"
#include "site_content/content_run.h"
#include "site_content/form_fields.h"

namespace jlz::site_content {

// One list as exported: its fields in form order and its records, oldest first.
struct ExportedList {
  const ContentList* list = nullptr;
  std::vector<FormField> fields;  // names and captions; no values
  std::vector<FieldValues> records;
  std::vector<std::string> record_pages;  // the edit pages (or settings pages), oldest first once walked
  std::size_t next_record = 0;            // the first of them still to read
  std::string next_page;                  // the list page still to read; empty once walked
};

class ExportRun final : public ContentRun {
 public:
  // Writes into `folder` (which ends in the host's separator).
  ExportRun(Browsing& browsing, std::string folder, std::span<const ContentList> lists = ContentLists());

  const std::vector<ExportedList>& Lists() const { return lists_; }

  // The files' text, as written (GBK; the files hold it as UTF-8).
  static std::string CsvText(const ExportedList& list);
  std::string JsonText();

 private:
  bool DoStep() override;
  void Finish() override;
  bool WalkListPage(ExportedList& list);
  bool ReadRecord(ExportedList& list, const std::string& page);
  void Merge(ExportedList& list, const std::vector<FormField>& fields, FieldValues& record);
  bool WriteList(const ExportedList& list);

  std::string folder_;
  std::vector<ExportedList> lists_;
  std::size_t walking_ = 0;  // the list whose pages are being walked
  std::size_t reading_ = 0;  // the list whose records are being read
  std::size_t written_ = 0;  // lists whose files are written
  std::string stamp_;
};

}  // namespace jlz::site_content
