/*
 * Drives a run one unit at a time: Step asks the subclass's DoStep for work, and calls Finish on
 * the one call where the state leaves Running; every later call returns false at once. The shared
 * helpers turn a page state into a stop reason for the user, gather report rows and write UTF-8
 * files through the host, converting from GBK.
 */
#include "site_content/content_run.h"

#include <cmath>
#include <ctime>

namespace jlz::site_content {

// Whole seconds: the finer clocks are not in every standard library the
// program is built with, and a time left needs no more.
double WallSeconds() {
  return static_cast<double>(std::time(nullptr));
}

std::string WallStamp() {
  const std::time_t now = std::time(nullptr);
  const std::tm* utc = std::gmtime(&now);
  char text[40] = {};
  // If gmtime fails, the zero-filled buffer gives an empty stamp.
  if (utc != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", utc);
  return text;
}

ContentRun::ContentRun(Browsing& browsing) : browsing_(browsing), started_(WallSeconds()) {}

// A cancel asked between ticks wins before any more work. DoStep returning false ends the run as
// Finished only if it had not already stopped it, so a stop reason is kept.
bool ContentRun::Step() {
  if (state_ != RunState::Running) return false;
  if (cancel_asked_) {
    state_ = RunState::Cancelled;
  } else if (!DoStep() && state_ == RunState::Running) {
    state_ = RunState::Finished;
  }
  if (state_ == RunState::Running) return true;
  Finish();
  return false;
}

int ContentRun::SecondsLeft() const {
  const int handled = counts_.Handled();
  // Nothing handled yet gives -1, and total at or below handled gives 0. Example: 10 handled in 50
  // seconds with 40 known makes 5 seconds each, times 30 left, 150.
  if (handled == 0 || counts_.total <= handled) return handled == 0 ? -1 : 0;
  const double per_record = (WallSeconds() - started_) / handled;
  return static_cast<int>(std::lround(per_record * (counts_.total - handled)));
}

bool ContentRun::StopWith(const std::string& reason) {
  state_ = RunState::Stopped;
  stop_reason_ = reason;
  return false;
}

// Ready reaching this point means the page loaded but lacked the form or list, so the fall-through
// gives that reason.
bool ContentRun::Stop(PageState state, const std::string& doing) {
  switch (state) {
    case PageState::Lapsed: return StopWith("登陆已超时，请重新登陆后再运行一次（" + doing + "）");
    case PageState::Unreachable:
    case PageState::TimedOut: return StopWith("服务器没有应答，请稍后再运行一次（" + doing + "）");
    case PageState::Ready: break;
  }
  return StopWith("页面上没有预期的表单或列表（" + doing + "）");
}

// The report row puts the CSV line number, the outcome and the reason first, then the row's own
// cells.
void ContentRun::NoteRow(std::size_t line, const char* outcome, const std::string& reason, const CsvRow& cells) {
  CsvRow row{std::to_string(line), outcome, reason};
  row.insert(row.end(), cells.begin(), cells.end());
  report_.push_back(std::move(row));
}

void ContentRun::WriteReport(const std::string& path) {
  // No file is made when nothing was skipped or refused, and ReportPath is set only when the write
  // succeeds.
  if (report_.empty()) return;
  std::string text = CsvLine({"行号", "结果", "原因", "这一行的内容"});
  for (const CsvRow& row : report_) text += CsvLine(row);
  if (WriteUtf8File(path, text)) report_written_ = path;
}

std::string ContentRun::Utf8(const std::string& gbk) {
  if (auto utf8 = browsing_.host().GbkToUtf8(gbk)) return *utf8;
  std::string out;
  for (char c : gbk) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
  return out;
}

bool ContentRun::WriteUtf8File(const std::string& path, const std::string& gbk_text) {
  // The byte order mark goes before the converted text, so callers pass GBK text without it.
  const std::string text = std::string(kUtf8Mark) + Utf8(gbk_text);
  return browsing_.host().WriteFile(path, platform::Bytes(text.begin(), text.end()));
}

}  // namespace jlz::site_content
