// The tray icon on today's desktops: on a private session bus started by
// the test, a StatusNotifierWatcher of the test's own takes the program's
// item, whose pictures and tip it reads and whose activation and context
// request come back as the event codes 1 and 3. With no watcher on the bus
// and no notification area, hiding the window minimises it instead.

#include <gio/gio.h>

#include <fstream>
#include <iterator>
#include <memory>

#include "gtk_test_support.h"
#include "platform/gtk/status_notifier.h"
#include "support/sni_watcher.h"
#include "test_designs.h"

namespace jlz::gtk::testing {
namespace {

constexpr std::uint32_t kId = 100;

platform::Bytes Fixture(const std::string& name) {
  std::ifstream in(std::string(JLZ_GTK_FIXTURES) + "/" + name, std::ios::binary);
  return platform::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A connection of its own to the test's bus, as a desktop's panel has.
GDBusConnection* Connect() {
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GDBusConnection* connection =
      g_dbus_connection_new_for_address_sync(address,
                                             GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                             nullptr, nullptr, nullptr);
  g_free(address);
  return connection;
}

// The test's panel: a watcher, and the calls a panel makes on an item.
class Watcher : public jlz::testing::SniWatcher {
 public:
  using SniWatcher::SniWatcher;

  // Calls a method of the item and waits (bounded) for its answer; the item
  // lives in this process, so the call must not block the main loop.
  GVariant* Call(const std::string& item, const char* interface, const char* method, GVariant* parameters) {
    struct Answer {
      bool done = false;
      GVariant* value = nullptr;
    } answer;
    g_dbus_connection_call(
        connection(), item.c_str(), "/StatusNotifierItem", interface, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* a = static_cast<Answer*>(data);
          a->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
          a->done = true;
        },
        &answer);
    PumpUntil([&] { return answer.done; });
    return answer.value;
  }
  GVariant* Property(const std::string& item, const char* name) {
    GVariant* reply =
        Call(item, "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
    if (reply == nullptr) return nullptr;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
  }
};

class TrayOnTheBus : public HostTest {
 protected:
  void SetUp() override {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    // Starting the bus points DBUS_SESSION_BUS_ADDRESS at it, and unsets
    // DISPLAY, which the windows still need.
    const std::string display = g_getenv("DISPLAY") != nullptr ? g_getenv("DISPLAY") : "";
    g_test_dbus_up(bus_);
    if (!display.empty()) g_setenv("DISPLAY", display.c_str(), TRUE);
    HostTest::SetUp();
    window = host->CreateNativeWindow(design, recorder);
    host->ShowNativeWindow(window, platform::ShowCommand::Show);
    panel_ = Connect();
    ASSERT_NE(panel_, nullptr) << "the test's bus did not start (is dbus-daemon installed?)";
  }
  void TearDown() override {
    HostTest::TearDown();
    if (panel_ != nullptr) {
      g_dbus_connection_close_sync(panel_, nullptr, nullptr);
      g_object_unref(panel_);
    }
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }

  platform::WindowDesign design = TimerDesign("Console", 0);
  Recorder recorder;
  platform::WindowHandle window = 0;
  GTestDBus* bus_ = nullptr;
  GDBusConnection* panel_ = nullptr;
};

TEST_F(TrayOnTheBus, TheWatcherTakesTheItemAndItsActionsBecomeEventCodes) {
  Watcher watcher(panel_);
  ASSERT_TRUE(host->AddTrayIcon(window, kId, 0x8064, Fixture("icon16_32.ico"), "霁蓝舟建站用户端"));
  StatusNotifierItem* item = host->TrayItem(window, kId);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(host->TrayIconObject(window, kId), nullptr) << "no second icon in the old notification area";
  ASSERT_TRUE(PumpUntil([&] { return item->Registered(); }));
  ASSERT_EQ(watcher.items, std::vector<std::string>{item->BusName()});

  GVariant* pixmaps = watcher.Property(item->BusName(), "IconPixmap");
  ASSERT_NE(pixmaps, nullptr);
  ASSERT_GE(g_variant_n_children(pixmaps), 1u);
  gint width = 0, height = 0;
  GVariant* bytes = nullptr;
  g_variant_get_child(pixmaps, 0, "(ii@ay)", &width, &height, &bytes);
  EXPECT_EQ(width, 16);
  EXPECT_EQ(height, 16);
  gsize size = 0;
  const auto* argb = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &size, 1));
  ASSERT_EQ(size, 16u * 16u * 4u);
  EXPECT_EQ(std::vector<guint8>(argb, argb + 4), (std::vector<guint8>{0xFF, 0xFF, 0x00, 0x00}))
      << "opaque red, alpha first: the 16-pixel image";
  g_variant_unref(bytes);
  g_variant_unref(pixmaps);
  GVariant* tip = watcher.Property(item->BusName(), "ToolTip");
  ASSERT_NE(tip, nullptr);
  const gchar* title = nullptr;
  g_variant_get_child(tip, 2, "&s", &title);
  EXPECT_EQ(std::string(title), Utf8("霁蓝舟建站用户端"));
  g_variant_unref(tip);

