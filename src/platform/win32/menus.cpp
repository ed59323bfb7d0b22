// The menu bar from a design: every item that has no list of its own gets a
// command id, and the id's index keeps the item's path for WindowEvents::OnMenu.

#include "platform/win32/win32_host.h"

namespace jlz::win32 {
namespace {

void AppendItems(NativeWindow& window, HMENU menu, const std::vector<platform::MenuItemDesign>& items,
                 std::vector<int>& path) {
  for (size_t i = 0; i < items.size(); ++i) {
    const platform::MenuItemDesign& item = items[i];
    if (item.caption == "-") {
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    path.push_back(static_cast<int>(i));
    if (!item.children.empty()) {
      // A group or a submenu opens its list and has no action of its own.
      HMENU submenu = CreatePopupMenu();
      AppendItems(window, submenu, item.children, path);
      AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu), item.caption.c_str());
    } else {
      const auto id = static_cast<UINT_PTR>(kFirstMenuId + window.menu_paths.size());
      window.menu_paths.push_back(path);
      AppendMenuA(menu, MF_STRING, id, item.caption.c_str());
    }
    path.pop_back();
  }
}

}  // namespace

void Win32Host::BuildMenu(NativeWindow& window) {
  if (window.design->menu.empty()) return;
  window.menu = CreateMenu();
  std::vector<int> path;
  AppendItems(window, window.menu, window.design->menu, path);
  // The window owns the bar from here and destroys it with itself.
  SetMenu(window.hwnd, window.menu);
}

}  // namespace jlz::win32
