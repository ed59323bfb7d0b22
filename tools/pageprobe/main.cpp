// pageprobe ADDRESS: loads the address in a hidden browser control, waits
// for the page, attaches a page object and runs the operations read from
// standard input, one a line, answering each with one JSON line at once.
// How a person, or a test, sees what the page object sees on a real page.

#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>

#include "browser/webkit/webkit_browsers.h"
#include "dialog_answerer.h"
#include "page/web_page.h"
#include "platform/gtk/text.h"
#include "platform/host_factory.h"
#include "probe.h"

namespace {

using jlz::platform::WindowHandle;

constexpr int kLoadLimitMs = 30000;

class NoEvents final : public jlz::platform::WindowEvents {
 public:
  void OnControlEvent(int) override {}
  void OnTimer(int) override {}
  void OnMenu(const std::vector<int>&) override {}
  void OnCloseRequest() override {}
  void OnTray(int) override {}
};

// Runs the main loop for `ms` milliseconds, or until `done` holds.
void RunLoop(
    int ms, const std::function<bool()>& done = [] { return false; }) {
  bool over = false;
  const guint timer = g_timeout_add(
      static_cast<guint>(ms),
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &over);
  while (!over && !done()) g_main_context_iteration(nullptr, TRUE);
  if (!over) g_source_remove(timer);
}

// Waits for the browser's first load to end, however it ends.
void WaitForLoad(WebKitWebView* view) {
  bool ended = false;
  const gulong handler =
      g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer flag) {
                         if (event == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(flag) = true;
                       }),
                       &ended);
  RunLoop(kLoadLimitMs, [&] { return ended; });
  g_signal_handler_disconnect(view, handler);
}

struct StdinReader {
  jlz::probe::Probe* probe;
  bool ended = false;
};

gboolean OnInput(GIOChannel* channel, GIOCondition, gpointer data) {
  auto* reader = static_cast<StdinReader*>(data);
  gchar* line = nullptr;
  gsize length = 0;
  const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_NORMAL) {
    const std::string answer = reader->probe->Answer(std::string_view(line, length));
    if (!answer.empty()) std::printf("%s\n", answer.c_str());
    std::fflush(stdout);
  }
  g_free(line);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    reader->ended = true;
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pageprobe ADDRESS < operations\n");
    return 2;
  }
  auto host = jlz::platform::CreateHost();
  auto& gtk_host = dynamic_cast<jlz::gtk::GtkHost&>(*host);
  jlz::platform::WindowDesign design{.name = "PageProbe", .title = "pageprobe", .width = 1024, .height = 768};
  design.controls = {{.name = "browser",
                      .kind = jlz::platform::ControlKind::Browser,
                      .caption = jlz::gtk::ToGbk(argv[1]),
                      .place = {0, 0, 1000, 740}}};
  NoEvents events;
  const WindowHandle window = host->CreateNativeWindow(design, events);  // never shown
  const WindowHandle browser = host->ControlHandle(window, 0);
  jlz::probe::DialogAnswerer dialogs;
  WaitForLoad(jlz::webkit::WebViewOf(gtk_host, browser));
  {
    jlz::page::WebPage page(*host, *host);
    page.WaitForDocument(browser, kLoadLimitMs, jlz::page::TimeoutMode::Apply);
    if (!page.AttachToWindow(browser)) std::fprintf(stderr, "pageprobe: no document to attach to\n");
    jlz::probe::Probe probe(page, {.attach = [&] { return page.AttachToWindow(browser); },
                                   .wait = [](int ms) { RunLoop(ms); },
                                   .take_dialogs = [&] { return dialogs.Take(); }});
    StdinReader reader{&probe};
    GIOChannel* input = g_io_channel_unix_new(0);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput, &reader);
    while (!reader.ended) g_main_context_iteration(nullptr, TRUE);
    g_io_channel_unref(input);
  }
  host->DestroyNativeWindow(window);
  return 0;
}
