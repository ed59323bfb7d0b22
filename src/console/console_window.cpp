#include "console/console_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/config.h"
#include "console/auxiliary.h"
#include "console/navigation.h"
#include "console/remittance_window.h"
#include "console/session.h"
#include "platform/window.h"
#include "site_content/content_window.h"

namespace jlz::console {
namespace {

using platform::ControlDesign;
using platform::ControlKind;
using platform::Window;

void Navigate(Window& window, std::string_view path) {
  window["browser"].SetUrl(app::BackOfficeBaseAddress() + std::string(path));
}

// The start-up timer's one tick: the first page, then the browser is shown
// for good, and from then on the session is watched.
void OnStartupTick(Window& window) {
  Navigate(window, kFirstPagePath);
  window["browser"].SetVisible(true);
  window["startupTimer"].SetPeriod(0);
  WatchSession(window);
}

void OnCreate(Window& window) {
  const platform::Window* login = app::Shell().FirstWindow();
  window.SetTrayIcon(kTrayIconId, kTrayCallbackMessage, login != nullptr ? login->Icon() : platform::Bytes(),
                     "霁蓝舟建站用户端");
}

// Closing the console destroys the hidden login window, which ends the program.
void OnDestroy(Window& window) {
  platform::Window* login = app::Shell().FirstWindow();
  if (login != nullptr && login != &window) app::Shell().DestroyWindow(*login);
}

// A left click toggles the console; a right click offers the icon's menu.
void OnTray(Window& window, int code) {
  if (code == platform::kTrayRightUp) {
    window.PopupTrayMenu();
    return;
  }
  if (code != platform::kTrayLeftUp) return;
  if (window.IsVisible()) {
    window.Hide();
  } else {
    window.Show();  // a plain show: a minimised console comes back minimised
  }
}

void OpenContentWindow(Window&) {
  app::Shell().LoadWindow(site_content::ContentWindow());
}

// "退出": the console goes as its close box takes it, so the login window
// goes with it and the program ends through its exit routine.
void Quit(Window& window) {
  app::Shell().DestroyWindow(window);
}

platform::Handler HandlerFor(Command command, std::string_view path) {
  switch (command) {
    case Command::Navigate: return [path](Window& w) { Navigate(w, path); };
    case Command::Submenu: return nullptr;
    case Command::Remittance: return [](Window&) { app::Shell().LoadWindow(RemittanceWindow(), app::Modal::Yes); };
    case Command::About: return [](Window&) { ShowAbout(); };
    case Command::OpenSite: return [](Window&) { OpenMakerSite(); };
    case Command::OpenForum: return [](Window&) { OpenMakerForum(); };
    case Command::ChatGroups: return [](Window&) { ShowChatGroups(); };
    case Command::Hide: return [](Window& w) { w.Hide(); };
  }
  return nullptr;
}

// The menu bar from the navigation table: groups, their items, one submenu.
std::vector<platform::MenuItemDesign> BuildMenu() {
  std::vector<platform::MenuItemDesign> groups;
  for (std::string_view group : MenuGroups()) groups.push_back({std::string(group), nullptr, {}});
  for (const MenuRow& row : MenuRows()) {
    auto& group = *std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.caption == row.group; });
    auto* items = &group.children;
    if (!row.parent.empty()) {
      items =
          &std::find_if(items->begin(), items->end(), [&](const auto& i) { return i.caption == row.parent; })->children;
    }
    items->push_back({std::string(row.caption), HandlerFor(row.command, row.path), {}});
  }
  return groups;
}

ControlDesign ButtonFor(const ButtonRow& row, platform::Anchor anchor = platform::Anchor::TopLeft) {
  return {.name = std::string(row.name),
          .kind = ControlKind::Button,
          .caption = std::string(row.caption),
          .place = row.place,
          .parent = std::string(row.parent),
          .tab_stop = true,
          .on_event = HandlerFor(row.command, row.path),
          .anchor = anchor};
}

platform::WindowDesign BuildDesign() {
  platform::WindowDesign d{
      .name = "ConsoleWindow",
      .title = "霁蓝舟建站后台管理V1.0",
      .placement = platform::Placement::Fixed,
      .left = 1,
      .top = 1,
      .width = 800,
      .height = 650,
      .minimise_box = true,
      .maximise_box = true,
      .resizable = true,
      .escape_closes = false,
      .drag_by_background = true,
      .menu = BuildMenu(),
      .on_create = OnCreate,
      .on_destroy = OnDestroy,
      .on_tray = OnTray,
  };
  // A site's content in and out has no place among the console's groups
  // and buttons, which follow the service's own; it comes last in the
  // icon's menu, after the two the menu has always had.
  d.tray_menu = {{"显示主界面", ShowMainWindow, {}}, {"退出", Quit, {}}, {"导出和导入站点内容", OpenContentWindow, {}}};
  const auto buttons = ButtonRows();
  // clang-format off
  d.controls.push_back({.name = "quickFrame", .kind = ControlKind::GroupBox, .caption = "快捷操作", .place = {8, 8, 776, 48}});
  for (size_t i = 0; i < 9; ++i) d.controls.push_back(ButtonFor(buttons[i]));
  d.controls.push_back({.name = "browser", .kind = ControlKind::Browser,
                        .caption = app::BackOfficeBaseAddress() + std::string(kInitialPath),
                        .place = {8, 64, 776, 504}, .visible = false, .tab_stop = true, .anchor = platform::Anchor::Fill});
  d.controls.push_back({.name = "startupTimer", .kind = ControlKind::Timer, .period = 3000, .on_event = OnStartupTick});
  d.controls.push_back({.name = "sessionTimer", .kind = ControlKind::Timer, .period = 0, .on_event = CheckSession});
  d.controls.push_back({.name = "note", .kind = ControlKind::TransLabel,
                        .caption = std::string("本软件为霁蓝舟建站官方制作，对软件有任何建议疑问请联系我们，E-mail：") + app::kMakerEmail,
                        .place = {8, 576, 480, 21}, .anchor = platform::Anchor::BottomLeft});
  for (size_t i = 9; i < buttons.size(); ++i) d.controls.push_back(ButtonFor(buttons[i], platform::Anchor::BottomRight));
  // clang-format on
  return d;
}

}  // namespace

void ShowMainWindow(Window& window) {
  window.Show();
  if (window.IsMinimised()) {
    window.Restore();
  } else {
    window.Activate();
  }
}

const platform::WindowDesign& ConsoleWindow() {
  static const platform::WindowDesign design = BuildDesign();
  return design;
}

}  // namespace jlz::console
