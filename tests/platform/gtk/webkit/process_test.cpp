// The program's browsers share one web process, which the browser factory
// starts before any browser needs it; the engine waits for the first window
// that holds a browser to paint, and its browsers then load.

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>

#include "browser/access.h"
#include "platform/gtk/webkit/webkit_browsers.h"
#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

// The engine's web processes among this process's children.
std::set<std::string> WebProcessIds() {
  std::set<std::string> ids;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return ids;
  while (const dirent* entry = readdir(proc)) {
    const std::string pid = entry->d_name;
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    std::getline(stat, line);
    // "pid (comm) state ppid ...": the name may hold blanks, so read after the last ')'.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    int ppid = 0;
    rest >> state >> ppid;
    if (ppid != getpid()) continue;
    std::ifstream comm("/proc/" + pid + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("WebKitWebProces", 0) == 0) ids.insert(pid);
  }
  closedir(proc);
  return ids;
}

// Those that were not among `earlier`: an earlier test's engine may still be
// going away, and the count alone would miss a new one started meanwhile.
std::set<std::string> NewWebProcessIds(const std::set<std::string>& earlier) {
  std::set<std::string> fresh;
  for (const std::string& id : WebProcessIds()) {
    if (!earlier.contains(id)) fresh.insert(id);
  }
  return fresh;
}

int WebProcesses() {
  return static_cast<int>(WebProcessIds().size());
}

class ProcessTest : public BrowserTest {};

TEST_F(ProcessTest, TheBrowsersShareOneWebProcessStartedBeforeTheFirst) {
  // The factory came with SetUp; no browser exists yet.
  EXPECT_TRUE(PumpUntil([] { return WebProcesses() == 1; }, 10000)) << WebProcesses();

  PageServer server;
  server.Start();
  const WindowHandle first = OpenBrowser(server.Url("/mixed.html"));
  ASSERT_TRUE(WaitForPage(first));
  // A second window with a browser of its own, as the console's beside the login's.
  platform::WindowDesign design{.name = "Second", .title = "second", .width = 400, .height = 300};
  design.controls = {{.name = "browser",
                      .kind = platform::ControlKind::Browser,
                      .caption = server.Url("/empty.html"),
                      .place = {0, 0, 380, 280}}};
  TestEvents events;
  const WindowHandle second = host->CreateNativeWindow(design, events);
  browser::DispatchRef document;
  ASSERT_TRUE(PumpUntil([&] {
    return page->GetDocumentFromWindow(page->FindBrowserWindow(second), document) &&
           browser::GetTextProperty(document, "readyState") == "complete";
  }));
  EXPECT_EQ(browser::GetTextProperty(document, "title"), "empty");
  EXPECT_EQ(WebProcesses(), 1);
  host->DestroyNativeWindow(second);
}

TEST_F(ProcessTest, BrowsersMadeBeforeTheEngineStartsLoadAndTakeTheFocusAsTheirPlaceSays) {
  PageServer server;
  server.Start();
  // One browser inside the client area, one outside it (as the login
  // window's hidden one).
  platform::WindowDesign design{.name = "Early", .title = "early", .width = 400, .height = 300};
  design.controls = {{.name = "seen",
                      .kind = platform::ControlKind::Browser,
                      .caption = server.Url("/empty.html"),
                      .place = {0, 0, 380, 200}},
                     {.name = "aside",
                      .kind = platform::ControlKind::Browser,
                      .caption = server.Url("/mixed.html"),
                      .place = {500, 0, 300, 200}}};
  TestEvents events;
  const std::set<std::string> earlier = WebProcessIds();
  const WindowHandle window = host->CreateNativeWindow(design, events);
  EXPECT_TRUE(NewWebProcessIds(earlier).empty()) << "the engine started before the window was shown";

  host->ShowNativeWindow(window, platform::ShowCommand::Show);
  ASSERT_TRUE(PumpUntil([&] { return !NewWebProcessIds(earlier).empty(); }, 10000))
      << "the engine did not start on its own";
  struct Case {
    int index;
    const char* title;
    bool focusable;
  };
  for (const Case& c : {Case{0, "empty", true}, Case{1, "mixed", false}}) {
    const WindowHandle control = host->ControlHandle(window, c.index);
    browser::DispatchRef document;
    ASSERT_TRUE(PumpUntil([&] {
      return page->GetDocumentFromWindow(page->FindBrowserWindow(control), document) &&
             browser::GetTextProperty(document, "readyState") == "complete";
    })) << c.title;
    EXPECT_EQ(browser::GetTextProperty(document, "title"), c.title);
    EXPECT_EQ(gtk_widget_get_can_focus(GTK_WIDGET(WebViewOf(*host, control))), c.focusable) << c.title;
  }
  host->DestroyNativeWindow(window);
}

}  // namespace
}  // namespace jlz::webkit::testing
