// The browser host's speed, on pages served from 127.0.0.1, in one run with
// the baseline it is judged against (one plain evaluate per late-bound call,
// evaluate_dispatch.h): one late-bound read, the catalogue of generated
// pages of 100, 1,000 and 5,000 elements, a find by name among 1,000
// elements, and the login (fill three inputs, submit, read the title)
// against the back-office simulator. The page object's walks go by the
// host's route (one round trip each), call by call over the bridge, and
// call by call over the baseline; the catalogue also as one batched evaluate
// written by hand. Each workload runs idle and beside a load
// of the benchmark's own (loaded:1, two busy threads at normal priority).
// Needs a display: run it under xvfb-run.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backoffice.h"
#include "browser/access.h"
#include "browser/walk.h"
#include "busy_load.h"
#include "evaluate_dispatch.h"
#include "page/web_page.h"
#include "platform/common/seam_rules.h"
#include "platform/gtk/gtk_host.h"
#include "platform/gtk/text.h"
#include "platform/gtk/webkit/webkit_browsers.h"
#include "probe.h"

namespace jlz::bench {
namespace {

using browser::DispatchRef;
using browser::Variant;

// A page of `count` elements of the kinds the catalogue sorts, about half of
// them inputs of every type.
std::string GeneratedPage(int count) {
  static const char* const kKinds[] = {
      "<input type=text>",          "<input type=password>", "<input type=checkbox>",
      "<input type=radio name=r>",  "<input type=hidden>",   "<input type=submit>",
      "<input type=file>",          "<div>d</div>",          "<a href=#>a</a>",
      "<select><option>o</select>", "<textarea></textarea>", "<img alt=''>",
      "<button>b</button>",         "<span>s</span>",
  };
  std::string page =
      "<!DOCTYPE html><html><head><title>generated</title></head><body><form>"
      "<input type=text id=first>";
  for (int i = 1; i < count; ++i) page += kKinds[i % std::size(kKinds)];
  return page + "</form></body></html>";
}

// A page of `count` text inputs, each with an id, none with the name looked for.
std::string InputsPage(int count) {
  std::string page = "<!DOCTYPE html><html><head><title>inputs</title></head><body><form>";
  for (int i = 0; i < count; ++i) page += "<input type=text id=i" + std::to_string(i) + ">";
  return page + "</form></body></html>";
}

// A table of `rows` rows of five cells.
std::string TablePage(int rows) {
  std::string page = "<!DOCTYPE html><html><head><title>table</title></head><body><table>";
  for (int i = 0; i < rows; ++i) page += "<tr><td>a</td><td>b</td><td>c</td><td>d</td><td>e</td></tr>";
  return page + "</table></body></html>";
}

// A page of `count` divs, each with an id, none with the name looked for.
std::string DivsPage(int count) {
  std::string page = "<!DOCTYPE html><html><head><title>divs</title></head><body>";
  for (int i = 0; i < count; ++i) page += "<div id=d" + std::to_string(i) + ">d</div>";
  return page + "</body></html>";
}

// The host, one browser, the page server and the back office, for the whole run.
class Environment {
 public:
  Environment() : host_(gtk::GtkHost::Create()) {}
  bool Start();
  ~Environment();

  gtk::GtkHost& host() { return *host_; }
  platform::WindowHandle browser() const { return browser_; }
  WebKitWebView* view() { return webkit::WebViewOf(*host_, browser_); }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string BackOffice(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(backoffice_.port()) + "/User_User/" + path;
  }
  // Loads `address` and waits for its page; the document through the bridge.
  DispatchRef Load(const std::string& address);

