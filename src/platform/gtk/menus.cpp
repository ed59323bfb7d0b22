/*
 * Builds a GTK menu bar from a nested menu design by recursing through AppendItems with one shared
 * path vector, which holds the indices from the bar down to the current item. Each leaf item gets
 * its own copy of that path in a MenuTarget. Activating it hands the path to the host's Deliver,
 * and the window is looked up again by its handle when the delivered call runs.
 */
#include "platform/gtk/menus.h"

#include "platform/gtk/style.h"
#include "platform/gtk/text.h"

namespace jlz::gtk {
namespace {

struct MenuTarget {
  GtkHost* host;
  platform::WindowHandle window;
  std::vector<int> path;
};

void OnActivate(GtkMenuItem*, gpointer data) {
  const auto* target = static_cast<const MenuTarget*>(data);
  GtkHost* host = target->host;
  const platform::WindowHandle handle = target->window;
  const std::vector<int> path = target->path;
  host->Deliver([host, handle, path] {
    NativeWindow* window = host->Find(handle);
    // A window closed or disabled by the time the call runs gets no call.
    if (window != nullptr && window->enabled) window->events->OnMenu(path);
  });
}

void AppendItems(GtkHost& host, platform::WindowHandle window, GtkWidget* shell,
                 const std::vector<platform::MenuItemDesign>& items, std::vector<int>& path) {
  for (size_t i = 0; i < items.size(); ++i) {
    const platform::MenuItemDesign& item = items[i];
    if (item.caption == "-") {
      gtk_menu_shell_append(GTK_MENU_SHELL(shell), gtk_separator_menu_item_new());
      continue;
    }
    GtkWidget* widget = gtk_menu_item_new_with_label(ToUtf8(item.caption).c_str());
    gtk_menu_shell_append(GTK_MENU_SHELL(shell), widget);
    // The index is i, so separators count: in {Open, -, Quit}, Quit reports index 2.
    path.push_back(static_cast<int>(i));
    if (!item.children.empty()) {
      // A group or a submenu opens its list and has no action of its own.
      GtkWidget* submenu = gtk_menu_new();
      MarkAsProgramWindow(submenu);
      AppendItems(host, window, submenu, item.children, path);
      gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), submenu);
    } else {
      // The MenuTarget belongs to this connection; the destroy notify deletes it when the handler
      // goes.
      g_signal_connect_data(
          widget, "activate", G_CALLBACK(OnActivate), new MenuTarget{&host, window, path},
          [](gpointer p, GClosure*) { delete static_cast<MenuTarget*>(p); }, GConnectFlags(0));
    }
    path.pop_back();
  }
}

}  // namespace

GtkWidget* BuildMenuBar(GtkHost& host, platform::WindowHandle window,
                        const std::vector<platform::MenuItemDesign>& menu) {
  GtkWidget* bar = gtk_menu_bar_new();
  std::vector<int> path;
  AppendItems(host, window, bar, menu, path);
  return bar;
}

}  // namespace jlz::gtk
