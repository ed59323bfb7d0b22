#pragma once
// The application shell: start-up, the global page object and its exit
// routine, loading and destroying windows, message boxes, fatal errors and
// the end of the program. One instance runs at a time; the windows'
// handlers reach it through Shell().

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "page/web_page.h"
#include "platform/design.h"
#include "platform/host.h"
#include "platform/window.h"

namespace jlz::app {

enum class Modal { No, Yes };

// What start-up runs besides the shell's own steps.
struct StartUp {
  // Runs before the first window is loaded (the skin library's installation).
  std::function<void()> before_first_window;
  // The start-up window.
  const platform::WindowDesign* first_window = nullptr;
};

class Application final : public platform::WindowOwner {
 public:
  explicit Application(platform::Host& host);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Start-up, the message loop and normal exit; the process's exit code.
  int Run(const StartUp& start_up);

  // Creates and shows a window of `design`, or brings its live window to the
  // front. Modal: disables every other window, runs a nested loop until the
  // new window is gone, and restores each window's enabled state. False only
  // if the window could not be created.
  bool LoadWindow(const platform::WindowDesign& design, Modal modal = Modal::No);
  // Runs the window's destruction handler, then destroys it; a request for
  // a window whose handler is running is ignored. The program ends when the
  // last window is gone once the loop has started.
  void DestroyWindow(platform::Window& window);
  // The live window of `design`, or nullptr.
  platform::Window* LiveWindow(const platform::WindowDesign& design);
  // The start-up window while it is live (hidden or not), or nullptr.
  platform::Window* FirstWindow();

  // A task-modal box with no owner, the title "信息：" and an OK button.
  void ShowMessage(const std::string& text);
  // The fatal error: its box, then the end of the process with exit code -1,
  // without the exit routine.
  [[noreturn]] void Fatal(const std::string& message, int code = 0);

  // Loads a library by name for the rest of the run; it is unloaded at exit.
  platform::LibraryHandle LoadLibrary(const std::string& name);

  // The global page object, alive from start-up to normal exit.
  page::WebPage& Page() { return *page_; }
  bool HasPage() const { return page_ != nullptr; }
  platform::Host& host() { return host_; }

 private:
  void CloseRequested(platform::Window& window) override;
  void RunMessageLoop();
  void EndOfRun();
  void UnloadLibraries();
  int LiveWindowCount() const;

  platform::Host& host_;
  std::unique_ptr<page::WebPage> page_;
  std::function<void()> exit_routine_;
  std::vector<std::unique_ptr<platform::Window>> windows_;  // live and destroyed; freed with the shell
  std::vector<platform::LibraryHandle> libraries_;
  std::vector<const platform::Window*> going_;  // windows whose destruction handler is running
  const platform::WindowDesign* first_window_ = nullptr;
  bool loop_started_ = false;
};

// The running application.
Application& Shell();

// The fatal-error box's text for a code (0 for none) and a message (empty for none).
std::string FatalErrorText(int code, const std::string& message);

// The fatal message of a failed memory allocation.
std::string AllocationFailureMessage(std::size_t bytes);

// A memory allocation of `bytes` failed: the fatal error when the shell is
// running, otherwise the process ends at once.
[[noreturn]] void FatalAllocationFailure(std::size_t bytes);

}  // namespace jlz::app
