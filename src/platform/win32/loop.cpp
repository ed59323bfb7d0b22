// The message loop, nested loops, waiting, task-modal message boxes and the
// end of the process.

#include "platform/win32/win32_host.h"

namespace jlz::win32 {

bool Win32Host::TranslateDialogKeys(MSG& message) {
  // Tab, Enter (the default button) and Esc within the program's window
  // that holds the focus, as a dialog box has them.
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  return root != nullptr && Find(root) != nullptr && IsDialogMessageA(root, &message);
}

void Win32Host::DispatchOne(MSG& message) {
  if (TranslateDialogKeys(message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

int Win32Host::RunMessageLoop() {
  // The outer loop is a nested loop that only a quit ends.
  RunNestedLoop([] { return false; });
  return quit_code_;
}

void Win32Host::RunNestedLoop(const std::function<bool()>& done) {
  MSG message;
  while (!done() && !quit_posted_) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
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
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quit_posted_ = true;
      quit_code_ = static_cast<int>(message.wParam);
      return;
    }
    DispatchOne(message);
  }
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
