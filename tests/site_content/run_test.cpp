// Export and import through the real engine (WebKitGTK under Xvfb) against
// in-process back offices on free loopback ports: a seeded site exported
// and compared with the simulator's own data; the export imported into an
// empty site and exported again, giving the same files; an import run
// twice, cut off by a server that stops, or by a session that lapses; and
// rows that are hostile in every way a spreadsheet allows.

#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "backoffice.h"
#include "site_content/content_window.h"
#include "site_content/export_run.h"
#include "site_content/import_run.h"
#include "site_schema.h"
#include "site_seed.h"
#include "site_store.h"
#include "support/designs.h"
#include "webkit_test_support.h"

namespace jlz::site_content {
namespace {

using webkit::testing::Gbk;
using webkit::testing::Utf8;
namespace fs = std::filesystem;

constexpr char kSuccessTitle[] = "霁蓝舟建站--建站后台管理 【请用1024x768浏览，以获得最佳效果】";
// Several pages of every list, yet quick: 3, 2, 2 and 2 pages.
constexpr backoffice::DemoSize kSmallSite{.articles = 41, .messages = 25, .links = 22, .members = 21};
constexpr backoffice::DemoSize kEmptySite{.articles = 0, .messages = 0, .links = 0, .members = 0};
constexpr int kPageTimeoutMs = 15000;
constexpr int kMostSteps = 20000;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The rows of an exported CSV, its cells in GBK as the server keeps them.
std::vector<CsvRow> GbkRows(const fs::path& path) {
  std::string text = ReadFile(path);
  EXPECT_TRUE(text.starts_with(kUtf8Mark)) << path;
  std::vector<CsvRow> rows;
  for (const CsvRow& row : ParseCsv(std::string_view(text).substr(kUtf8Mark.size())).rows) {
    CsvRow cells;
    for (const std::string& cell : row) cells.push_back(Gbk(UnguardFormula(cell)));
    rows.push_back(std::move(cells));
  }
  return rows;
}

class SiteContentTest : public webkit::testing::BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    char pattern[] = "/tmp/jlz-site-content-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    for (auto& server : servers_) server->Stop();
    BrowserTest::TearDown();
    fs::remove_all(folder_);
  }

  // A back office whose clock the test moves; its demo site of `size`.
  backoffice::BackOffice& StartServer(backoffice::DemoSize size, const std::string& data_file = {}, int port = 0) {
    backoffice::Options options;
    options.port = port;
    options.captcha = "1234";
    options.demo_size = size;
    options.data_file = data_file;
    servers_.push_back(std::make_unique<backoffice::BackOffice>(
        options, [this] { return start_ + std::chrono::minutes(minutes_passed_.load()); }));
    EXPECT_TRUE(servers_.back()->Start()) << servers_.back()->start_error();
    return *servers_.back();
  }

  std::string Base(const backoffice::BackOffice& server) const {
    return "http://127.0.0.1:" + std::to_string(server.port());
  }

  // Logs the hidden browser in to `server`'s demo account, as the login window does.
  void LogIn(const backoffice::BackOffice& server) {
    const std::string base = Base(server) + "/User_User/";
    if (browser_ == 0) {
      browser_ = OpenBrowser(base + "Admin_Login.asp");
      ASSERT_TRUE(WaitForPage(browser_));
    } else {
      ASSERT_TRUE(Load(browser_, base + "Admin_Login.asp"));
    }
    ASSERT_FALSE(host->HttpGet(base + "Admin_VerifyCode.asp").empty());
    ASSERT_TRUE(page->AttachToWindow(browser_));
    page->SetTextInputValue(1, backoffice::kDemoAccount);
    page->SetTextInputValue(2, backoffice::kDemoPassword);
    page->SetTextInputValue(3, "1234");
    const int loads = LoadsFinished(browser_);
    page->SubmitForm(1);
    ASSERT_TRUE(WaitForPage(browser_, loads));
    ASSERT_TRUE(page->AttachToWindow(browser_));
    ASSERT_EQ(page->GetTitle(), Gbk(kSuccessTitle));
  }

