/*
 * Builds the content window's design once and wires its events to one process-wide active run. An
 * export or import click checks the boxes; Begin then makes a Browsing on the hidden browser
 * control and a run from the given factory, and starts the step timer. Each timer tick calls Step,
 * refreshes the labels through ShowRunProgress and gives the buttons back once Step returns false.
 * Cancel only marks the run; closing the window destroys the run and then its browser.
 */
#include "site_content/content_window.h"

#include <memory>
#include <string>

#include "app/application.h"
#include "app/config.h"
#include "site_content/export_run.h"
#include "site_content/import_run.h"

namespace jlz::site_content {
namespace {

using platform::ControlKind;
using platform::Window;

// The time, in milliseconds, each page load gets before Browsing gives up on it.
constexpr int kPageTimeoutMs = 30000;
constexpr int kBarCells = 20;
constexpr char kBrowserName[] = "contentBrowser";

// The run in progress, and the browser it goes through; one at a time.
struct ActiveRun {
  // browsing is declared before run, so at program end the run, which holds a reference to it, is
  // destroyed first; OnDestroy resets them in the same order.
  std::unique_ptr<Browsing> browsing;
  std::unique_ptr<ContentRun> run;
};
ActiveRun& Active() {
  static ActiveRun active;
  return active;
}

// The browser's position in the design's control list, which is what BrowserControl holds; -1 when
// no control has that name.
int ControlIndex(const Window& w, const std::string& name) {
  const auto& controls = w.Design().controls;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

std::string Bar(const RunCounts& counts) {
  // Integer division rounds down: 7 of 30 handled gives 20 × 7 / 30 = 4 cells filled. A total of 0
  // leaves every cell empty instead of dividing by zero.
  const int filled = counts.total > 0 ? kBarCells * counts.Handled() / counts.total : 0;
  std::string bar;
  for (int i = 0; i < kBarCells; ++i) bar += i < filled ? "■" : "□";
  return bar + " " + std::to_string(counts.Handled()) + "/" + std::to_string(counts.total);
}

std::string TimeLeft(int seconds) {
  if (seconds < 0) return "剩余时间：估算中";
  // 125 seconds shows as 2 minutes and 5 seconds.
  return "剩余时间：约" + std::to_string(seconds / 60) + "分" + std::to_string(seconds % 60) + "秒";
}

std::string Summary(const ContentRun& run) {
  std::string text;
  switch (run.State()) {
    case RunState::Finished: text = "完成。"; break;
    case RunState::Cancelled: text = "已取消。"; break;
    case RunState::Stopped: text = "已停止：" + run.StopReason() + "。"; break;
    case RunState::Running: break;
  }
  // The report path is added after whichever end state, so a stopped or cancelled run still names
  // the rows it reported.
  if (!run.ReportPath().empty()) text += "跳过和拒绝的行见报告：" + run.ReportPath();
  return text;
}

void SetRunning(Window& w, bool running) {
  w["exportButton"].SetEnabled(!running);
  w["importButton"].SetEnabled(!running);
  w["cancelButton"].SetEnabled(running);
  // The timer drives the steps only while running; a period of 0, its value in the design, leaves
  // it idle.
  w["stepTimer"].SetPeriod(running ? 1 : 0);
}

// The factory gets the new Browsing and the window. If it returns null, nothing starts: the
// buttons and the summary stay as they were.
void Begin(Window& w, std::unique_ptr<ContentRun> (*make)(Browsing&, Window&)) {
  ActiveRun& active = Active();
  active.browsing = std::make_unique<Browsing>(w.host(), BrowserControl{w.Handle(), ControlIndex(w, kBrowserName)},
                                               app::BackOfficeBaseAddress(), kPageTimeoutMs);
  active.run = make(*active.browsing, w);
  if (!active.run) return;
  w["summaryLabel"].SetText("");
  SetRunning(w, true);
}

// Adds a trailing separator so that file names can be appended: with '\' as the separator,
// "D:\out" becomes "D:\out\". An empty path stays empty.
std::string Folder(Window& w, const std::string& path) {
  const char separator = w.host().PathSeparator();
  return path.empty() || path.back() == separator ? path : path + separator;
}

void OnExportClick(Window& w) {
  const std::string folder = w["pathBox"].Text();
  // Only an existing path is accepted. The factory reads the box again when Begin calls it, right
  // after this check.
  if (folder.empty() || !w.host().PathExists(folder)) return app::Shell().ShowMessage("请输入一个已有的文件夹！");
  Begin(w, [](Browsing& browsing, Window& window) -> std::unique_ptr<ContentRun> {
    return std::make_unique<ExportRun>(browsing, Folder(window, window["pathBox"].Text()));
  });
}

void OnImportClick(Window& w) {
  const std::string file = w["pathBox"].Text();
  if (file.empty() || !w.host().PathExists(file)) return app::Shell().ShowMessage("请输入要导入的CSV文件！");
  if (FindContentList(w["listBox"].Text()) == nullptr) {
    return app::Shell().ShowMessage("请输入导入到哪个列表：articles、messages、links、members 或 settings");
  }
  Begin(w, [](Browsing& browsing, Window& window) -> std::unique_ptr<ContentRun> {
    const std::string csv = window["pathBox"].Text();
    // The report goes next to the CSV: "a/b.csv" gives "a/b-report.csv". A name without a dot
    // makes rfind return npos, so substr keeps the whole name.
    const std::string report = csv.substr(0, csv.rfind('.')) + "-report.csv";
    // OnImportClick has just checked this same box text, so the lookup finds a list.
    return std::make_unique<ImportRun>(browsing, *FindContentList(window["listBox"].Text()), csv, report);
  });
}

void OnStepTick(Window& w) {
  ContentRun* run = Active().run.get();
  // A tick with no run only turns the timer off and gives the buttons back.
  if (run == nullptr) return SetRunning(w, false);
  const bool going = run->Step();
  // Progress is shown after the step, so the tick that ends the run also shows the summary.
  ShowRunProgress(w, *run);
  if (!going) SetRunning(w, false);
}

void OnCancelClick(Window& w) {
  if (Active().run) Active().run->Cancel();
  // Disabled at once. The other buttons come back only when a later tick sees Step return false
  // after the record in flight.
  w["cancelButton"].SetEnabled(false);
}

// A run left when the window goes ends with it; what it finished stays done.
void OnDestroy(Window&) {
  // The run goes first, while the Browsing it refers to still exists.
  Active().run.reset();
  Active().browsing.reset();
}

platform::WindowDesign BuildDesign() {
  platform::WindowDesign d{
      .name = "ContentWindow",
      .title = "导出和导入站点内容",
      .placement = platform::Placement::Centred,
      .width = 460,
      .height = 324,
      .escape_closes = true,
      .on_destroy = OnDestroy,
  };
  // clang-format off
  d.controls = {
      {.name = "pathLabel",    .kind = ControlKind::Label,  .caption = "文件夹或文件：", .place = {8, 10, 90, 24}},
      {.name = "pathBox",      .kind = ControlKind::Edit,   .place = {100, 10, 344, 24}, .tab_stop = true},
      {.name = "listLabel",    .kind = ControlKind::Label,  .caption = "导入到列表：", .place = {8, 42, 90, 24}},
      {.name = "listBox",      .kind = ControlKind::Edit,   .caption = "articles", .place = {100, 42, 100, 24},
       .tab_stop = true},
      {.name = "listNote",     .kind = ControlKind::Label,  .caption = "（导出时不用填）", .place = {206, 42, 238, 24}},
      {.name = "listHint",     .kind = ControlKind::Label,
       .caption = "文章 articles、留言 messages、链接 links、会员 members、设置 settings", .place = {8, 68, 436, 24}},
      {.name = "exportButton", .kind = ControlKind::Button, .caption = "导出站点内容", .place = {8, 100, 140, 30},
       .tab_stop = true, .on_event = OnExportClick},
      {.name = "importButton", .kind = ControlKind::Button, .caption = "导入", .place = {156, 100, 140, 30},
       .tab_stop = true, .on_event = OnImportClick},
      {.name = "cancelButton", .kind = ControlKind::Button, .caption = "取消", .place = {304, 100, 140, 30},
       .enabled = false, .tab_stop = true, .on_event = OnCancelClick},
      {.name = "barLabel",     .kind = ControlKind::Label,  .place = {8, 140, 436, 24}},
      {.name = "currentLabel", .kind = ControlKind::Label,  .place = {8, 166, 436, 24}},
      {.name = "countsLabel",  .kind = ControlKind::Label,  .place = {8, 192, 436, 24}},
      {.name = "timeLabel",    .kind = ControlKind::Label,  .place = {8, 218, 436, 24}},
      {.name = "summaryLabel", .kind = ControlKind::Label,  .place = {8, 244, 436, 48}},
      // Outside the window, to its right: a live browser the user never sees.
      {.name = kBrowserName,   .kind = ControlKind::Browser, .caption = app::BackOfficeBaseAddress() + "/User_User/Admin_Index_Main.asp",
       .place = {480, 0, 400, 300}},
      {.name = "stepTimer",    .kind = ControlKind::Timer,  .period = 0, .on_event = OnStepTick},
  };
  // clang-format on
  return d;
}

}  // namespace

void ShowRunProgress(Window& w, const ContentRun& run) {
  const RunCounts& counts = run.Counts();
  w["barLabel"].SetText(Bar(counts));
  w["currentLabel"].SetText("当前：" + run.Current());
  w["countsLabel"].SetText("完成 " + std::to_string(counts.done) + "　跳过 " + std::to_string(counts.skipped) +
                           "　拒绝 " + std::to_string(counts.refused));
  // Once the run has ended, the time left shows as zero, not an estimate.
  w["timeLabel"].SetText(TimeLeft(run.State() == RunState::Running ? run.SecondsLeft() : 0));
  w["summaryLabel"].SetText(run.State() == RunState::Running ? std::string() : Summary(run));
}

const platform::WindowDesign& ContentWindow() {
  // Built on the first call and kept for the program's life.
  static const platform::WindowDesign design = BuildDesign();
  return design;
}

}  // namespace jlz::site_content
