/*
 * Backs the browser tests: PageServer serves the fixture directory from its own thread, and
 * BrowserTest builds a GTK host with WebKit browsers plus a page object over it. OpenBrowser makes
 * the window and hooks a counter onto the browser's finished loads. WaitForPage and Load pump the
 * main loop until that counter passes an earlier value and the document reads complete, so
 * OpenBrowser must come before either.
 */
#include "webkit_test_support.h"

#include <webkit2/webkit2.h>

#include "browser/access.h"
#include "platform/gtk/text.h"
#include "platform/gtk/webkit/webkit_browsers.h"

namespace jlz::webkit::testing {
namespace {}  // namespace

PageServer::PageServer() {
  server_.set_mount_point("/", JLZ_WEBKIT_FIXTURES);
  // Stopping waits for idle connections: keep them from idling long.
  server_.set_keep_alive_timeout(1);
}

void PageServer::Start() {
  // Binding before the thread starts means port_ is set when Start returns; Url called before
  // Start gives port 0.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

PageServer::~PageServer() {
  server_.stop();
  // A server that never started has no joinable thread, so only stop runs.
  if (thread_.joinable()) thread_.join();
}

std::string PageServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void BrowserTest::SetUp() {
  host = gtk::GtkHost::Create();
  ASSERT_NE(host, nullptr) << "no display: run under xvfb-run";
  host->SetBrowserFactory(MakeWebKitBrowsers(*host));
  page = std::make_unique<page::WebPage>(*host, *host);
}

void BrowserTest::TearDown() {
  // The page was built on references to *host, so it goes first.
  page.reset();
  if (window_ != 0 && host != nullptr) host->DestroyNativeWindow(window_);
  // The watches go only after the window, since the load-changed handler holds a raw pointer to
  // one.
  watches_.clear();
  host.reset();
}

WindowHandle BrowserTest::OpenBrowser(const std::string& address, bool shown) {
  design_ = platform::WindowDesign{.name = "BrowserTest", .title = "browser", .width = 820, .height = 640};
  design_.controls = {
      {.name = "browser", .kind = platform::ControlKind::Browser, .caption = address, .place = {0, 0, 800, 600}},
      {.name = "timer", .kind = platform::ControlKind::Timer}};
  window_ = host->CreateNativeWindow(design_, events_);
  if (shown) host->ShowNativeWindow(window_, platform::ShowCommand::Show);
  const WindowHandle control = host->ControlHandle(window_, 0);
  // Held by unique_ptr so the handler's pointer stays valid as the vector grows.
  auto watch = std::make_unique<Watch>(Watch{control, 0});
  g_signal_connect(WebViewOf(*host, control), "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     if (event == WEBKIT_LOAD_FINISHED) ++static_cast<Watch*>(data)->finished;
                   }),
                   watch.get());
  watches_.push_back(std::move(watch));
  return control;
}

int BrowserTest::LoadsFinished(WindowHandle control) const {
  for (const auto& watch : watches_) {
    if (watch->control == control) return watch->finished;
  }
  return 0;
}

bool BrowserTest::WaitForPage(WindowHandle control, int loads_before) {
  // Strictly greater: a count of 1 before a load waits for 2.
  if (!PumpUntil([&] { return LoadsFinished(control) > loads_before; })) return false;
  page::WebPage probe(*host, *host);
  browser::DispatchRef document;
  if (!probe.GetDocumentFromWindow(probe.FindBrowserWindow(control), document)) return false;
  return PumpUntil([&] { return browser::GetTextProperty(document, "readyState") == "complete"; });
}

bool BrowserTest::Load(WindowHandle control, const std::string& address) {
  const int before = LoadsFinished(control);
  // Always navigates control 0 of the last window opened.
  host->NavigateBrowser(window_, 0, address);
  return WaitForPage(control, before);
}

std::string Gbk(const std::string& utf8) {
  return gtk::ToGbk(utf8);
}

std::string Utf8(const std::string& gbk) {
  return gtk::ToUtf8(gbk);
}

std::string IdsOf(const page::ElementList& list, const char* member) {
  std::string ids;
  for (const browser::DispatchRef& entry : list) {
    std::string id = entry.IsEmpty() ? "(empty)" : browser::GetTextProperty(entry, member);
    if (id.empty()) id = "-";
    ids += ids.empty() ? id : " " + id;
  }
  return ids;
}

}  // namespace jlz::webkit::testing
