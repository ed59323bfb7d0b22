// pageprobe [--show] ADDRESS: loads the address in a browser control (hidden
// unless --show), waits for the page, attaches a page object and runs the
// operations read from standard input, one a line, answering each with one
// JSON line at once. How a person, or a test, sees what the page object
// sees on a real page. --help, --list and --version need no display.

#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "browser/access.h"
#include "client/host_factory.h"
#include "dialog_answerer.h"
#include "json.h"
#include "page/web_page.h"
#include "platform/common/seam_rules.h"
#include "platform/gtk/text.h"
#include "platform/gtk/webkit/webkit_browsers.h"
#include "probe.h"

namespace {

using jlz::platform::WindowHandle;

constexpr int kLoadLimitMs = 30000;

constexpr char kUsage[] =
    "usage: pageprobe [--show] ADDRESS < operations\n"
    "       pageprobe --list | --help | --version\n"
    "\n"
    "Loads ADDRESS (http, https or file) in a browser control, attaches a page object\n"
    "and runs the operations read from standard input, one a line: the operation's\n"
    "name, then its arguments as JSON values or #N for a handle printed earlier;\n"
    "\"wait MS\" processes messages, \"attach\" attaches again. Each line is answered\n"
    "with one JSON line. A page that cannot be loaded gives one JSON error line and\n"
    "exit status 1; so does a line that is not UTF-8 text (a NUL byte, a broken\n"
    "sequence), after the answers to the lines before it, and the lines after it\n"
    "are answered as usual.\n"
    "\n"
    "  --show     show the browser's window (GetElementFromPoint needs a shown page)\n"
    "  --list     every operation with its slot, parameters and result, one JSON line each\n"
    "  --help     this text\n"
    "  --version  the probe's version\n";

// What the command line asks for.
struct Options {
  enum class Action { Probe, Help, List, Version, Wrong } action = Action::Wrong;
  bool show = false;
  std::string address;
};

// Read by hand rather than with GLib's GOptionContext, which was tried and
// kept the options but not the refusals: GLib 2.74 takes "--show=no" as
// --show (a flag's value is dropped, not refused) and leaves a lone "-" as
// an address, where the man page gives exit status 2 for a bad command line;
// its own --help would also have to be turned off to print the usage above.
// Each of those needs a check by hand, which is more code than this loop.
Options ReadOptions(int argc, char** argv) {
  Options options;
  int addresses = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return {Options::Action::Help};
    if (arg == "--version") return {Options::Action::Version};
    if (arg == "--list") return {Options::Action::List};
    if (arg == "--show") {
      options.show = true;
    } else if (arg.starts_with("-")) {
      return {Options::Action::Wrong};
    } else {
      options.address = arg;
      ++addresses;
    }
  }
  options.action = addresses == 1 ? Options::Action::Probe : Options::Action::Wrong;
  return options;
}

// One JSON error line about the page, on standard output like every answer.
int LoadFailed(const std::string& why) {
  std::printf("{\"op\": \"load\", \"error\": %s}\n", jlz::probe::JsonQuote(why).c_str());
  return 1;
}

// Why the address cannot be loaded at all, or nothing.
std::string Unloadable(const std::string& address) {
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return "not an address: " + address;
  const std::string scheme = g_uri_get_scheme(uri);
  g_uri_unref(uri);
  if (scheme != "http" && scheme != "https" && scheme != "file")
    return "not an http, https or file address: " + address;
  return {};
}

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

// How the browser's first load ended.
struct LoadEnd {
  bool finished = false;
  std::string error;  // empty when it loaded
};

// Waits for the browser's first load to end, however it ends.
LoadEnd WaitForLoad(WebKitWebView* view) {
  LoadEnd end;
  const gulong finished =
      g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         if (event == WEBKIT_LOAD_FINISHED) static_cast<LoadEnd*>(data)->finished = true;
                       }),
                       &end);
  const gulong failed = g_signal_connect(
      view, "load-failed",
      G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) -> gboolean {
        static_cast<LoadEnd*>(data)->error = error != nullptr ? error->message : "the load failed";
        return FALSE;
      }),
      &end);
  RunLoop(kLoadLimitMs, [&] { return end.finished; });
  g_signal_handler_disconnect(view, finished);
  g_signal_handler_disconnect(view, failed);
  if (!end.finished && end.error.empty()) end.error = "the page did not load within 30 s";
  return end;
}

// The elements the page object catalogues, as a selector.
constexpr char kCatalogued[] =
    "input[type=text],input[type=password],input[type=file],input[type=hidden],input[type=image],"
    "input[type=radio],input[type=checkbox],input[type=button],input[type=submit],input[type=reset],"
    "input:not([type]),frame,iframe,form,img,button,table,select,textarea,a,div";