  for (const char* method : {"Activate", "SecondaryActivate", "ContextMenu"}) {
    GVariant* reply = watcher.Call(item->BusName(), "org.kde.StatusNotifierItem", method, g_variant_new("(ii)", 5, 5));
    ASSERT_NE(reply, nullptr) << method;
    g_variant_unref(reply);
  }
  EXPECT_EQ(recorder.tray, (std::vector<int>{1, 3}));

  host->ShowNativeWindow(window, platform::ShowCommand::Hide);
  EXPECT_FALSE(host->IsWindowVisible(window)) << "the icon brings it back, so it hides";
}

// While a dialog of ours runs its loop (a message box, the save dialog),
// the icon's clicks do nothing, as the program's disabled windows take
// none: the console must not go from under the dialog.
TEST_F(TrayOnTheBus, TheIconsClicksAreRefusedWhileADialogIsUp) {
  Watcher watcher(panel_);
  ASSERT_TRUE(host->AddTrayIcon(window, kId, 0x8064, Fixture("icon16_32.ico"), "tip"));
  StatusNotifierItem* item = host->TrayItem(window, kId);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return item->Registered(); }));
  bool clicked = false;
  const auto click = [&] {
    GVariant* reply =
        watcher.Call(item->BusName(), "org.kde.StatusNotifierItem", "Activate", g_variant_new("(ii)", 5, 5));
    clicked = reply != nullptr;
    if (reply != nullptr) g_variant_unref(reply);
  };
  struct During {
    std::function<void()> act;
  } during{[&] {
    click();
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w != nullptr; w = w->next) {
      if (GTK_IS_MESSAGE_DIALOG(w->data)) gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
    }
    g_list_free(windows);
  }};
  g_timeout_add(
      200,
      [](gpointer data) {
        static_cast<During*>(data)->act();
        return G_SOURCE_REMOVE;
      },
      &during);
  host->ShowMessageBox("box", "title", platform::MessageIcon::None);
  EXPECT_TRUE(clicked) << "the panel's click did not reach the item";
  EXPECT_TRUE(recorder.tray.empty()) << "a click on the icon went through while the box was up";
  click();
  EXPECT_EQ(recorder.tray, std::vector<int>{1}) << "the icon takes clicks again after the box";
}

// A panel that restarts (or a desktop that changes its panel) gives up the
// watcher's name and takes it again: the item registers with the new one.
TEST_F(TrayOnTheBus, AWatcherThatComesBackTakesTheItemAgain) {
  auto first = std::make_unique<Watcher>(panel_);
  ASSERT_TRUE(host->AddTrayIcon(window, kId, 0x8064, Fixture("icon16_32.ico"), "tip"));
  StatusNotifierItem* item = host->TrayItem(window, kId);
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return item->Registered(); }));
  first.reset();
  ASSERT_TRUE(PumpUntil([&] { return !item->Registered(); })) << "with no watcher the item is out of the user's reach";
  Watcher second(panel_);
  ASSERT_TRUE(PumpUntil([&] { return item->Registered(); }));
  EXPECT_EQ(second.items, std::vector<std::string>{item->BusName()});
}

TEST_F(TrayOnTheBus, WithNoTrayAtAllHidingMinimisesInstead) {
  // No watcher on this bus, and Xvfb has no notification area.
  ASSERT_TRUE(host->AddTrayIcon(window, kId, 0x8064, Fixture("icon16_32.ico"), "tip"));
  EXPECT_EQ(host->TrayItem(window, kId), nullptr);
  ASSERT_NE(host->TrayIconObject(window, kId), nullptr) << "the old notification area is the fallback";
  Settle();
  host->ShowNativeWindow(window, platform::ShowCommand::Hide);
  EXPECT_TRUE(host->IsWindowVisible(window));
  EXPECT_TRUE(host->IsWindowMinimised(window));
  // A window without a tray icon hides as before.
  ASSERT_TRUE(host->RemoveTrayIcon(window, kId));
  host->ShowNativeWindow(window, platform::ShowCommand::Hide);
  EXPECT_FALSE(host->IsWindowVisible(window));
}

}  // namespace
}  // namespace jlz::gtk::testing
