/*
 * Publishes the program's tray icon as a StatusNotifierItem object on a session-bus connection of
 * its own. Create opens that connection and asks the bus daemon whether a watcher owns its
 * well-known name, and builds the item only then. The item registers its object and watches the
 * watcher's name; each time the name gains an owner, the item asks that watcher, asynchronously,
 * to list it, and the reply or the name's loss sets registered_. Set stores pictures and tip and
 * emits change signals, and the watcher then reads them back through OnGetProperty. Clicks arrive
 * through OnMethodCall and go to the Report callback.
 */
#include "platform/gtk/status_notifier.h"

#include "platform/vocabulary.h"

namespace jlz::gtk {
namespace {

constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
constexpr char kItemPath[] = "/StatusNotifierItem";
constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
// A bus call with no answer within two seconds fails, so the synchronous check in Create waits no
// longer than that.
constexpr int kBusTimeoutMs = 2000;

constexpr char kIntrospection[] = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewTitle"/>
  </interface>
</node>)xml";

// Parsed on the first call and kept for the process; the XML declares one interface, so index 0 is
// it, and a failed parse gives nullptr, which makes Create refuse the item.
GDBusInterfaceInfo* ItemInterface() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node != nullptr ? node->interfaces[0] : nullptr;
}

// A failed or timed-out call counts as no watcher, and Create then gives nullptr.
bool WatcherPresent(GDBusConnection* connection) {
  GVariant* reply =
      g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"),
                                  G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, nullptr);
  if (reply == nullptr) return false;
  gboolean present = FALSE;
  g_variant_get(reply, "(b)", &present);
  g_variant_unref(reply);
  return present != FALSE;
}

// A connection of the item's own to the session bus; nullptr without one.
GDBusConnection* OwnSessionConnection() {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (address == nullptr) return nullptr;
  // The message-bus flag makes the connection register with the daemon, which gives it the unique
  // name that BusName returns and that serves as the item's service.
  GDBusConnection* connection =
      g_dbus_connection_new_for_address_sync(address,
                                             GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                             nullptr, nullptr, nullptr);
  g_free(address);
  return connection;
}

}  // namespace

std::unique_ptr<StatusNotifierItem> StatusNotifierItem::Create(Report report) {
  GDBusConnection* connection = OwnSessionConnection();
  if (connection == nullptr) return nullptr;
  // The bus daemon answers this, never the watcher, so asking synchronously
  // cannot wait on this process itself.
  if (!WatcherPresent(connection) || ItemInterface() == nullptr) {
    // Closing before the last unref takes the unique name off the bus at once rather than whenever
    // the object is finalized.
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return nullptr;
  }
  // Built with new because the constructor is private and std::make_unique cannot reach it.
  return std::unique_ptr<StatusNotifierItem>(new StatusNotifierItem(connection, std::move(report)));
}

StatusNotifierItem::StatusNotifierItem(GDBusConnection* connection, Report report)
    : connection_(connection), cancellable_(g_cancellable_new()), report_(std::move(report)) {
  // GLib keeps the pointer to this table for as long as the object stays registered, hence static
  // storage; there is no set-property handler because every property is read-only.
  static const GDBusInterfaceVTable vtable{OnMethodCall, OnGetProperty, nullptr, {}};
  // object_ stays 0 when registration fails, and the destructor then skips unregistering.
  object_ = g_dbus_connection_register_object(connection_, kItemPath, ItemInterface(), &vtable, this, nullptr, nullptr);
  // The first answer tells of the watcher there is now; later ones of a
  // panel that restarted, which knows nothing of the items before it.
  watch_ = g_bus_watch_name_on_connection(connection_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, OnWatcherAppeared,
                                          OnWatcherVanished, this, nullptr);
}

void StatusNotifierItem::OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
  auto* item = static_cast<StatusNotifierItem*>(data);
  // The watcher may live in this very process (a test's), so the
  // registration is answered asynchronously.
  g_dbus_connection_call(item->connection_, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", g_dbus_connection_get_unique_name(item->connection_)), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, item->cancellable_, OnRegistered, item);
}

