// The notification area: icons by window and id, each tip as the seam cut it.

#include "platform/sim/sim_host.h"

#include <algorithm>

namespace jlz::sim {
using platform::WindowHandle;

namespace {

// An icon file starts with a reserved 0, type 1 and at least one image.
bool LooksLikeIcon(const platform::Bytes& ico) {
  return ico.size() >= 6 && ico[0] == 0 && ico[1] == 0 && ico[2] == 1 && ico[3] == 0 && (ico[4] | ico[5]) != 0;
}

}  // namespace

bool SimHost::DoAddTrayIcon(WindowHandle window, std::uint32_t id, std::uint32_t callback_message,
                            const platform::Bytes& ico, const std::string& tip) {
  if (!LooksLikeIcon(ico)) return false;
  for (const TrayIcon& icon : tray_) {
    if (icon.window == window && icon.id == id) return false;
  }
  tray_.push_back({window, id, callback_message, ico, tip});
  return true;
}

bool SimHost::DoModifyTrayIcon(WindowHandle window, std::uint32_t id, const platform::Bytes& ico,
                               const std::string& tip) {
  if (!LooksLikeIcon(ico)) return false;
  for (TrayIcon& icon : tray_) {
    if (icon.window == window && icon.id == id) {
      icon.ico = ico;
      icon.tip = tip;
      return true;
    }
  }
  return false;
}

bool SimHost::RemoveTrayIcon(WindowHandle window, std::uint32_t id) {
  return std::erase_if(tray_, [&](const TrayIcon& icon) { return icon.window == window && icon.id == id; }) > 0;
}

// The menu stays up until the user picks from it or dismisses it, as
// TrackPopupMenu's loop does; a window that goes takes its menu with it.
void SimHost::PopupTrayMenu(WindowHandle window) {
  if (Find(window) != nullptr) tray_menu_window_ = window;
}

bool SimHost::ChooseTrayMenuItem(int index) {
  SimWindow* window = Find(std::exchange(tray_menu_window_, 0));
  if (window == nullptr || index < 0 || static_cast<size_t>(index) >= window->design->tray_menu.size()) return false;
  window->events->OnTrayMenu(index);
  return true;
}

}  // namespace jlz::sim
