#include "app/application.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace jlz::app {
namespace {

Application* g_shell = nullptr;

const char kCrLf[] = "\r\n";

}  // namespace

Application& Shell() {
  return *g_shell;
}

std::string FatalErrorText(int code, const std::string& message) {
  std::string text = "运行时出错!";
  text += kCrLf;
  text += kCrLf;
  if (code != 0) {
    text += "错误代码：";
    text += std::to_string(code);
    text += kCrLf;
    text += kCrLf;
  }
  if (!message.empty()) {
    text += "错误信息：";
    text += message;
    text += kCrLf;
  }
  return text;
}

std::string AllocationFailureMessage(std::size_t bytes) {
  // The message counts the bytes as a signed 32-bit number, as it always has.
  char text[64];
  std::snprintf(text, sizeof text, "分配 %d 字节内存失败!", static_cast<int>(bytes));
  return text;
}

void FatalAllocationFailure(std::size_t bytes) {
  if (g_shell != nullptr) g_shell->Fatal(AllocationFailureMessage(bytes));
  std::abort();
}

// The global page object exists from the moment the shell does, detached;
// the run registers the exit routine that destroys it.
Application::Application(platform::Host& host) : host_(host), page_(std::make_unique<page::WebPage>(host, host)) {
  g_shell = this;
}

Application::~Application() {
  // Windows still live when the shell goes (a test that stops mid-run) are
  // taken down without their handlers.
  for (auto& window : windows_) window->DestroyNative();
  if (g_shell == this) g_shell = nullptr;
}

int Application::Run(const StartUp& start_up) {
  // The GUI platform is up once the host exists; the current directory is
  // the program's own folder for the whole run.
  host_.SetCurrentFolder(host_.ProgramFolder());
  exit_routine_ = [this] { page_.reset(); };
  if (start_up.before_first_window) start_up.before_first_window();
  first_window_ = start_up.first_window;
  if (first_window_ == nullptr || !LoadWindow(*first_window_)) Fatal("载入启动窗口失败");
  RunMessageLoop();
  EndOfRun();
  return 0;
}

void Application::RunMessageLoop() {
  loop_started_ = true;
  if (LiveWindowCount() == 0) return;
  host_.RunMessageLoop();
}

void Application::EndOfRun() {
  // The exit routine runs once and is then unregistered.
  if (auto routine = std::exchange(exit_routine_, nullptr)) routine();
  UnloadLibraries();
}

void Application::UnloadLibraries() {
  for (auto library : std::exchange(libraries_, {})) host_.FreeLibrary(library);
}

bool Application::LoadWindow(const platform::WindowDesign& design, Modal modal) {
  if (platform::Window* live = LiveWindow(design)) {
    if (live->IsMinimised()) {
      live->Restore();
    } else {
      live->Activate();
    }
    return true;
  }
  auto window = std::make_unique<platform::Window>(host_, design, *this);
  if (!window->Create()) return false;
  platform::Window& created = *window;
  windows_.push_back(std::move(window));
  created.Run(design.on_create);
  if (!created.IsLive()) return true;  // the creation handler closed it again
  created.Show();
  if (modal == Modal::No) return true;

  std::vector<std::pair<platform::Window*, bool>> others;
  for (auto& other : windows_) {
    if (other.get() == &created || !other->IsLive()) continue;
    others.emplace_back(other.get(), other->IsEnabled());
    other->SetEnabled(false);
  }
  host_.RunNestedLoop([&created] { return !created.IsLive(); });
  for (auto& [other, was_enabled] : others) {
    if (other->IsLive()) other->SetEnabled(was_enabled);
  }
  return true;
}

void Application::DestroyWindow(platform::Window& window) {
  // A destruction handler may destroy a window whose own handler asks for
  // this one again (the console and the login window go together): once is enough.
  if (!window.IsLive() || std::find(going_.begin(), going_.end(), &window) != going_.end()) return;
  going_.push_back(&window);
  window.Run(window.Design().on_destroy);
  going_.erase(std::find(going_.begin(), going_.end(), &window));
  window.DestroyNative();
  if (LiveWindowCount() == 0 && loop_started_) host_.PostQuit(0);
}

platform::Window* Application::LiveWindow(const platform::WindowDesign& design) {
  for (auto& window : windows_) {
    if (window->IsLive() && &window->Design() == &design) return window.get();
  }
  return nullptr;
}

platform::Window* Application::FirstWindow() {
  return first_window_ != nullptr ? LiveWindow(*first_window_) : nullptr;
}

void Application::CloseRequested(platform::Window& window) {
  DestroyWindow(window);
}

int Application::LiveWindowCount() const {
  return static_cast<int>(std::count_if(windows_.begin(), windows_.end(), [](const auto& w) { return w->IsLive(); }));
}

void Application::ShowMessage(const std::string& text) {
  host_.ShowMessageBox(text, "信息：", platform::MessageIcon::None);
}

void Application::Fatal(const std::string& message, int code) {
  host_.ShowMessageBox(FatalErrorText(code, message), "错误", platform::MessageIcon::Error);
  exit_routine_ = nullptr;  // unregistered without running
  UnloadLibraries();
  host_.ExitProcess(-1);
  std::abort();  // a host's ExitProcess never returns
}

platform::LibraryHandle Application::LoadLibrary(const std::string& name) {
  platform::LibraryHandle library = host_.LoadLibraryByName(name);
  if (library != nullptr) libraries_.push_back(library);
  return library;
}

}  // namespace jlz::app
