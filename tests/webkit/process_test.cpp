// The program's browsers share one web process, which the browser factory
// starts before any browser needs it.

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "browser/access.h"
#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

// The engine's web processes among this process's children.
int WebProcesses() {
  int count = 0;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return -1;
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
    if (name.rfind("WebKitWebProces", 0) == 0) ++count;
  }
  closedir(proc);
  return count;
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

}  // namespace
}  // namespace jlz::webkit::testing
