// site_content_bench [--articles N]: export and import of N articles (1,000
// by default) through the page object in a hidden WebKit browser, per
// record, beside the floor: the simulator answering the same requests sent
// directly over HTTP in the same run (the list pages and every edit page
// for the export; the add page and the form's post for each import row).
// Idle, then beside two busy threads. Prints one markdown table.

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backoffice.h"
#include "busy_load.h"
#include "platform/common/seam_rules.h"
#include "platform/gtk/gtk_host.h"
#include "platform/gtk/webkit/webkit_browsers.h"
#include "platform/window.h"
#include "site_content/export_run.h"
#include "site_content/import_run.h"
#include "site_schema.h"
#include "site_seed.h"

namespace {

namespace fs = std::filesystem;
using namespace jlz;
using Clock = std::chrono::steady_clock;

constexpr char kCaptcha[] = "1234";

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

std::unique_ptr<backoffice::BackOffice> StartServer(int articles) {
  backoffice::Options options;
  options.port = 0;
  options.captcha = kCaptcha;
  options.demo_size = {.articles = articles, .messages = 0, .links = 0, .members = 0};
  auto server = std::make_unique<backoffice::BackOffice>(options);
  if (!server->Start()) {
    std::fprintf(stderr, "the simulator did not start: %s\n", server->start_error().c_str());
    std::exit(1);
  }
  return server;
}

std::string Base(const backoffice::BackOffice& server) {
  return "http://127.0.0.1:" + std::to_string(server.port());
}

// The hidden browser logged in to the demo account, as the login window does.
void LogIn(site_content::Browsing& browsing) {
  // The login page is the page a lapsed session is sent to, and a new
  // browser's own first page may still answer the first open.
  for (int tries = 0; tries < 3; ++tries) {
    if (browsing.Open("/User_User/Admin_Login.asp") == site_content::PageState::Lapsed) break;
  }
  browsing.host().HttpGet(browsing.Address("/User_User/Admin_VerifyCode.asp"));
  page::WebPage& page = browsing.Page();
  page.SetTextInputValue(1, backoffice::kDemoAccount);
  page.SetTextInputValue(2, backoffice::kDemoPassword);
  page.SetTextInputValue(3, kCaptcha);
  browsing.Submit(1);
}

// A client of one session over plain HTTP: the floor the page object adds to.
class DirectClient {
 public:
  explicit DirectClient(int port) : client_("127.0.0.1", port) {
    client_.set_keep_alive(true);
    client_.set_tcp_nodelay(true);  // as a browser does: no wait for the acknowledgement of a post's head
    Get("/User_User/Admin_Login.asp");
    Get("/User_User/Admin_VerifyCode.asp");
    Post("/User_User/Admin_ChkLogin.asp",
         {{"UserName", backoffice::kDemoAccount}, {"PassWord", backoffice::kDemoPassword}, {"VerifyCode", kCaptcha}});
  }
  std::string Get(const std::string& target) { return Keep(client_.Get(target, Headers())); }
  std::string Post(const std::string& target, const httplib::Params& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
      body += (body.empty() ? "" : "&") + httplib::detail::encode_query_param(name) + "=" +
              httplib::detail::encode_query_param(value);
    }
    return Keep(client_.Post(target, Headers(), body, "application/x-www-form-urlencoded"));
  }

 private:
  httplib::Headers Headers() const {
    return session_.empty() ? httplib::Headers{} : httplib::Headers{{"Cookie", session_}};
  }
  std::string Keep(const httplib::Result& result) {
    if (!result) return {};
    const std::string cookie = result->get_header_value("Set-Cookie");
    if (!cookie.empty()) session_ = cookie.substr(0, cookie.find(';'));
    return result->body;
  }
  httplib::Client client_;
  std::string session_;
};

struct Row {
  const char* name;
  double engine_ms = 0;  // per record, the page object's run
  double floor_ms = 0;   // per record, the same requests sent directly
};

// The export's requests sent directly: every list page, then every edit page.
double DirectExport(int port, int articles) {
  DirectClient client(port);
  const auto start = Clock::now();
  const int pages = (articles + backoffice::kRowsPerPage - 1) / backoffice::kRowsPerPage;
  for (int page = 1; page <= pages; ++page) {
    client.Get("/User_User/Admin_wangzhanneirongguanli.asp?page=" + std::to_string(page));
  }
  for (int id = 1; id <= articles; ++id) {
    client.Get("/User_User/Admin_wangzhanneirongguanli.asp?action=edit&id=" + std::to_string(id));
  }
  return Seconds(start) * 1000 / articles;
}

