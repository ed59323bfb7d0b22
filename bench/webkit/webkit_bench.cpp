// The browser host's speed, on pages served from 127.0.0.1, in one run with
// the baseline it is judged against (one plain evaluate per late-bound call,
// evaluate_dispatch.h): one late-bound read, the catalogue of generated
// pages of 100, 1,000 and 5,000 elements, and the login (fill three inputs,
// submit, read the title) against the back-office simulator. Needs a
// display: run it under xvfb-run.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "backoffice.h"
#include "browser/access.h"
#include "browser/webkit/webkit_browsers.h"
#include "evaluate_dispatch.h"
#include "page/web_page.h"
#include "platform/gtk/gtk_host.h"
#include "platform/gtk/text.h"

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

class NoEvents final : public platform::WindowEvents {
 public:
  void OnControlEvent(int) override {}
  void OnTimer(int) override {}
  void OnMenu(const std::vector<int>&) override {}
  void OnCloseRequest() override {}
  void OnTray(int) override {}
};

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
  NoEvents events_;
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

enum class Route { Bridge, Evaluate };

DispatchRef DocumentBy(Route route, const DispatchRef& bridged) {
  return route == Route::Bridge ? bridged : EvaluateDocument(environment->view());
}

void LateBoundRead(benchmark::State& state, Route route) {
  const DispatchRef document = DocumentBy(route, environment->Load(environment->Url("/generated/100")));
  const DispatchRef input = browser::CallObjectMethod(document, "getElementById", {Variant("first")});
  if (browser::GetTextProperty(input, "type") != "text") state.SkipWithError("the page did not load");
  for (auto _ : state) benchmark::DoNotOptimize(browser::GetTextProperty(input, "type"));
}

void Catalogue(benchmark::State& state, Route route) {
  const DispatchRef document =
      DocumentBy(route, environment->Load(environment->Url("/generated/" + std::to_string(state.range(0)))));
  page::WebPage page(environment->host(), environment->host());
  for (auto _ : state) page.AttachToDocument(document);
  state.counters["text_inputs"] = page.TextInputCount();
  if (page.TextInputCount() == 0) state.SkipWithError("nothing catalogued");
}

void Login(benchmark::State& state) {
  page::WebPage page(environment->host(), environment->host());
  const std::string title = gtk::ToGbk("霁蓝舟建站--建站后台管理 【请用1024x768浏览，以获得最佳效果】");
  for (auto _ : state) {
    state.PauseTiming();
    environment->Load(environment->BackOffice("Admin_Login.asp"));
    environment->host().HttpGet(environment->BackOffice("Admin_VerifyCode.asp"));
    page.AttachToWindow(environment->browser());
    state.ResumeTiming();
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

BENCHMARK_CAPTURE(LateBoundRead, bridge, Route::Bridge)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_CAPTURE(LateBoundRead, evaluate_baseline, Route::Evaluate)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK_CAPTURE(Catalogue, bridge, Route::Bridge)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK_CAPTURE(Catalogue, evaluate_baseline, Route::Evaluate)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(1);
BENCHMARK(Login)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(5);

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
