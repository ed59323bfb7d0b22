// The message loop, nested loops, message boxes and the end of the process:
// every wait for input runs the scripted user's next action.

#include "platform/sim/sim_host.h"

#include <vector>

namespace jlz::sim {
using platform::WindowHandle;

int SimHost::RunMessageLoop() {
  while (!quit_posted_) RunUserAction("the message loop");
  return quit_code_;
}

void SimHost::RunNestedLoop(const std::function<bool()>& done) {
  while (!done() && !quit_posted_) RunUserAction("a modal window's loop");
}

void SimHost::ProcessPendingMessages() {
  ++processed_rounds_;
  for (int fired = 0; fired < 100000 && FireNextTimer(now_); ++fired) {
  }
}

void SimHost::PostQuit(int code) {
  quit_posted_ = true;
  quit_code_ = code;
}

void SimHost::Sleep(int ms) {
  now_ += ms;
}

void SimHost::ShowMessageBox(const std::string& text, const std::string& title, platform::MessageIcon icon) {
  boxes_.push_back({title, text, icon, now_});
  // Task-modal: the box disables every window of the program that is
  // enabled, and enables again those it disabled that are still there.
  std::vector<WindowHandle> disabled;
  for (const auto& window : windows_) {
    if (!window->enabled) continue;
    window->enabled = false;
    disabled.push_back(window->handle);
  }
  struct Restore {
    SimHost& host;
    std::vector<WindowHandle>& windows;
    ~Restore() {
      --host.boxes_up_;
      for (WindowHandle handle : windows) {
        if (SimWindow* window = host.Find(handle)) window->enabled = true;
      }
    }
  } restore{*this, disabled};
  ++boxes_up_;
  if (!box_actions_.empty()) {
    auto action = std::move(box_actions_.front());
    box_actions_.pop_front();
    action();
  }
}

void SimHost::ExitProcess(int code) {
  throw ProcessExit{code};
}

}  // namespace jlz::sim