  Browsing MakeBrowsing(const backoffice::BackOffice& server) {
    return Browsing(*host, {TopWindow(), 0}, Base(server), kPageTimeoutMs);
  }

  static void RunToEnd(ContentRun& run) {
    for (int step = 0; step < kMostSteps && run.Step(); ++step) {
    }
  }

  // Exports every list of `server` into a new folder under the test's.
  fs::path Export(const backoffice::BackOffice& server, const std::string& name) {
    const fs::path into = folder_ / name;
    fs::create_directory(into);
    Browsing browsing = MakeBrowsing(server);
    ExportRun run(browsing, into.string() + "/");
    RunToEnd(run);
    EXPECT_EQ(run.State(), RunState::Finished) << Utf8(run.StopReason());
    return into;
  }

  // Imports `csv` into `list` of `server`; the counts.
  RunCounts Import(const backoffice::BackOffice& server, std::string_view list, const fs::path& csv,
                   RunState expected = RunState::Finished) {
    Browsing browsing = MakeBrowsing(server);
    ImportRun run(browsing, *FindContentList(list), csv.string(), ReportPath(csv));
    RunToEnd(run);
    EXPECT_EQ(run.State(), expected) << list << ": " << Utf8(run.StopReason());
    return run.Counts();
  }

  static std::string ReportPath(const fs::path& csv) { return csv.string() + ".report.csv"; }

  fs::path folder_;
  platform::WindowHandle browser_ = 0;
  std::vector<std::unique_ptr<backoffice::BackOffice>> servers_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::atomic<int> minutes_passed_{0};
};

// Every field of the forms, in the order of each list, oldest first: as the
// simulator's seed put it in, byte for byte in GBK.
TEST_F(SiteContentTest, TheExportHoldsEveryFieldOfEveryRecord) {
  const auto& server = StartServer(kSmallSite);
  LogIn(server);
  const fs::path files = Export(server, "export");
  const std::vector<backoffice::DemoEntry> seed = backoffice::DemoEntries(kSmallSite);
  for (const backoffice::Collection& collection : backoffice::Collections()) {
    SCOPED_TRACE(collection.kind);
    const std::vector<CsvRow> rows = GbkRows(files / (std::string(collection.kind) + ".csv"));
    ASSERT_FALSE(rows.empty());
    CsvRow header;
    for (const backoffice::Field& field : collection.fields) {
      if (field.kind != backoffice::FieldKind::kStamp)
        header.push_back(std::string(field.label) + "(" + field.key + ")");
    }
    EXPECT_EQ(rows[0], header);
    std::vector<CsvRow> expected;
    for (const backoffice::DemoEntry& entry : seed) {
      if (std::string_view(entry.kind) != collection.kind) continue;
      CsvRow row;
      for (const backoffice::Field& field : collection.fields) {
        if (field.kind != backoffice::FieldKind::kStamp) row.push_back(entry.values.at(field.key));
      }
      expected.push_back(row);
    }
    ASSERT_EQ(rows.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rows[i + 1], expected[i]) << "record " << i + 1;
  }
  // The settings: one record, every setting as the site holds it.
  backoffice::Values settings = backoffice::DefaultSettings(backoffice::kDemoAccount);
  for (const auto& [key, value] : backoffice::DemoSettings()) settings[key] = value;
  std::set<std::string> on_pages;
  for (const backoffice::SettingsPage& settings_page : backoffice::SettingsPages()) {
    on_pages.insert(settings_page.keys.begin(), settings_page.keys.end());
  }
  const std::vector<CsvRow> rows = GbkRows(files / "settings.csv");
  ASSERT_EQ(rows.size(), 2u);
  std::set<std::string> exported;
  for (std::size_t i = 0; i < rows[0].size(); ++i) {
    const std::string& cell = rows[0][i];
    const std::string key = cell.substr(cell.rfind('(') + 1, cell.size() - cell.rfind('(') - 2);
    exported.insert(key);
    EXPECT_EQ(rows[1][i], settings[key]) << key;
  }
  EXPECT_EQ(exported, on_pages);
  const std::string json = ReadFile(files / "site.json");
  for (const char* count : {"\"articles\": 41", "\"messages\": 25", "\"links\": 22", "\"members\": 21",
                            "\"settings\": 1", "\"exported_at\": \""}) {
    EXPECT_NE(json.find(count), std::string::npos) << count;
  }
}

