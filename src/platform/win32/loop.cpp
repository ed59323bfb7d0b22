// The message loop, nested loops, waiting, task-modal message boxes and the
// end of the process.
//
// The loops take and dispatch messages with the wide calls, although every
// window is made with the ANSI ones. A typed Chinese character then stays
// one character until it reaches its window, and the system makes the code
// page 936 bytes for an ANSI window itself. Taken by the ANSI calls it would
// leave the queue as two bytes, and not every system's edit box (Wine's, for
// one) puts such a pair back together: the box would hold two "?".

#include "platform/win32/win32_host.h"

namespace jlz::win32 {

bool Win32Host::TranslateDialogKeys(MSG& message) {
  // Tab, Enter (the default button) and Esc within the program's window
  // that holds the focus, as a dialog box has them.
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  NativeWindow* window = root != nullptr ? Find(root) : nullptr;
  if (window == nullptr) return false;
  const bool tab = message.message == WM_KEYDOWN && message.wParam == VK_TAB && (GetKeyState(VK_CONTROL) & 0x8000) == 0;
  // A browser control with the focus gets the keys first, as its page needs
  // them: Tab within the page, Enter for the page's form, Delete and the
  // clipboard keys in its fields. What it leaves goes on as typed, never to
  // the dialog manager, whose Enter would press the window's default button.
  if (InBrowser(*window, message.hwnd)) return browsers_->TranslateKey(message);
  // Controls inside group boxes and pages are tab stops too, in the
  // design's order, which the dialog manager's walk of the z-order misses.
  if (tab) {
    MoveFocus(*window, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
    return true;
  }
  return IsDialogMessageW(root, &message);
}

namespace {

bool IsTabStop(const NativeControl& control) {
  return control.hwnd != nullptr && control.design->kind != platform::ControlKind::Browser &&
         control.design->tab_stop && ::IsWindowVisible(control.hwnd) && ::IsWindowEnabled(control.hwnd);
}

void FocusControl(const NativeControl& control) {
  SetFocus(control.hwnd);
  // As a dialog box does: an edit box taken by the keyboard selects its text.
  if (control.design->kind == platform::ControlKind::Edit) SendMessageA(control.hwnd, EM_SETSEL, 0, -1);
}

}  // namespace

bool Win32Host::InBrowser(const NativeWindow& window, HWND focus) {
  for (const NativeControl& control : window.controls) {
    if (control.design->kind == platform::ControlKind::Browser && control.hwnd != nullptr &&
        (control.hwnd == focus || IsChild(control.hwnd, focus) != FALSE)) {
      return true;
    }
  }
  return false;
}

void Win32Host::MoveFocus(NativeWindow& window, bool backward) {
  const HWND focus = GetFocus();
  const int count = static_cast<int>(window.controls.size());
  int current = -1;
  for (int i = 0; i < count; ++i) {
    const NativeControl& control = window.controls[static_cast<size_t>(i)];
    if (control.hwnd == nullptr || (control.hwnd != focus && IsChild(control.hwnd, focus) == FALSE)) continue;
    current = i;
  }
  for (int step = 1; step <= count; ++step) {
    const int start = current < 0 ? (backward ? 0 : count - 1) : current;
    const int next = ((backward ? start - step : start + step) % count + count) % count;
    if (IsTabStop(window.controls[static_cast<size_t>(next)])) {
      return FocusControl(window.controls[static_cast<size_t>(next)]);
    }
  }
}

void Win32Host::RestoreFocus(NativeWindow& window) {
  if (window.last_focus != nullptr && IsChild(window.hwnd, window.last_focus) && ::IsWindowVisible(window.last_focus) &&
      ::IsWindowEnabled(window.last_focus)) {
    SetFocus(window.last_focus);
    return;
  }
  for (const NativeControl& control : window.controls) {
    if (IsTabStop(control)) return FocusControl(control);
  }
}

void Win32Host::DispatchOne(MSG& message) {
  if (TranslateDialogKeys(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

int Win32Host::RunMessageLoop() {
  // The outer loop is a nested loop that only a quit ends.
  RunNestedLoop([] { return false; });
  return quit_code_;
}

void Win32Host::RunNestedLoop(const std::function<bool()>& done) {
  MSG message;
  while (!done() && !quit_posted_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // The quit belongs to the outer loop: note it and leave.
      quit_posted_ = true;
      quit_code_ = static_cast<int>(message.wParam);
      break;
    }
    if (got == -1) break;
    DispatchOne(message);
  }
}

void Win32Host::ProcessPendingMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit_posted_ = true;
      quit_code_ = static_cast<int>(message.wParam);
      return;
    }
    DispatchOne(message);
  }
}

void Win32Host::Deliver(HWND window, std::function<void(platform::WindowEvents&)> event, int timer) {
  if (holds_ == 0) {
    if (NativeWindow* w = Find(window)) event(*w->events);
    return;
  }
  if (timer >= 0 && !held_timers_.insert({window, timer}).second) return;
  held_.emplace_back(window, std::move(event));
}

void Win32Host::ReleaseProgramEvents() {
  if (holds_ == 0 || --holds_ > 0) return;
  held_timers_.clear();
  // An event may hold again (a handler that reads HTTP): the rest then wait
  // for that hold too.
  while (holds_ == 0 && !held_.empty()) {
    auto [window, event] = std::move(held_.front());
    held_.pop_front();
    // A window destroyed meanwhile takes its events with it.
    if (NativeWindow* w = Find(window)) event(*w->events);
  }
}

bool Win32Host::WaitWithProgramEventsHeld(HANDLE object, int timeout_ms) {
  ++holds_;
  // GetTickCount wraps after 49 days; the difference of two readings does not.
  const DWORD start = GetTickCount();
  const auto limit = static_cast<DWORD>(timeout_ms);
  bool signalled = false;
  for (;;) {
    const DWORD passed = GetTickCount() - start;
    if (passed >= limit) break;
    const DWORD woke = MsgWaitForMultipleObjects(1, &object, FALSE, limit - passed, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) {
      signalled = true;
      break;
    }
    if (woke != WAIT_OBJECT_0 + 1) break;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // The quit belongs to the outer loop, after the wait.
        quit_posted_ = true;
        quit_code_ = static_cast<int>(message.wParam);
        continue;
      }
      DispatchOne(message);
    }
  }
  // What the user did meanwhile runs after the program's current handler,
  // not in the middle of it.
  if (taskbar_owner_ == nullptr || !PostMessageA(taskbar_owner_, kReleaseHoldMessage, 0, 0)) ReleaseProgramEvents();
  return signalled;
}

void Win32Host::PostQuit(int code) {
  PostQuitMessage(code);
}

void Win32Host::Sleep(int ms) {
  ::Sleep(static_cast<DWORD>(ms > 0 ? ms : 0));
}

void Win32Host::ShowMessageBox(const std::string& text, const std::string& title, platform::MessageIcon icon) {
  // No owner and task-modal: the system disables every window of the thread
  // while the box is up, and its own loop keeps the timers ticking.
  UINT style = MB_OK | MB_TASKMODAL;
  if (icon == platform::MessageIcon::Error) style |= MB_ICONERROR;
  MessageBoxA(nullptr, text.c_str(), title.c_str(), style);
}

void Win32Host::ExitProcess(int code) {
  ::ExitProcess(static_cast<UINT>(code));
}

}  // namespace jlz::win32
