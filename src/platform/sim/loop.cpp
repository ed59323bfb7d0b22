// The message loop, nested loops, message boxes and the end of the process:
// every wait for input runs the scripted user's next action.

#include "platform/sim/sim_host.h"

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
  ++boxes_up_;
  if (!box_actions_.empty()) {
    auto action = std::move(box_actions_.front());
    box_actions_.pop_front();
    action();
  }
  --boxes_up_;
}

void SimHost::ExitProcess(int code) {
  throw ProcessExit{code};
}

}  // namespace jlz::sim