// The lines of a JSON export without the two that name its time and server.
std::string JsonWithoutItsRun(const fs::path& path) {
  std::istringstream in(ReadFile(path));
  std::string kept;
  for (std::string line; std::getline(in, line);) {
    if (line.find("\"exported_at\"") == std::string::npos && line.find("\"address\"") == std::string::npos) {
      kept += line + "\n";
    }
  }
  return kept;
}

TEST_F(SiteContentTest, AnExportImportedIntoAnEmptySiteExportsTheSameFilesAndASecondImportAddsNothing) {
  const auto& seeded = StartServer(kSmallSite);
  LogIn(seeded);
  const fs::path first = Export(seeded, "first");

  const auto& empty = StartServer(kEmptySite);
  LogIn(empty);
  const std::pair<const char*, int> lists[] = {
      {"settings", 8}, {"articles", 41}, {"messages", 25}, {"links", 22}, {"members", 21}};
  for (const auto& [list, records] : lists) {
    const RunCounts counts = Import(empty, list, first / (std::string(list) + ".csv"));
    EXPECT_EQ(counts.done, records) << list;
    EXPECT_EQ(counts.refused, 0) << list;
  }
  const fs::path second = Export(empty, "second");
  for (const auto& [list, records] : lists) {
    const std::string name = std::string(list) + ".csv";
    EXPECT_EQ(ReadFile(second / name), ReadFile(first / name)) << name;
  }
  EXPECT_EQ(JsonWithoutItsRun(second / "site.json"), JsonWithoutItsRun(first / "site.json"));

  const RunCounts again = Import(empty, "articles", first / "articles.csv");
  EXPECT_EQ(again.done, 0);
  EXPECT_EQ(again.skipped, 41);
  // The report names every skipped row with its reason.
  const std::vector<CsvRow> report = GbkRows(ReportPath(first / "articles.csv"));
  ASSERT_EQ(report.size(), 42u);
  EXPECT_EQ(report[1][0], "2");
  EXPECT_EQ(report[1][1], Gbk("跳过"));
}

TEST_F(SiteContentTest, AServerThatStopsEndsTheRunAndTheNextRunFinishesWithoutADuplicate) {
  const fs::path csv = folder_ / "articles.csv";
  {
    const auto& seeded = StartServer(kSmallSite);
    LogIn(seeded);
    Export(seeded, "source");
    fs::copy_file(folder_ / "source" / "articles.csv", csv);
  }
  const std::string data = (folder_ / "site.db").string();
  auto& server = StartServer(kEmptySite, data);
  const int port = server.port();
  LogIn(server);
  {
    Browsing browsing = MakeBrowsing(server);
    ImportRun run(browsing, *FindContentList("articles"), csv.string(), ReportPath(csv));
    for (int step = 0; step < kMostSteps && run.Counts().done < 10 && run.Step(); ++step) {
    }
    ASSERT_EQ(run.Counts().done, 10);
    server.Stop();
    RunToEnd(run);
    EXPECT_EQ(run.State(), RunState::Stopped);
    EXPECT_NE(Utf8(run.StopReason()).find("服务器没有应答"), std::string::npos) << Utf8(run.StopReason());
    EXPECT_EQ(run.Counts().done, 10);
  }
  const auto& restarted = StartServer(kEmptySite, data, port);
  LogIn(restarted);
  const RunCounts counts = Import(restarted, "articles", csv);
  EXPECT_EQ(counts.done, 31);
  EXPECT_EQ(counts.skipped, 10);
  const fs::path after = Export(restarted, "after");
  EXPECT_EQ(ReadFile(after / "articles.csv"), ReadFile(csv));
}

