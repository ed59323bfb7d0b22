#pragma once
// The smallest StatusNotifierWatcher a desktop's panel could have, for the
// tests of the tray icon: on the connection it is given, it takes the
// well-known name and notes every item that registers; gone, it gives the
// name up, as a panel that quits or restarts does.

#include <gio/gio.h>

#include <string>
#include <vector>

namespace jlz::testing {

class SniWatcher {
 public:
  explicit SniWatcher(GDBusConnection* connection) : connection_(connection) {
    static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.kde.StatusNotifierWatcher'><method name='RegisterStatusNotifierItem'>"
        "<arg name='service' type='s' direction='in'/></method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable{
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           GDBusMethodInvocation* invocation, gpointer data) {
          const gchar* service = nullptr;
          g_variant_get(parameters, "(&s)", &service);
          static_cast<SniWatcher*>(data)->items.emplace_back(service);
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr,
        nullptr,
        {}};
    object_ = g_dbus_connection_register_object(connection_, "/StatusNotifierWatcher", node->interfaces[0], &vtable,
                                                this, nullptr, nullptr);
    Bus("RequestName", g_variant_new("(su)", kName, 4u));  // 4: do not queue
  }
  ~SniWatcher() {
    g_dbus_connection_unregister_object(connection_, object_);
    Bus("ReleaseName", g_variant_new("(s)", kName));
  }
  SniWatcher(const SniWatcher&) = delete;
  SniWatcher& operator=(const SniWatcher&) = delete;

  GDBusConnection* connection() const { return connection_; }

  std::vector<std::string> items;

 private:
  static constexpr const char* kName = "org.kde.StatusNotifierWatcher";

  // The bus daemon answers these, never an item of this process.
  void Bus(const char* method, GVariant* parameters) {
    GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, parameters, nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (reply != nullptr) g_variant_unref(reply);
  }

  GDBusConnection* connection_;
  guint object_ = 0;
};

}  // namespace jlz::testing
