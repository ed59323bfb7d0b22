// The notification-area icon: a StatusNotifierItem where the desktop has a
// watcher for them (today's desktops), else GtkStatusIcon in the old X11
// notification area; the images of an icon file (16 pixels in the old
// area), the tip as the seam cut it, and mouse actions turned into the event
// codes of the icon's callback message. Where neither is shown, hiding the
// window would lose it: the window is minimised instead.

// GtkStatusIcon is the toolkit's notification-area icon on X11; it is marked
// deprecated in favour of desktop-specific protocols this host does not use.
#define GDK_DISABLE_DEPRECATION_WARNINGS

#include <algorithm>

#include "platform/gtk/gtk_host.h"
#include "platform/gtk/pixbufs.h"
#include "platform/gtk/signals.h"
#include "platform/gtk/status_notifier.h"
#include "platform/gtk/style.h"
#include "platform/gtk/text.h"

namespace jlz::gtk {
namespace {

using platform::WindowHandle;

constexpr int kTrayImageSide = 16;

void DeliverTrayTo(const SignalTarget& target, int code) {
  if (target.host->DialogRunning()) return;  // as a click on a disabled window
  target.host->Deliver([target, code] {
    if (NativeWindow* w = target.host->Find(target.window)) w->events->OnTray(code);
  });
}

void DeliverTray(gpointer data, int code) {
  DeliverTrayTo(*static_cast<const SignalTarget*>(data), code);
}

// Presses report nothing themselves but a double click: the right press must
// not open the toolkit's context menu, which would report a second code 3.
gboolean OnPress(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  if (event->type == GDK_2BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY)
    DeliverTray(data, platform::kTrayDoubleClick);
  return TRUE;
}

gboolean OnRelease(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
  if (event->button == GDK_BUTTON_PRIMARY) DeliverTray(data, platform::kTrayLeftUp);
  if (event->button == GDK_BUTTON_SECONDARY) DeliverTray(data, platform::kTrayRightUp);
  return TRUE;
}

// A context-menu request from the keyboard.
void OnPopupMenu(GtkStatusIcon*, guint, guint, gpointer data) {
  DeliverTray(data, platform::kTrayRightUp);
}

GdkPixbuf* TrayImage(const platform::Bytes& ico) {
  const std::vector<Image> images = DecodeIcoImages(ico, kTrayImageSide);
  if (images.empty()) return nullptr;
  GdkPixbuf* pixbuf = ToPixbuf(images.front());
  if (pixbuf == nullptr || images.front().width == kTrayImageSide) return pixbuf;
  GdkPixbuf* scaled = gdk_pixbuf_scale_simple(pixbuf, kTrayImageSide, kTrayImageSide, GDK_INTERP_BILINEAR);
  g_object_unref(pixbuf);
  return scaled;
}

// A choice from the icon's menu, while its window takes input (a modal
// window of the program holds it as it holds the menu bar).
void OnTrayMenuItem(GtkMenuItem*, gpointer data) {
  const auto target = *static_cast<const SignalTarget*>(data);
  target.host->Deliver([target] {
    NativeWindow* w = target.host->Find(target.window);
    if (w != nullptr && w->enabled) w->events->OnTrayMenu(target.index);
  });
}

void SetImageAndTip(GtkStatusIcon* icon, GdkPixbuf* image, const std::string& tip) {
  gtk_status_icon_set_from_pixbuf(icon, image);
  gtk_status_icon_set_tooltip_text(icon, ToUtf8(tip).c_str());
}

}  // namespace

bool GtkHost::DoAddTrayIcon(WindowHandle window, std::uint32_t id, std::uint32_t callback_message,
                            const platform::Bytes& ico, const std::string& tip) {
  if (Find(window) == nullptr || TrayEntryOf(window, id) != tray_.end()) return false;
  GdkPixbuf* image = TrayImage(ico);
  if (image == nullptr) return false;
  const SignalTarget target{this, window, static_cast<int>(id)};
  std::shared_ptr<StatusNotifierItem> item =
      StatusNotifierItem::Create([target](int code) { DeliverTrayTo(target, code); });
  if (item != nullptr) {
    g_object_unref(image);
    item->Set(DecodeIcoImages(ico, kTrayImageSide), ToUtf8(tip));
    tray_.push_back({window, id, callback_message, nullptr, std::move(item), tip});
    return true;
  }
  GtkStatusIcon* icon = gtk_status_icon_new();
  SetImageAndTip(icon, image, tip);
  g_object_unref(image);
  ConnectTarget(icon, "button-press-event", G_CALLBACK(OnPress), target);
  ConnectTarget(icon, "button-release-event", G_CALLBACK(OnRelease), target);
  ConnectTarget(icon, "popup-menu", G_CALLBACK(OnPopupMenu), target);
  gtk_status_icon_set_visible(icon, TRUE);
  tray_.push_back({window, id, callback_message, G_OBJECT(icon), nullptr, tip});
  return true;
}

bool GtkHost::DoModifyTrayIcon(WindowHandle window, std::uint32_t id, const platform::Bytes& ico,
                               const std::string& tip) {
  const auto entry = TrayEntryOf(window, id);
  if (entry == tray_.end()) return false;
  GdkPixbuf* image = TrayImage(ico);
  if (image == nullptr) return false;
  entry->tip = tip;
  if (entry->item != nullptr) entry->item->Set(DecodeIcoImages(ico, kTrayImageSide), ToUtf8(entry->tip));
  if (entry->icon != nullptr) SetImageAndTip(GTK_STATUS_ICON(entry->icon), image, entry->tip);
  g_object_unref(image);
  return true;
}

bool GtkHost::RemoveTrayIcon(WindowHandle window, std::uint32_t id) {
  const auto entry = TrayEntryOf(window, id);
  if (entry == tray_.end()) return false;
  if (entry->icon != nullptr) {
    gtk_status_icon_set_visible(GTK_STATUS_ICON(entry->icon), FALSE);
    g_object_unref(entry->icon);
  }
  tray_.erase(entry);
  return true;
}

void GtkHost::PopupTrayMenu(WindowHandle window) {
  NativeWindow* w = Find(window);
  if (w == nullptr || w->design->tray_menu.empty()) return;
  if (tray_menu_ != nullptr) gtk_widget_destroy(tray_menu_);
  tray_menu_ = gtk_menu_new();
  MarkAsProgramWindow(tray_menu_);
  const auto& items = w->design->tray_menu;
  for (size_t i = 0; i < items.size(); ++i) {
    GtkWidget* item = gtk_menu_item_new_with_label(ToUtf8(items[i].caption).c_str());
    ConnectTarget(item, "activate", G_CALLBACK(OnTrayMenuItem), {this, window, static_cast<int>(i)});
    gtk_menu_shell_append(GTK_MENU_SHELL(tray_menu_), item);
  }
  gtk_widget_show_all(tray_menu_);
  // Whether the right click came from the old notification area or from a
  // panel over the bus, the menu opens where the pointer is.
  // No event of ours started it (a panel asked over the bus, or the icon's
  // release has been handled), so the menu is placed at the pointer on the
  // root window, with a right-button release there as what triggered it:
  // the menu takes its pointer and keyboard grab from that.
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  GdkRectangle at{0, 0, 1, 1};
  if (pointer != nullptr) gdk_device_get_position(pointer, nullptr, &at.x, &at.y);
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
  GdkEvent* trigger = gdk_event_new(GDK_BUTTON_RELEASE);
  trigger->button.window = GDK_WINDOW(g_object_ref(root));
  trigger->button.time = GDK_CURRENT_TIME;
  trigger->button.button = GDK_BUTTON_SECONDARY;
  trigger->button.x = trigger->button.x_root = at.x;
  trigger->button.y = trigger->button.y_root = at.y;
  gdk_event_set_device(trigger, pointer);
  gtk_menu_popup_at_rect(GTK_MENU(tray_menu_), root, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
  gdk_event_free(trigger);
}

GtkWidget* GtkHost::TrayMenu() const {
  return tray_menu_ != nullptr && gtk_widget_get_visible(tray_menu_) ? tray_menu_ : nullptr;
}

void GtkHost::RemoveTrayIcons(WindowHandle window) {
  std::vector<std::uint32_t> ids;
  for (const TrayEntry& e : tray_) {
    if (e.window == window) ids.push_back(e.id);
  }
  for (std::uint32_t id : ids) RemoveTrayIcon(window, id);
}

std::vector<GtkHost::TrayEntry>::iterator GtkHost::TrayEntryOf(WindowHandle window, std::uint32_t id) {
  return std::find_if(tray_.begin(), tray_.end(), [&](const TrayEntry& e) { return e.window == window && e.id == id; });
}

GObject* GtkHost::TrayIconObject(WindowHandle window, std::uint32_t id) {
  const auto entry = TrayEntryOf(window, id);
  return entry != tray_.end() ? entry->icon : nullptr;
}

StatusNotifierItem* GtkHost::TrayItem(WindowHandle window, std::uint32_t id) {
  const auto entry = TrayEntryOf(window, id);
  return entry != tray_.end() ? entry->item.get() : nullptr;
}

bool GtkHost::OnlyUnreachableTrayIcons(WindowHandle window) {
  bool any = false;
  for (const TrayEntry& e : tray_) {
    if (e.window != window) continue;
    any = true;
    if (e.item != nullptr && e.item->Registered()) return false;
    if (e.icon != nullptr && gtk_status_icon_is_embedded(GTK_STATUS_ICON(e.icon))) return false;
  }
  return any;
}

std::string GtkHost::TrayTip(WindowHandle window, std::uint32_t id) {
  const auto entry = TrayEntryOf(window, id);
  return entry != tray_.end() ? entry->tip : std::string();
}

}  // namespace jlz::gtk