TEST_F(SiteContentTest, ASessionThatLapsesStopsTheRunWithAWordAndNoFileThatLooksWhole) {
  const auto& server = StartServer(kSmallSite);
  LogIn(server);
  Browsing browsing = MakeBrowsing(server);
  ExportRun run(browsing, folder_.string() + "/");
  for (int step = 0; step < 3; ++step) ASSERT_TRUE(run.Step());
  minutes_passed_ += 21;
  RunToEnd(run);
  EXPECT_EQ(run.State(), RunState::Stopped);
  EXPECT_NE(Utf8(run.StopReason()).find("登陆已超时"), std::string::npos) << Utf8(run.StopReason());
  EXPECT_FALSE(fs::exists(folder_ / "site.json"));
  EXPECT_FALSE(fs::exists(folder_ / "articles.csv"));
}

TEST_F(SiteContentTest, HostileRowsAreTakenAsTextOrRefusedWithTheirReason) {
  const auto& server = StartServer(kEmptySite);
  LogIn(server);
  const std::string big(10u << 20, 'x');
  const std::string csv =
      "标题,栏目,作者,内容\r\n"                                         // captions, no byte order mark
      "\"引号\"\"和,逗号\",公司新闻,\"作者\",\"第一行\r\n第二行\"\r\n"  // 2: quotes, commas, a line break
      "<b>粗体</b>&amp;,产品展示,,<script>alert(1)</script>\r\n"        // 3: markup arrives as text
      "=1+1,行业动态,@作者,-负数\r\n"                                   // 4: formulas arrive as text
      "大,公司新闻,,\"" +
      big +
      "\"\r\n"                      // 5: a 10 MB cell
      "多,公司新闻,,内容,多余\r\n"  // 6: too many cells
      "少,公司新闻\r\n"             // 7: too few
      "表情😀,公司新闻,,内容\r\n"    // 8: no GBK form
      "栏目,不存在,,内容\r\n"       // 9: no such option
      + std::string(101, 'T') +
      ",公司新闻,,内容\r\n"   // 10: above the input's limit
      ",公司新闻,,内容\r\n";  // 11: refused by the server
  WriteFile(folder_ / "hostile.csv", csv);
  const RunCounts counts = Import(server, "articles", folder_ / "hostile.csv");
  EXPECT_EQ(counts.done, 3);
  EXPECT_EQ(counts.refused, 7);
  const std::vector<CsvRow> report = GbkRows(ReportPath(folder_ / "hostile.csv"));
  ASSERT_EQ(report.size(), 8u);
  const std::pair<const char*, const char*> reasons[] = {
      {"6", "65536"},    {"7", "5格，表头有4格"},        {"8", "2格，表头有4格"},
      {"9", "GBK"},      {"10", "没有“不存在”这个选项"}, {"11", "100个字节"},
      {"12", "不能为空"}};
  for (std::size_t i = 0; i < std::size(reasons); ++i) {
    EXPECT_EQ(report[i + 1][0], reasons[i].first);
    EXPECT_NE(Utf8(report[i + 1][2]).find(reasons[i].second), std::string::npos) << Utf8(report[i + 1][2]);
  }

  // A GBK file naming the fields by name adds to the same list.
  WriteFile(folder_ / "gbk.csv", Gbk("BiaoTi,LanMu,ZuoZhe,NeiRong\r\n国标编码,技术支持,王,正文\r\n"));
  EXPECT_EQ(Import(server, "articles", folder_ / "gbk.csv").done, 1);

  const fs::path files = Export(server, "export");
  const std::vector<CsvRow> rows = GbkRows(files / "articles.csv");
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1], (CsvRow{Gbk("引号\"和,逗号"), Gbk("公司新闻"), Gbk("作者"), Gbk("第一行\r\n第二行")}));
  EXPECT_EQ(rows[2], (CsvRow{"<b>" + Gbk("粗体") + "</b>&amp;", Gbk("产品展示"), "", "<script>alert(1)</script>"}));
  EXPECT_EQ(rows[3], (CsvRow{"=1+1", Gbk("行业动态"), "@" + Gbk("作者"), "-" + Gbk("负数")}));
  EXPECT_EQ(rows[4], (CsvRow{Gbk("国标编码"), Gbk("技术支持"), Gbk("王"), Gbk("正文")}));
  // On the way out, a formula is written so that a spreadsheet shows it as text.
  const std::string written = ReadFile(files / "articles.csv");
  EXPECT_NE(written.find("\r\n'=1+1,行业动态,'@作者,'-负数\r\n"), std::string::npos);
}

