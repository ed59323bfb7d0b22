#pragma once
// A run that exports or imports a site's content one record at a time. Its
// owner calls Step() from a timer, so the program stays usable between
// records; Cancel() lets the record in flight finish and stops before the
// next. A page that says the session is over, a server that stops
// answering or a page without the expected form stops the run with a word
// for the user; what was done until then stays done.

#include <string>
#include <vector>

#include "site_content/browsing.h"
#include "site_content/csv.h"

namespace jlz::site_content {

enum class RunState { Running, Finished, Cancelled, Stopped };

struct RunCounts {
  int done = 0;
  int skipped = 0;
  int refused = 0;
  int total = 0;  // the records known so far
  int Handled() const { return done + skipped + refused; }
};

class ContentRun {
 public:
  explicit ContentRun(Browsing& browsing);
  virtual ~ContentRun() = default;
  ContentRun(const ContentRun&) = delete;
  ContentRun& operator=(const ContentRun&) = delete;

  // Does the next record, or ends the run; false once it has ended.
  bool Step();
  void Cancel() { cancel_asked_ = true; }

  RunState State() const { return state_; }
  const RunCounts& Counts() const { return counts_; }
  const std::string& Current() const { return current_; }
  // Why the run stopped, for the user.
  const std::string& StopReason() const { return stop_reason_; }
  // The file listing every skipped or refused row with its reason; empty when none was written.
  const std::string& ReportPath() const { return report_written_; }
  // Seconds until the end at the pace so far; -1 while unknown.
  int SecondsLeft() const;

 protected:
  // One unit of work; false when there is none left.
  virtual bool DoStep() = 0;
  // What a run does when it ends, whatever the reason (writes its files).
  virtual void Finish() {}

  // Ends the run with a word for the user; what the page said decides it.
  bool Stop(PageState state, const std::string& doing);
  bool StopWith(const std::string& reason);
  void NoteRow(std::size_t line, const char* outcome, const std::string& reason, const CsvRow& cells);
  // Writes the report of skipped and refused rows to `path`, UTF-8 with a byte order mark.
  void WriteReport(const std::string& path);
  // GBK text as UTF-8; a character without a form becomes "?".
  std::string Utf8(const std::string& gbk);
  bool WriteUtf8File(const std::string& path, const std::string& gbk_text);

  Browsing& browsing_;
  RunCounts counts_;
  std::string current_;

 private:
  RunState state_ = RunState::Running;
  bool cancel_asked_ = false;
  std::string stop_reason_;
  std::vector<CsvRow> report_;
  std::string report_written_;
  double started_ = 0;
};

// The wall clock in seconds, for the time left and the export's stamp.
double WallSeconds();
// "2026-12-14 04:30:00 UTC"
std::string WallStamp();

}  // namespace jlz::site_content
