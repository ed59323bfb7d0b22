// The program's own windows on the GTK host, where the conformance table
// does not reach: every window has its designed outer size under the window
// manager's frame, Enter on a button of its own presses that one, and a
// picture of each window is written for a person to look at
// (build/screenshots/). Where each control stands, the tab order and the
// limits are the table's window.* rows, read from the screen.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "account/login_window.h"
#include "account/register_window.h"

#include "console/console_window.h"
#include "console/remittance_window.h"
#include "gtk_test_support.h"
#include "platform/placement.h"
#include "support/designs.h"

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

using jlz::testing::WithoutHandlers;
using jlz::testing::WriteScreenshot;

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
  WriteScreenshot(window.window, design.name);
}

// The names of the accessibles that `object`'s relation of `type` points to.
std::vector<std::string> RelationTargets(AtkObject* object, AtkRelationType type) {
  std::vector<std::string> names;
  AtkRelationSet* relations = atk_object_ref_relation_set(object);
  if (AtkRelation* relation = atk_relation_set_get_relation_by_type(relations, type)) {
    GPtrArray* targets = atk_relation_get_target(relation);
    for (guint i = 0; i < targets->len; ++i) {
      const gchar* name = atk_object_get_name(ATK_OBJECT(g_ptr_array_index(targets, i)));
      names.emplace_back(name != nullptr ? name : "");
    }
  }
  g_object_unref(relations);
  return names;
}

std::string NameOf(GtkWidget* widget) {
  const gchar* name = atk_object_get_name(gtk_widget_get_accessible(widget));
  return name != nullptr ? name : "";
}

// What a screen reader is told: the window's name, each edit box's caption
// (as its name and as the label it is labelled by), each picture's name,
// and that a link is a link.
TEST_P(ProgramWindows, ScreenReadersAreToldWhatEachControlIs) {
  const platform::WindowDesign design = WithoutHandlers(*GetParam()());
  NativeWindow& window = Open(design);
  EXPECT_NE(NameOf(window.window), "") << "the window has no name";
  for (size_t i = 0; i < design.controls.size(); ++i) {
    const platform::ControlDesign& control = design.controls[i];
    GtkWidget* widget = window.controls[i].widget;
    SCOPED_TRACE(Utf8(design.name) + "." + control.name);
    switch (control.kind) {
      case platform::ControlKind::Edit: {
        const int caption = platform::CaptionOf(design, static_cast<int>(i));
        ASSERT_GE(caption, 0) << "no label captions it";
        const std::string text = Utf8(design.controls[caption].caption);
        EXPECT_EQ(NameOf(widget), text);
        EXPECT_EQ(RelationTargets(gtk_widget_get_accessible(widget), ATK_RELATION_LABELLED_BY),
                  std::vector<std::string>{text});
        break;
      }
      case platform::ControlKind::DrawPanel: EXPECT_NE(NameOf(widget), "") << "a picture without a name"; break;
      case platform::ControlKind::HyperLink:
        EXPECT_EQ(atk_object_get_role(gtk_widget_get_accessible(widget)), ATK_ROLE_LINK);
        EXPECT_EQ(NameOf(widget), Utf8(control.caption));
        break;
      default: break;
    }
  }
  host->DestroyNativeWindow(window.handle);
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

GtkWidget* MenuBarIn(GtkWidget* widget) {
  if (GTK_IS_MENU_BAR(widget)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* child = children; child != nullptr && found == nullptr; child = child->next) {
    found = MenuBarIn(GTK_WIDGET(child->data));
  }
  g_list_free(children);
  return found;
}

// The console grows with its window, and its menu bar with it.
TEST_F(ProgramWindows, TheMenuBarSpansAWiderConsole) {
  const platform::WindowDesign design = WithoutHandlers(console::ConsoleWindow());
  NativeWindow& window = Open(design);
  GtkWidget* bar = MenuBarIn(window.window);
  ASSERT_NE(bar, nullptr);
  gtk_window_resize(GTK_WINDOW(window.window), design.width + 200, design.height + 50);
  EXPECT_TRUE(PumpUntil([&] { return gtk_widget_get_allocated_width(window.client) >= design.width + 150; }));
  Settle();
  EXPECT_EQ(gtk_widget_get_allocated_width(bar), gtk_widget_get_allocated_width(window.client));
  EXPECT_EQ(gtk_widget_get_allocated_height(bar), 20);
  host->DestroyNativeWindow(window.handle);
  Settle();
  std::filesystem::remove(kConfigOfOurOwn.folder / "jilanzhou" / "windows.ini");  // the size it kept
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

}  // namespace
}  // namespace jlz::gtk::testing
