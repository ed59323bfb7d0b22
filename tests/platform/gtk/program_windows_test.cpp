// The program's own windows on the GTK host: every window has its designed
// outer size, every control stands where its design puts it, the Tab key
// walks the tab stops in the design's order under real X input, and a
// picture of each window is written for a person to look at
// (build/screenshots/).

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "account/login_window.h"
#include "account/register_window.h"

#include "console/console_window.h"
#include "console/remittance_window.h"
#include "gtk_test_support.h"

namespace jlz::gtk::testing {
namespace {

// The console keeps the size it was left at in the user's configuration
// folder: here a folder of this run's own, so that a size kept on this
// machine neither changes what the tests see nor is changed by them.
struct ConfigOfOurOwn {
  ConfigOfOurOwn() { setenv("XDG_CONFIG_HOME", folder.c_str(), 1); }
  ~ConfigOfOurOwn() { std::filesystem::remove_all(folder); }
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("jlz-gtk-config-" + std::to_string(getpid()));
};
const ConfigOfOurOwn kConfigOfOurOwn;

using platform::ControlKind;
using platform::Rect;

// A design as it is, without the handlers that would need the rest of the
// program (the skin step, the page object, the tray icon).
platform::WindowDesign WithoutHandlers(const platform::WindowDesign& design) {
  platform::WindowDesign copy = design;
  copy.on_create = nullptr;
  copy.on_destroy = nullptr;
  copy.on_tray = nullptr;
  for (auto& control : copy.controls) {
    if (control.kind == ControlKind::Timer) control.period = 0;
  }
  return copy;
}

// The place a control's design gives, from the client area's corner.
Rect DesignedPlace(const platform::WindowDesign& design, const platform::ControlDesign& control) {
  Rect place = control.place;
  for (std::string parent = control.parent; !parent.empty();) {
    const auto& holder =
        *std::find_if(design.controls.begin(), design.controls.end(), [&](const auto& c) { return c.name == parent; });
    place.left += holder.place.left;
    place.top += holder.place.top;
    parent = holder.parent;
  }
  return place;
}

// Whether a control lies on a tab page other than the first, which is hidden.
bool OnLaterPage(const platform::WindowDesign& design, const platform::ControlDesign& control) {
  const auto first_page = std::find_if(design.controls.begin(), design.controls.end(),
                                       [](const auto& c) { return c.kind == ControlKind::TabPage; });
  for (std::string parent = control.parent; !parent.empty();) {
    const auto& holder =
        *std::find_if(design.controls.begin(), design.controls.end(), [&](const auto& c) { return c.name == parent; });
    if (holder.kind == ControlKind::TabPage && holder.name != first_page->name) return true;
    parent = holder.parent;
  }
  return control.kind == ControlKind::TabPage && control.name != first_page->name;
}

void WriteScreenshot(GtkWidget* window, const std::string& name) {
  const int width = gtk_widget_get_allocated_width(window);
  const int height = gtk_widget_get_allocated_height(window);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(window, cr);
  cairo_destroy(cr);
  std::filesystem::create_directories(JLZ_GTK_SHOTS);
  EXPECT_EQ(cairo_surface_write_to_png(surface, (std::string(JLZ_GTK_SHOTS) + "/" + name + ".png").c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

class ProgramWindows : public HostTest, public ::testing::WithParamInterface<const platform::WindowDesign* (*)()> {
 protected:
  // The window of the design, shown and settled.
  NativeWindow& Open(const platform::WindowDesign& design) {
    const platform::WindowHandle handle = host->CreateNativeWindow(design, events_);
    EXPECT_NE(handle, 0u);
    host->ShowNativeWindow(handle, platform::ShowCommand::Show);
    Settle();
    return *host->Find(handle);
  }

  Recorder events_;
};

// The window manager draws a 3-pixel border and a 19-pixel caption around
// what the toolkit allocates; a menu bar takes 20 pixels inside it.
TEST_P(ProgramWindows, TheWindowHasItsDesignedOuterSize) {
  const platform::WindowDesign design = WithoutHandlers(*GetParam()());
  NativeWindow& window = Open(design);
  EXPECT_EQ(gtk_widget_get_allocated_width(window.window) + 2 * 3, design.width) << design.name;
  EXPECT_EQ(gtk_widget_get_allocated_height(window.window) + 2 * 3 + 19, design.height) << design.name;
  if (!design.menu.empty()) {
    int y = 0;
    gtk_widget_translate_coordinates(window.client, window.window, 0, 0, nullptr, &y);
    EXPECT_EQ(y, 20) << "the menu bar's height";
  }
}

// The name of the control that holds the window's focus; "" for none.
std::string FocusedName(NativeWindow& window) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window.window));
  for (const NativeControl& control : window.controls) {
    if (control.widget != nullptr && control.widget == focus) return control.design->name;
  }
  return focus != nullptr ? G_OBJECT_TYPE_NAME(focus) : "";
}

// The window opens on its first tab stop, Tab walks them all in the order
// of the design and comes back to the first, Shift+Tab goes back, and no
// browser is ever among them.
class TabOrder : public ProgramWindows {};

TEST_P(TabOrder, TabWalksTheTabStopsInDesignOrder) {
  const platform::WindowDesign design = WithoutHandlers(*GetParam()());
  std::vector<std::string> stops;
  for (const auto& control : design.controls) {
    if (control.tab_stop && control.visible && control.enabled && control.kind != ControlKind::Browser) {
      stops.push_back(control.name);
    }
  }
  ASSERT_FALSE(stops.empty()) << design.name;
  NativeWindow& window = Open(design);
  ASSERT_TRUE(XdoTool("windowfocus --sync " + XWindowId(window.window)));
  EXPECT_EQ(FocusedName(window), stops.front()) << "the first focus of " << design.name;
  std::vector<std::string> walked;
  for (size_t i = 0; i < stops.size(); ++i) {
    ASSERT_TRUE(XdoTool("key Tab"));
    walked.push_back(FocusedName(window));
  }
  std::vector<std::string> expected(stops.begin() + 1, stops.end());
  expected.push_back(stops.front());
  EXPECT_EQ(walked, expected) << design.name;
  ASSERT_TRUE(XdoTool("key shift+Tab"));
  EXPECT_EQ(FocusedName(window), stops.back()) << design.name;
}

TEST_P(ProgramWindows, EveryControlStandsWhereItsDesignPutsIt) {
  const platform::WindowDesign design = WithoutHandlers(*GetParam()());
  Recorder events;
  const platform::WindowHandle handle = host->CreateNativeWindow(design, events);
  ASSERT_NE(handle, 0u);
  host->ShowNativeWindow(handle, platform::ShowCommand::Show);
  Settle();
  NativeWindow& window = *host->Find(handle);
  for (size_t i = 0; i < design.controls.size(); ++i) {
    const auto& control = design.controls[i];
    if (control.kind == ControlKind::Timer || OnLaterPage(design, control)) continue;
    GtkWidget* widget = window.controls[i].widget;
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(widget, window.client, 0, 0, &x, &y);
    const Rect placed{x, y, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
    // A browser placed outside the window cannot be measured there; a tab
    // page fills its page control below the tabs, whatever place it names.
    if (control.kind == ControlKind::Browser || control.kind == ControlKind::TabPage) continue;
    EXPECT_EQ(placed, DesignedPlace(design, control)) << design.name << "." << control.name;
  }
  WriteScreenshot(window.window, design.name);
  host->DestroyNativeWindow(handle);
}

// Enter in an edit box of the login window presses "登陆", its default
// button; on "注册", a button of its own, Enter presses that one.
TEST_F(ProgramWindows, EnterPressesTheDefaultButton) {
  const platform::WindowDesign design = WithoutHandlers(account::LoginWindow());
  NativeWindow& window = Open(design);
  const auto index = [&](const char* name) {
    const auto at =
        std::find_if(design.controls.begin(), design.controls.end(), [&](auto& c) { return c.name == name; });
    return "control " + std::to_string(at - design.controls.begin());
  };
  ASSERT_TRUE(XdoTool("windowfocus --sync " + XWindowId(window.window)));
  ASSERT_TRUE(XdoTool("key Tab Tab Return"));  // from the account box to the captcha box
  ASSERT_TRUE(XdoTool("key Tab Return"));      // on the register button
  EXPECT_EQ(events_.events, (std::vector<std::string>{index("loginButton"), index("registerButton")}));
}

// The size the console was left at comes from a file the user may edit, or
// find corrupt: one beyond the screen is cut to the monitor's work area, so
// the window stays on the screen and its browser draws no more than a screenful.
TEST_F(ProgramWindows, AKeptSizeBeyondTheScreenIsCutToTheWorkArea) {
  const platform::WindowDesign design = WithoutHandlers(console::ConsoleWindow());
  const std::filesystem::path folder = kConfigOfOurOwn.folder / "jilanzhou";
  std::filesystem::create_directories(folder);
  for (const auto& made : {kConfigOfOurOwn.folder, folder})
    std::filesystem::permissions(made, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  std::ofstream(folder / "windows.ini") << "[" << Utf8(design.name) << "]\nwidth=16384\nheight=16384\n";
  NativeWindow& window = Open(design);
  GdkRectangle area{};
  gdk_monitor_get_workarea(gdk_display_get_monitor(gdk_display_get_default(), 0), &area);
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(window.window), &width, &height);
  EXPECT_GT(width, design.width / 2);
  EXPECT_LE(width, area.width);
  EXPECT_LE(height, area.height);
  RecordProperty("fault", "a console size of 16384x16384 in the settings file (gtk_program_windows_test)");
  RecordProperty("bound", "cut to the monitor's work area");
  RecordProperty("measured", "opened at " + std::to_string(width) + "x" + std::to_string(height) + " on a " +
                                 std::to_string(area.width) + "x" + std::to_string(area.height) + " work area");
  host->DestroyNativeWindow(window.handle);
  std::filesystem::remove(folder / "windows.ini");
}

const platform::WindowDesign* Login() {
  return &account::LoginWindow();
}
const platform::WindowDesign* Register() {
  return &account::RegisterWindow();
}
const platform::WindowDesign* Console() {
  return &console::ConsoleWindow();
}
const platform::WindowDesign* Remittance() {
  return &console::RemittanceWindow();
}

INSTANTIATE_TEST_SUITE_P(All, ProgramWindows, ::testing::Values(Login, Register, Console, Remittance));
// The remittance window's boxes are read-only and no tab stops.
INSTANTIATE_TEST_SUITE_P(WithTabStops, TabOrder, ::testing::Values(Login, Register, Console));

}  // namespace
}  // namespace jlz::gtk::testing