// Whether the page object holds the page's catalogue. A catalogue that
// failed (a page with more elements than one walk's answer may carry)
// leaves every list empty, which a page with any such element cannot have.
bool CatalogueHeld(jlz::page::WebPage& page) {
  const std::int32_t held = page.ButtonCount() + page.RadioCount() + page.CheckboxCount() + page.TextInputCount() +
                            page.HiddenInputCount() + page.ImageCount() + page.FrameCount() + page.FormCount() +
                            page.TableCount() + page.SelectCount() + page.TextAreaCount() + page.LinkCount() +
                            page.DivCount();
  if (held > 0) return true;
  const jlz::browser::Variant selector{std::string(kCatalogued)};
  return jlz::browser::CallObjectMethod(page.GetDocument(), "querySelector", {&selector, 1}).IsEmpty();
}

struct StdinReader {
  jlz::probe::Probe* probe;
  bool ended = false;
  int lines = 0;
  bool bad_line = false;  // a line was no UTF-8 text
};

// A line's answer; an error line for a line that is no text, which the
// page object must not be given (its text is GBK, converted from UTF-8).
std::string AnswerLine(StdinReader& reader, std::string_view line) {
  ++reader.lines;
  if (line.find('\0') != std::string_view::npos || !g_utf8_validate(line.data(), line.size(), nullptr)) {
    reader.bad_line = true;
    return "{\"op\": null, \"error\": " +
           jlz::probe::JsonQuote("line " + std::to_string(reader.lines) + " is not UTF-8 text") + "}";
  }
  return reader.probe->Answer(line);
}

gboolean OnInput(GIOChannel* channel, GIOCondition, gpointer data) {
  auto* reader = static_cast<StdinReader*>(data);
  gchar* line = nullptr;
  gsize length = 0;
  const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_NORMAL) {
    const std::string answer = AnswerLine(*reader, std::string_view(line, length));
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
  const Options options = ReadOptions(argc, argv);
  switch (options.action) {
    case Options::Action::Help: std::fputs(kUsage, stdout); return 0;
    case Options::Action::Version: std::printf("pageprobe %s\n", JLZ_VERSION); return 0;
    case Options::Action::List:
      for (const std::string& line : jlz::probe::OperationList()) std::printf("%s\n", line.c_str());
      return 0;
    case Options::Action::Wrong: std::fputs(kUsage, stderr); return 2;
    case Options::Action::Probe: break;
  }
  if (const std::string why = Unloadable(options.address); !why.empty()) return LoadFailed(why);
  auto host = jlz::platform::CreateHost();
  if (host == nullptr) return 2;  // the host has said why
  auto& gtk_host = dynamic_cast<jlz::gtk::GtkHost&>(*host);
  jlz::platform::WindowDesign design{.name = "PageProbe", .title = "pageprobe", .width = 1024, .height = 768};
  design.controls = {{.name = "browser",
                      .kind = jlz::platform::ControlKind::Browser,
                      .caption = jlz::gtk::ToGbk(options.address),
                      .place = {0, 0, 1000, 740}}};
  jlz::common::NullWindowEvents events;
  const WindowHandle window = host->CreateNativeWindow(design, events);
  if (options.show) host->ShowNativeWindow(window, jlz::platform::ShowCommand::Show);
  const WindowHandle browser = host->ControlHandle(window, 0);
  jlz::probe::DialogAnswerer dialogs;
  WebKitWebView* view = jlz::webkit::WebViewOf(gtk_host, browser);
  LoadEnd load = WaitForLoad(view);
  // A load the engine refuses outright (a restricted port) ends on an empty page without a word.
  const gchar* shown = webkit_web_view_get_uri(view);
  if (load.error.empty() && (shown == nullptr || std::string_view(shown) == "about:blank")) {
    load.error = "the engine refused to load " + options.address;
  }
  if (!load.error.empty()) {
    host->DestroyNativeWindow(window);
    return LoadFailed(load.error);
  }
  bool bad_input = false;
  {
    jlz::page::WebPage page(*host, *host);
    page.WaitForDocument(browser, kLoadLimitMs, jlz::page::TimeoutMode::Apply);
    if (!page.AttachToWindow(browser)) std::fprintf(stderr, "pageprobe: no document to attach to\n");
    jlz::probe::Probe probe(page, {.attach = [&] { return page.AttachToWindow(browser) && CatalogueHeld(page); },
                                   .wait = [](int ms) { RunLoop(ms); },
                                   .take_dialogs = [&] { return dialogs.Take(); }});
    StdinReader reader{&probe};
    GIOChannel* input = g_io_channel_unix_new(0);
    // Bytes, not the channel's UTF-8, whose check of a whole buffer at once
    // fails every line read with the bad one.
    g_io_channel_set_encoding(input, nullptr, nullptr);
    g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput, &reader);
    while (!reader.ended) g_main_context_iteration(nullptr, TRUE);
    g_io_channel_unref(input);
    bad_input = reader.bad_line;
  }
  host->DestroyNativeWindow(window);
  return bad_input ? 1 : 0;
}