class NoOwner final : public platform::WindowOwner {
  void CloseRequested(platform::Window&) override {}
};

// The window as a run shows itself in it: the progress of an export half
// way, then the summary of an import with its report. Pictures of both go
// to build/screenshots/.
TEST_F(SiteContentTest, TheWindowShowsARunsProgressAndItsSummary) {
  const auto& server = StartServer(kSmallSite);
  LogIn(server);
  NoOwner owner;
  const platform::WindowDesign design = jlz::testing::WithoutHandlers(ContentWindow());
  platform::Window window(*host, design, owner);
  ASSERT_TRUE(window.Create());
  window.Show();
  window["pathBox"].SetText(folder_.string());
  Browsing browsing = MakeBrowsing(server);
  ExportRun run(browsing, folder_.string() + "/");
  for (int step = 0; step < kMostSteps && run.Counts().Handled() < 60 && run.Step(); ++step) {
  }
  ShowRunProgress(window, run);
  EXPECT_EQ(Utf8(window["countsLabel"].Text()), "完成 60　跳过 0　拒绝 0");
  EXPECT_TRUE(Utf8(window["barLabel"].Text()).ends_with(" 60/" + std::to_string(run.Counts().total)));
  EXPECT_NE(Utf8(window["currentLabel"].Text()).find("action=edit"), std::string::npos);
  EXPECT_TRUE(Utf8(window["summaryLabel"].Text()).empty());
  webkit::testing::Settle();
  jlz::testing::WriteScreenshot(host->Find(window.Handle())->window, "content-window-progress");
  // A cancel stops before the next record; the lists read whole keep their
  // files, and the file of everything is not written.
  const int handled = run.Counts().Handled();
  run.Cancel();
  EXPECT_FALSE(run.Step());
  EXPECT_EQ(run.State(), RunState::Cancelled);
  EXPECT_EQ(run.Counts().Handled(), handled);
  EXPECT_TRUE(fs::exists(folder_ / "articles.csv"));
  EXPECT_FALSE(fs::exists(folder_ / "messages.csv"));
  EXPECT_FALSE(fs::exists(folder_ / "site.json"));

  WriteFile(
      folder_ / "new.csv",
      "标题,栏目,作者,内容\r\n新品发布（第1期）,公司新闻,,已有\r\n新文章,产品展示,,正文\r\n错栏目,无此栏目,,正文\r\n");
  window["pathBox"].SetText(Gbk((folder_ / "new.csv").string()));
  ImportRun import(browsing, *FindContentList("articles"), (folder_ / "new.csv").string(),
                   (folder_ / "new-report.csv").string());
  RunToEnd(import);
  ShowRunProgress(window, import);
  EXPECT_EQ(Utf8(window["countsLabel"].Text()), "完成 1　跳过 1　拒绝 1");
  EXPECT_NE(
      Utf8(window["summaryLabel"].Text()).find("完成。跳过和拒绝的行见报告：" + (folder_ / "new-report.csv").string()),
      std::string::npos)
      << Utf8(window["summaryLabel"].Text());
  webkit::testing::Settle();
  jlz::testing::WriteScreenshot(host->Find(window.Handle())->window, "content-window-summary");
  window.DestroyNative();
}

}  // namespace
}  // namespace jlz::site_content