// The import's requests sent directly: the add page and the form's post, per row.
double DirectImport(int port, const std::vector<backoffice::DemoEntry>& entries) {
  DirectClient client(port);
  const auto start = Clock::now();
  for (const backoffice::DemoEntry& entry : entries) {
    client.Get("/User_User/Admin_wangzhanneirongguanli.asp?action=add");
    httplib::Params fields{{"action", "save"}};
    for (const auto& [key, value] : entry.values) fields.emplace(key, value);
    client.Post("/User_User/Admin_wangzhanneirongguanli.asp", fields);
  }
  return Seconds(start) * 1000 / static_cast<double>(entries.size());
}

std::vector<Row> Measure(gtk::GtkHost& host, platform::WindowHandle window, int articles, const fs::path& folder) {
  std::vector<Row> rows = {{"export, per record"}, {"import, per record"}};
  const std::vector<site_content::ContentList> only_articles = {*site_content::FindContentList("articles")};
  {
    auto server = StartServer(articles);
    site_content::Browsing browsing(host, {window, 0}, Base(*server), 30000);
    LogIn(browsing);
    site_content::ExportRun run(browsing, folder.string() + "/", only_articles);
    const auto start = Clock::now();
    while (run.Step()) {
    }
    rows[0].engine_ms = Seconds(start) * 1000 / articles;
    if (run.State() != site_content::RunState::Finished || run.Counts().done != articles) {
      std::fprintf(stderr, "the export did not finish: %d records\n", run.Counts().done);
    }
    rows[0].floor_ms = DirectExport(server->port(), articles);
    server->Stop();
  }
  {
    auto server = StartServer(0);
    site_content::Browsing browsing(host, {window, 0}, Base(*server), 30000);
    LogIn(browsing);
    const fs::path csv = folder / "articles.csv";
    site_content::ImportRun run(browsing, only_articles[0], csv.string(), (folder / "report.csv").string());
    const auto start = Clock::now();
    while (run.Step()) {
    }
    rows[1].engine_ms = Seconds(start) * 1000 / articles;
    if (run.Counts().done != articles) std::fprintf(stderr, "the import added %d records\n", run.Counts().done);
    server->Stop();
    auto direct = StartServer(0);
    std::vector<backoffice::DemoEntry> entries;
    for (auto& entry : backoffice::DemoEntries({.articles = articles, .messages = 0, .links = 0, .members = 0})) {
      entries.push_back(std::move(entry));
    }
    rows[1].floor_ms = DirectImport(direct->port(), entries);
    direct->Stop();
  }
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  int articles = 1000;
  if (argc == 3 && std::string(argv[1]) == "--articles") articles = std::atoi(argv[2]);
  auto host = gtk::GtkHost::Create();
  if (!host) {
    std::fprintf(stderr, "no display: run under xvfb-run\n");
    return 1;
  }
  host->SetBrowserFactory(webkit::MakeWebKitBrowsers(*host));
  platform::WindowDesign design{.name = "ContentBench", .title = "bench", .width = 820, .height = 640};
  design.controls = {
      {.name = "browser", .kind = platform::ControlKind::Browser, .caption = "about:blank", .place = {0, 0, 800, 600}}};
  common::NullWindowEvents events;
  const platform::WindowHandle window = host->CreateNativeWindow(design, events);
  // The browser's first page loads before anything is measured.
  for (int ms = 0; ms < 1000; ms += 10) {
    host->Sleep(10);
    host->ProcessPendingMessages();
  }
  const fs::path folder = fs::temp_directory_path() / ("jlz-content-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);

  std::vector<Row> idle = Measure(*host, window, articles, folder);
  std::vector<Row> loaded;
  {
    bench::BusyLoad load(true);
    loaded = Measure(*host, window, articles, folder);
  }
  std::printf(
      "| %d articles | idle: page object | idle: direct HTTP | idle: ratio | loaded: page object | "
      "loaded: direct HTTP | loaded: ratio |\n|---|---|---|---|---|---|---|\n",
      articles);
  for (std::size_t i = 0; i < idle.size(); ++i) {
    std::printf("| %s | %.2f ms | %.2f ms | %.1fx | %.2f ms | %.2f ms | %.1fx |\n", idle[i].name, idle[i].engine_ms,
                idle[i].floor_ms, idle[i].engine_ms / idle[i].floor_ms, loaded[i].engine_ms, loaded[i].floor_ms,
                loaded[i].engine_ms / loaded[i].floor_ms);
  }
  host->DestroyNativeWindow(window);
  fs::remove_all(folder);
  return 0;
}