 private:
  std::unique_ptr<gtk::GtkHost> host_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  backoffice::BackOffice backoffice_{backoffice::Options{.port = 0, .captcha = "1234"}};
  platform::WindowDesign design_;
  common::NullWindowEvents events_;
  platform::WindowHandle window_ = 0;
  platform::WindowHandle browser_ = 0;
};

Environment* environment = nullptr;

bool Environment::Start() {
  if (host_ == nullptr) return false;
  host_->SetBrowserFactory(webkit::MakeWebKitBrowsers(*host_));
  server_.Get(R"(/generated/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(GeneratedPage(std::stoi(request.matches[1])), "text/html");
  });
  server_.Get(R"(/divs/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(DivsPage(std::stoi(request.matches[1])), "text/html");
  });
  server_.Get(R"(/inputs/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(InputsPage(std::stoi(request.matches[1])), "text/html");
  });
  server_.Get(R"(/table/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(TablePage(std::stoi(request.matches[1])), "text/html");
  });
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  if (!backoffice_.Start()) return false;
  design_ = platform::WindowDesign{.name = "Bench", .title = "bench", .width = 1024, .height = 768};
  design_.controls = {{.name = "browser", .kind = platform::ControlKind::Browser, .place = {0, 0, 1000, 740}}};
  window_ = host_->CreateNativeWindow(design_, events_);
  browser_ = host_->ControlHandle(window_, 0);
  return true;
}

Environment::~Environment() {
  if (window_ != 0) host_->DestroyNativeWindow(window_);
  server_.stop();
  if (thread_.joinable()) thread_.join();
  backoffice_.Stop();
}

DispatchRef Environment::Load(const std::string& address) {
  bool finished = false;
  const gulong handler =
      g_signal_connect(view(), "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer flag) {
                         if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                       }),
                       &finished);
  host_->NavigateBrowser(window_, 0, gtk::ToGbk(address));
  while (!finished) g_main_context_iteration(nullptr, TRUE);
  g_signal_handler_disconnect(view(), handler);
  page::WebPage page(*host_, *host_);
  DispatchRef document;
  page.GetDocumentFromWindow(page.FindBrowserWindow(browser_), document);
  while (browser::GetTextProperty(document, "readyState") != "complete") g_main_context_iteration(nullptr, FALSE);
  return document;
}

// Walk: the bridge, each walk in one round trip. CallByCall: the bridge,
// every call its own round trip. Evaluate: the baseline, call by call.
enum class Route { Walk, CallByCall, Evaluate };

// Sets the route for one benchmark and puts the host's route back after.
class RouteFor {
 public:
  explicit RouteFor(Route route) {
    browser::SetWalkRoute(route == Route::Walk ? browser::WalkRoute::Host : browser::WalkRoute::CallByCall);
  }
  ~RouteFor() { browser::SetWalkRoute(browser::WalkRoute::Host); }
  RouteFor(const RouteFor&) = delete;
  RouteFor& operator=(const RouteFor&) = delete;
};

DispatchRef DocumentBy(Route route, const DispatchRef& bridged) {
  return route == Route::Evaluate ? EvaluateDocument(environment->view()) : bridged;
}

