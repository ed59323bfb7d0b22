#pragma once
// A notification-area icon through the StatusNotifierItem protocol over the
// session bus, which today's desktops (GNOME Shell with its extension, KDE,
// and the Wayland ones) show where the old X11 notification area is gone.
// Each item has a bus connection of its own, so its unique name is its
// service and its object sits at the usual /StatusNotifierItem.

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/picture.h"

namespace jlz::gtk {

class StatusNotifierItem {
 public:
  // Called with the tray event code: 1 for an activation, 3 for a context request.
  using Report = std::function<void(int code)>;

  // An item registered (asynchronously) with the desktop's watcher, and
  // again with every watcher that takes the name later; nullptr when there
  // is no session bus or no watcher on it.
  static std::unique_ptr<StatusNotifierItem> Create(Report report);
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // The pictures of the icon (largest first) and its tip (UTF-8).
  void Set(const std::vector<Image>& images, const std::string& tip);
  // Whether the watcher took the item: the user can reach it.
  bool Registered() const { return registered_; }
  std::string BusName() const;

 private:
  StatusNotifierItem(GDBusConnection* connection, Report report);
  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data);
  static GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property,
                                 GError**, gpointer data);
  static void OnRegistered(GObject* source, GAsyncResult* result, gpointer data);
  // The watcher's name has an owner (at the start, or a panel that came
  // back after a restart), or has lost it.
  static void OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data);
  static void OnWatcherVanished(GDBusConnection*, const gchar*, gpointer data);
  GVariant* Pixmaps() const;
  void Emit(const char* signal);

  GDBusConnection* connection_;
  GCancellable* cancellable_;
  Report report_;
  guint object_ = 0;
  guint watch_ = 0;
  bool registered_ = false;
  std::vector<Image> images_;
  std::string tip_;
};

}  // namespace jlz::gtk
