// The notification-area icon: a StatusNotifierItem where the desktop has a
// watcher for them (today's desktops), else GtkStatusIcon in the old X11
// notification area; the images of an icon file (16 pixels in the old
// area), a tip of at most 62 bytes, and mouse actions turned into the event
// codes of the icon's callback message. Where neither is shown, hiding the
// window would lose it: the window is minimised instead.

// GtkStatusIcon is the toolkit's notification-area icon on X11; it is marked
// deprecated in favour of desktop-specific protocols this host does not use.
#define GDK_DISABLE_DEPRECATION_WARNINGS

#include <algorithm>

#include "platform/common/seam_rules.h"
#include "platform/gtk/gtk_host.h"
#include "platform/gtk/pixbufs.h"
#include "platform/gtk/signals.h"
#include "platform/gtk/status_notifier.h"
#include "platform/gtk/text.h"

namespace jlz::gtk {
namespace {

using platform::WindowHandle;

constexpr int kTrayImageSide = 16;

void DeliverTrayTo(const SignalTarget& target, int code) {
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

void SetImageAndTip(GtkStatusIcon* icon, GdkPixbuf* image, const std::string& tip) {
  gtk_status_icon_set_from_pixbuf(icon, image);
  gtk_status_icon_set_tooltip_text(icon, ToUtf8(tip).c_str());
}

}  // namespace

bool GtkHost::AddTrayIcon(WindowHandle window, std::uint32_t id, std::uint32_t callback_message,
                          const platform::Bytes& ico, const std::string& tip) {
  if (Find(window) == nullptr || TrayEntryOf(window, id) != tray_.end()) return false;
  GdkPixbuf* image = TrayImage(ico);
  if (image == nullptr) return false;
  const std::string cut = common::CutTrayTip(tip);
  const SignalTarget target{this, window, static_cast<int>(id)};
  std::shared_ptr<StatusNotifierItem> item =
      StatusNotifierItem::Create([target](int code) { DeliverTrayTo(target, code); });
  if (item != nullptr) {
    g_object_unref(image);
    item->Set(DecodeIcoImages(ico, kTrayImageSide), ToUtf8(cut));
    tray_.push_back({window, id, callback_message, nullptr, std::move(item), cut});
    return true;
  }
  GtkStatusIcon* icon = gtk_status_icon_new();
  SetImageAndTip(icon, image, cut);
  g_object_unref(image);
  ConnectTarget(icon, "button-press-event", G_CALLBACK(OnPress), target);
  ConnectTarget(icon, "button-release-event", G_CALLBACK(OnRelease), target);
  ConnectTarget(icon, "popup-menu", G_CALLBACK(OnPopupMenu), target);
  gtk_status_icon_set_visible(icon, TRUE);
  tray_.push_back({window, id, callback_message, G_OBJECT(icon), nullptr, cut});
  return true;
}

bool GtkHost::ModifyTrayIcon(WindowHandle window, std::uint32_t id, const platform::Bytes& ico,
                             const std::string& tip) {
  const auto entry = TrayEntryOf(window, id);
  if (entry == tray_.end()) return false;
  GdkPixbuf* image = TrayImage(ico);
  if (image == nullptr) return false;
  entry->tip = common::CutTrayTip(tip);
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