// range(0) is 1 for a run beside the busy load.
void LateBoundRead(benchmark::State& state, Route route) {
  const DispatchRef document = DocumentBy(route, environment->Load(environment->Url("/generated/100")));
  const DispatchRef input = browser::CallObjectMethod(document, "getElementById", {Variant("first")});
  if (browser::GetTextProperty(input, "type") != "text") state.SkipWithError("the page did not load");
  const BusyLoad load(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(browser::GetTextProperty(input, "type"));
}

// range(0) elements, range(1) for the busy load.
void Catalogue(benchmark::State& state, Route route) {
  const RouteFor chosen(route);
  const DispatchRef document =
      DocumentBy(route, environment->Load(environment->Url("/generated/" + std::to_string(state.range(0)))));
  page::WebPage page(environment->host(), environment->host());
  const BusyLoad load(state.range(1) != 0);
  for (auto _ : state) page.AttachToDocument(document);
  state.counters["text_inputs"] = page.TextInputCount();
  if (page.TextInputCount() == 0) state.SkipWithError("nothing catalogued");
}

// The same catalogue as one batched evaluate written by hand: the walk's reference.
void BatchedCatalogue(benchmark::State& state) {
  environment->Load(environment->Url("/generated/" + std::to_string(state.range(0))));
  const BusyLoad load(state.range(1) != 0);
  std::size_t text_inputs = 0;
  for (auto _ : state) {
    const auto lists = EvaluateCatalogue(environment->view());
    text_inputs = lists.size() > 3 ? lists[3].size() : 0;
  }
  state.counters["text_inputs"] = static_cast<double>(text_inputs);
  if (text_inputs == 0) state.SkipWithError("nothing catalogued");
}

// A find by name or id that reads both of every one of range(0) divs.
void FindByName(benchmark::State& state, Route route) {
  const RouteFor chosen(route);
  const DispatchRef document =
      DocumentBy(route, environment->Load(environment->Url("/divs/" + std::to_string(state.range(0)))));
  page::WebPage page(environment->host(), environment->host());
  page.AttachToDocument(document);
  if (page.DivCount() != state.range(0)) state.SkipWithError("the divs were not catalogued");
  const BusyLoad load(state.range(1) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(page.FindDiv("absent"));
}

// range(0) for the busy load; the login's catalogues go by `route`. As the
// client logs in, the attach (the login page's catalogue) is timed too.
void Login(benchmark::State& state, Route route, bool as_the_client) {
  const RouteFor chosen(route);
  page::WebPage page(environment->host(), environment->host());
  const std::string title = gtk::ToGbk("霁蓝舟建站--建站后台管理 【请用1024x768浏览，以获得最佳效果】");
  const BusyLoad load(state.range(0) != 0);
  for (auto _ : state) {
    state.PauseTiming();
    environment->Load(environment->BackOffice("Admin_Login.asp"));
    environment->host().HttpGet(environment->BackOffice("Admin_VerifyCode.asp"));
    if (!as_the_client) page.AttachToWindow(environment->browser());
    state.ResumeTiming();
    if (as_the_client) page.AttachToWindow(environment->browser());
    page.SetTextInputValue(1, backoffice::kDemoAccount);
    page.SetTextInputValue(2, backoffice::kDemoPassword);
    page.SetTextInputValue(3, "1234");
    bool finished = false;
    const gulong handler = g_signal_connect(environment->view(), "load-changed",
                                            G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer flag) {
                                              if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                                            }),
                                            &finished);
    page.SubmitForm(1);
    while (!finished) g_main_context_iteration(nullptr, TRUE);
    g_signal_handler_disconnect(environment->view(), handler);
    if (page.GetTitle() != title) state.SkipWithError("the login failed");
  }
}

// The paths a user takes: pageprobe's own lines, each beside the page's own
// script doing the same walk (through the probe's RunScript line), on the
// same page in the same run. The script is the floor: the engine's compiled
// code reading one member of each element.
struct UserPath {
  const char* page;
  std::vector<std::string> setup;  // before each iteration, not timed
  std::vector<std::string> lines;  // one iteration
  const char* page_script;         // the same walk in the page's script
};
const UserPath kUserPaths[] = {
    // The catalogue of a page of 1,000 elements, asked for again (it adds
    // to the lists, which a new attach empties).
    {"/generated/1000",
     {"attach"},
     {"CatalogueElements"},
     "var a = document.getElementsByTagName('*'), n = 0;"
     "for (var i = 0; i < a.length; i++) n += a[i].tagName.length;"},
    // Attaching again: the document message, then the catalogue.
    {"/generated/1000",
     {},
     {"attach"},
     "var a = document.getElementsByTagName('*'), n = 0;"
     "for (var i = 0; i < a.length; i++) n += a[i].tagName.length;"},
    // A find by name or id that reads both of every one of 1,000 text inputs.
    {"/inputs/1000",
     {},
     {"FindTextInput \"absent\""},
     "var a = document.getElementsByTagName('input');"
     "for (var i = 0; i < a.length; i++) if (a[i].name == 'absent' || a[i].id == 'absent') break;"},
    // A table's row shape: each of 200 rows' cell count.
    {"/table/200",
     {},
     {"GetTableRowShape 1"},
     "var r = document.getElementsByTagName('table')[0].rows, s = [];"
     "for (var i = 0; i < r.length; i++) s.push(r[i].cells.length);"},
};
enum class Path { Catalogue, Attach, Find, TableRow };
enum class By { Probe, PageScript };

std::string Quoted(const std::string& script) {
  std::string quoted = "\"";
  for (const char c : script) quoted += c == '"' ? std::string("\\\"") : std::string(1, c);
  return quoted + "\"";
}