void StatusNotifierItem::OnWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
  // Only the flag drops here; the next owner of the name brings a fresh OnWatcherAppeared and a
  // new registration.
  static_cast<StatusNotifierItem*>(data)->registered_ = false;
}

StatusNotifierItem::~StatusNotifierItem() {
  // The watch goes first so no appear or vanish callback reaches the item while it is torn down,
  // and the cancel follows, so a pending OnRegistered sees G_IO_ERROR_CANCELLED.
  if (watch_ != 0) g_bus_unwatch_name(watch_);
  g_cancellable_cancel(cancellable_);
  if (object_ != 0) g_dbus_connection_unregister_object(connection_, object_);
  // Closing the connection takes its name off the bus: the watcher drops the item.
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
  g_object_unref(cancellable_);
}

void StatusNotifierItem::OnRegistered(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply != nullptr) g_variant_unref(reply);
  // A cancelled call's item is gone: `data` must not be touched.
  const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
  // True only for a reply without error: a refusal or a timeout after kBusTimeoutMs leaves the
  // item unregistered.
  if (!cancelled) static_cast<StatusNotifierItem*>(data)->registered_ = reply != nullptr;
  if (error != nullptr) g_error_free(error);
}

std::string StatusNotifierItem::BusName() const {
  return g_dbus_connection_get_unique_name(connection_);
}

void StatusNotifierItem::Set(const std::vector<Image>& images, const std::string& tip) {
  // Stored before the signals go out because the watcher answers them by reading properties, and
  // those read these fields.
  images_ = images;
  tip_ = tip;
  Emit("NewIcon");
  Emit("NewToolTip");
  Emit("NewTitle");
}

void StatusNotifierItem::Emit(const char* signal) {
  // With a null destination the signal is broadcast, so the watcher receives it without being
  // named.
  g_dbus_connection_emit_signal(connection_, nullptr, kItemPath, kItemInterface, signal, nullptr, nullptr);
}

void StatusNotifierItem::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                      GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
  auto* item = static_cast<StatusNotifierItem*>(data);
  // Every method is answered empty before anything is reported; Scroll and SecondaryActivate get
  // the reply and report nothing.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // A middle click and the wheel have no event on the original platform's icon.
  if (g_str_equal(method, "Activate")) item->report_(platform::kTrayLeftUp);
  if (g_str_equal(method, "ContextMenu")) item->report_(platform::kTrayRightUp);
}

// The icon's pictures as the protocol wants them: ARGB32 in network byte order.
GVariant* StatusNotifierItem::Pixmaps() const {
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  for (const Image& image : images_) {
    std::vector<guint8> argb;
    // Four bytes a pixel: a 16 by 16 picture reserves 1024.
    argb.reserve(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const std::uint32_t pixel = image.Pixel(x, y);
        // Shifts of 24, 16, 8 and 0 put the high byte first whatever the host's order: 0xFF102030
        // becomes FF 10 20 30.
        for (int shift = 24; shift >= 0; shift -= 8) argb.push_back(static_cast<guint8>(pixel >> shift));
      }
    }
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    // The @ay takes the floating byte array into the tuple, so it is not unreffed here.
    g_variant_builder_add(&pixmaps, "(ii@ay)", image.width, image.height, bytes);
  }
  return g_variant_builder_end(&pixmaps);
}

GVariant* StatusNotifierItem::OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                            const gchar* property, GError**, gpointer data) {
  const auto* item = static_cast<const StatusNotifierItem*>(data);
  const std::string name = property;
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string("jilanzhou");
  // The tip also serves as the title; NewTitle in Set tells the watcher to read it again.
  if (name == "Title") return g_variant_new_string(item->tip_.c_str());
  if (name == "Status") return g_variant_new_string("Active");
  if (name == "WindowId") return g_variant_new_int32(0);
  // An empty icon name leaves the icon to IconPixmap.
  if (name == "IconName") return g_variant_new_string("");
  if (name == "IconPixmap") return item->Pixmaps();
  if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
  if (name == "ToolTip") {
    // The tuple holds an icon name, pictures, a title and a body; only the title carries the tip,
    // with empty pictures and body.
    return g_variant_new("(s@a(iiay)ss)", "", g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                         item->tip_.c_str(), "");
  }
  return nullptr;
}

}  // namespace jlz::gtk
