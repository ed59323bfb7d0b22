// The notification-area icon (Shell_NotifyIconA): its events come back to
// the window as its callback message.

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstring>

#include "platform/win32/picture.h"
#include "platform/win32/win32_host.h"

namespace jlz::win32 {
namespace {

// The icon's data without its contents.
NOTIFYICONDATAA IconData(HWND window, std::uint32_t id) {
  NOTIFYICONDATAA data{};
  data.cbSize = NOTIFYICONDATAA_V2_SIZE;
  data.hWnd = window;
  data.uID = id;
  return data;
}

// Adds or modifies an icon with its picture and tip. Bytes that give no
// icon are refused, as every host refuses them: the shell would show an
// empty square that the user could not tell from a missing icon.
bool Notify(DWORD what, NOTIFYICONDATAA& data, const platform::Bytes& ico, const std::string& tip) {
  const HICON icon = MakeIcon(ico, GetSystemMetrics(SM_CXSMICON));
  if (icon == nullptr) return false;
  data.uFlags |= NIF_TIP | NIF_ICON;
  data.hIcon = icon;
  // The seam's entry point has cut the tip, never inside a GBK character;
  // the copy still stops at the field's end.
  static_assert(sizeof data.szTip > platform::kTrayTipMaxBytes);
  const size_t bytes = std::min(tip.size(), sizeof data.szTip - 1);
  std::memcpy(data.szTip, tip.data(), bytes);
  data.szTip[bytes] = '\0';
  const bool done = Shell_NotifyIconA(what, &data) != FALSE;
  // The shell keeps its own copy of the icon.
  DestroyIcon(icon);
  return done;
}

}  // namespace

bool Win32Host::DoAddTrayIcon(platform::WindowHandle window, std::uint32_t id, std::uint32_t callback_message,
                              const platform::Bytes& ico, const std::string& tip) {
  const HWND hwnd = reinterpret_cast<HWND>(window);
  if (Find(hwnd) == nullptr) return false;
  NOTIFYICONDATAA data = IconData(hwnd, id);
  data.uFlags = NIF_MESSAGE;
  data.uCallbackMessage = callback_message;
  if (!Notify(NIM_ADD, data, ico, tip)) return false;
  tray_[{hwnd, id}] = callback_message;
  return true;
}

bool Win32Host::DoModifyTrayIcon(platform::WindowHandle window, std::uint32_t id, const platform::Bytes& ico,
                                 const std::string& tip) {
  const HWND hwnd = reinterpret_cast<HWND>(window);
  if (!tray_.contains({hwnd, id})) return false;
  NOTIFYICONDATAA data = IconData(hwnd, id);
  return Notify(NIM_MODIFY, data, ico, tip);
}

bool Win32Host::RemoveTrayIcon(platform::WindowHandle window, std::uint32_t id) {
  const HWND hwnd = reinterpret_cast<HWND>(window);
  if (tray_.erase({hwnd, id}) == 0) return false;
  NOTIFYICONDATAA data = IconData(hwnd, id);
  return Shell_NotifyIconA(NIM_DELETE, &data) != FALSE;
}

// The shell's rule for a notification-area menu: the window comes to the
// foreground first, so that the menu closes when the user clicks elsewhere,
// and a message posted after it lets the next click through.
void Win32Host::PopupTrayMenu(platform::WindowHandle window) {
  const HWND hwnd = reinterpret_cast<HWND>(window);
  NativeWindow* w = Find(hwnd);
  if (w == nullptr || w->design->tray_menu.empty()) return;
  HMENU menu = CreatePopupMenu();
  const auto& items = w->design->tray_menu;
  for (size_t i = 0; i < items.size(); ++i) AppendMenuA(menu, MF_STRING, i + 1, items[i].caption.c_str());
  POINT at{};
  GetCursorPos(&at);
  SetForegroundWindow(hwnd);
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd, nullptr);
  PostMessageA(hwnd, WM_NULL, 0, 0);
  DestroyMenu(menu);
  if (chosen > 0 && ::IsWindowEnabled(hwnd)) {
    Deliver(hwnd, [chosen](platform::WindowEvents& events) { events.OnTrayMenu(chosen - 1); });
  }
}

void Win32Host::RemoveTrayIcons(HWND window) {
  std::vector<std::uint32_t> ids;
  for (const auto& [key, message] : tray_) {
    if (key.first == window) ids.push_back(key.second);
  }
  for (std::uint32_t id : ids) RemoveTrayIcon(reinterpret_cast<platform::WindowHandle>(window), id);
}

bool Win32Host::IsTrayCallback(HWND window, UINT message) const {
  return std::any_of(tray_.begin(), tray_.end(),
                     [&](const auto& entry) { return entry.first.first == window && entry.second == message; });
}

}  // namespace jlz::win32