// range(0) for the busy load.
void UserPathRun(benchmark::State& state, Path which, By by) {
  const UserPath& path = kUserPaths[static_cast<int>(which)];
  environment->Load(environment->Url(path.page));
  page::WebPage page(environment->host(), environment->host());
  probe::Probe probe(
      page,
      {.attach = [&] { return page.AttachToWindow(environment->browser()); }, .wait = [](int) {}, .take_dialogs = {}});
  if (!page.AttachToWindow(environment->browser())) state.SkipWithError("no document to attach to");
  const std::vector<std::string> lines =
      by == By::Probe ? path.lines : std::vector<std::string>{"RunScript " + Quoted(path.page_script)};
  const BusyLoad load(state.range(0) != 0);
  std::string last;
  const std::vector<std::string> setup = by == By::Probe ? path.setup : std::vector<std::string>();
  for (auto _ : state) {
    if (!setup.empty()) {
      state.PauseTiming();
      for (const std::string& line : setup) probe.Answer(line);
      state.ResumeTiming();
    }
    for (const std::string& line : lines) last = probe.Answer(line);
  }
  if (last.find("\"error\"") != std::string::npos || last.find("\"refused\"") != std::string::npos)
    state.SkipWithError(last.c_str());
  state.counters["text_inputs"] = page.TextInputCount();
}

#define JLZ_USER_PATH(name, which)                                                \
  BENCHMARK_CAPTURE(UserPathRun, name##_probe, Path::which, By::Probe)            \
      ->ArgName("loaded")                                                         \
      ->DenseRange(0, 1)                                                          \
      ->Unit(benchmark::kMillisecond)                                             \
      ->Repetitions(5);                                                           \
  BENCHMARK_CAPTURE(UserPathRun, name##_page_script, Path::which, By::PageScript) \
      ->ArgName("loaded")                                                         \
      ->DenseRange(0, 1)                                                          \
      ->Unit(benchmark::kMillisecond)                                             \
      ->Repetitions(5)
JLZ_USER_PATH(catalogue, Catalogue);
JLZ_USER_PATH(attach, Attach);
JLZ_USER_PATH(find, Find);
JLZ_USER_PATH(table_row_shape, TableRow);
#undef JLZ_USER_PATH

BENCHMARK_CAPTURE(LateBoundRead, bridge, Route::Walk)
    ->ArgName("loaded")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(LateBoundRead, evaluate_baseline, Route::Evaluate)
    ->ArgName("loaded")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(Catalogue, walk, Route::Walk)
    ->ArgNames({"n", "loaded"})
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(Catalogue, call_by_call, Route::CallByCall)
    ->ArgNames({"n", "loaded"})
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(2);
BENCHMARK_CAPTURE(Catalogue, evaluate_baseline, Route::Evaluate)
    ->ArgNames({"n", "loaded"})
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(1);
BENCHMARK(BatchedCatalogue)
    ->Name("Catalogue/batched_evaluate")
    ->ArgNames({"n", "loaded"})
    ->ArgsProduct({{100, 1000, 5000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(FindByName, walk, Route::Walk)
    ->ArgNames({"n", "loaded"})
    ->ArgsProduct({{1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(FindByName, call_by_call, Route::CallByCall)
    ->ArgNames({"n", "loaded"})
    ->ArgsProduct({{1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(2);
BENCHMARK_CAPTURE(FindByName, evaluate_baseline, Route::Evaluate)
    ->ArgNames({"n", "loaded"})
    ->ArgsProduct({{1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(1);
BENCHMARK_CAPTURE(Login, walk, Route::Walk, false)
    ->ArgName("loaded")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(5);
BENCHMARK_CAPTURE(Login, call_by_call, Route::CallByCall, false)
    ->ArgName("loaded")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(5);
BENCHMARK_CAPTURE(Login, as_the_client, Route::Walk, true)
    ->ArgName("loaded")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(5);

}  // namespace
}  // namespace jlz::bench

int main(int argc, char** argv) {
  jlz::bench::Environment environment;
  if (!environment.Start()) {
    std::fprintf(stderr, "webkit_bench: needs a display (run it under xvfb-run) and free loopback ports\n");
    return 1;
  }
  jlz::bench::environment = &environment;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
