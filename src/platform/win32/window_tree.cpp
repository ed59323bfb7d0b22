// The window tree through the real calls: class names, children in order,
// registered messages, sends with a time-out, and the document object that
// the browser host makes of a message result.

#include <string>

#include "platform/win32/win32_host.h"

namespace jlz::win32 {

using platform::WindowHandle;

std::string Win32Host::ReadClassName(WindowHandle window, int max_chars) {
  if (max_chars <= 0 || window == 0) return {};
  std::string name(static_cast<size_t>(max_chars), '\0');
  const int length = GetClassNameA(reinterpret_cast<HWND>(window), name.data(), max_chars);
  name.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return name;
}

WindowHandle Win32Host::FindNextChild(WindowHandle parent, WindowHandle after) {
  return reinterpret_cast<WindowHandle>(
      FindWindowExA(reinterpret_cast<HWND>(parent), reinterpret_cast<HWND>(after), nullptr, nullptr));
}

std::uint32_t Win32Host::RegisterMessage(std::string_view name) {
  return RegisterWindowMessageA(std::string(name).c_str());
}

std::intptr_t Win32Host::SendMessageWithTimeout(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                                std::intptr_t lparam, int timeout_ms) {
  DWORD_PTR result = 0;
  if (window == 0 || SendMessageTimeoutA(reinterpret_cast<HWND>(window), message, wparam, lparam, SMTO_ABORTIFHUNG,
                                         static_cast<UINT>(timeout_ms > 0 ? timeout_ms : 0), &result) == 0) {
    return 0;
  }
  return static_cast<std::intptr_t>(result);
}

browser::DispatchRef Win32Host::ObjectFromResult(std::intptr_t result) {
  if (result == 0) return {};
  return browsers_->ObjectFromResult(result);
}

}  // namespace jlz::win32
