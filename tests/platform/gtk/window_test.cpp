// Windows built from designs under a real X server, where the conformance
// table (tests/platform/conformance) does not reach: every kind of control
// at its place, the host's own class names, the close box, menus, hide and
// show, and a screenshot to look at.

#include <cairo.h>

#include <fstream>
#include <iterator>

#include "gtk_test_support.h"
#include "platform/edit_rules.h"
#include "platform/placement.h"
#include "test_designs.h"

namespace jlz::gtk::testing {
namespace {

using platform::ControlKind;
using platform::Rect;

// Where a control is, in the client area's pixels.
Rect DrawnPlace(NativeWindow& window, GtkWidget* widget) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, window.client, 0, 0, &x, &y);
  return {x, y, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
}

class WindowTest : public HostTest {
 protected:
  NativeWindow& Open(const platform::WindowDesign& design) {
    handle = host->CreateNativeWindow(design, recorder);
    host->ShowNativeWindow(handle, platform::ShowCommand::Show);
    NativeWindow* window = host->Find(handle);
    PumpUntil([&] { return gtk_widget_get_mapped(window->window); });
    Settle();
    return *window;
  }

  platform::WindowDesign design = EveryKindDesign();
  Recorder recorder;
  platform::WindowHandle handle = 0;
};

TEST_F(WindowTest, EveryControlStandsAtItsPlace) {
  NativeWindow& window = Open(design);
  EXPECT_EQ(gtk_widget_get_allocated_width(window.client), 400 - 6);
  EXPECT_EQ(gtk_widget_get_allocated_height(window.client), 300 - 25 - 20);
  for (int i = 0; i < kControlCount; ++i) {
    const auto& control = design.controls[i];
    if (control.kind == ControlKind::Timer || control.kind == ControlKind::TabPage || i == kSecondPageField) continue;
    EXPECT_EQ(DrawnPlace(window, window.controls[i].widget), platform::PlaceInClient(design, i)) << control.name;
  }
  EXPECT_EQ(host->ControlHandle(handle, kTimer), 0u);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(window.window)), Utf8(design.title).c_str());
}

TEST_F(WindowTest, WindowIsCentredOnTheScreen) {
  NativeWindow& window = Open(design);
  GdkRectangle screen;
  gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
  int x = 0, y = 0;
  gdk_window_get_root_origin(gtk_widget_get_window(window.window), &x, &y);
  // Without a window manager there is no frame: the client area stands
  // where the outer corner would.
  EXPECT_EQ(x, (screen.width - 400) / 2);
  EXPECT_EQ(y, (screen.height - 300) / 2);
}

// The children in creation order, the standard controls' class names and
// the registered messages are the table's (window.*.tree,
// tree.registered-messages); here the classes of the host's own making and
// the windows a browser hangs under its control.
TEST_F(WindowTest, TheHostsOwnClassesAndTheBrowsersWindows) {
  Open(design);
  const auto handle_of = [&](int i) { return host->ControlHandle(handle, i); };
  EXPECT_EQ(host->ReadClassName(handle, 256), "JlzWindow");
  EXPECT_EQ(host->ReadClassName(handle_of(kPanel), 256), "JlzDrawPanel");
  EXPECT_EQ(host->ReadClassName(handle_of(kBrowser), 256), "JlzHtmlViewer");
  EXPECT_EQ(host->ReadClassName(handle_of(kBrowser), 4), "Jlz");
  const auto document = host->AddTreeWindow(handle_of(kBrowser), "Internet Explorer_Server");
  EXPECT_EQ(host->FindNextChild(handle_of(kBrowser), 0), document);
  EXPECT_EQ(host->SendMessageWithTimeout(document, host->RegisterMessage("WM_HTML_GETOBJECT"), 0, 0, 1000), 0);
  host->DestroyNativeWindow(handle);
  EXPECT_EQ(host->ReadClassName(document, 256), "");
}

// Enter, Escape and the pages are the conformance table's (keys.enter-escape,
// pages.own-controls); here what it cannot reach: the close box, which the
// window manager draws, and keys and the close box on a disabled window.
TEST_F(WindowTest, TheCloseBoxAsksAndADisabledWindowTakesNoKeys) {
  design.escape_closes = false;
  NativeWindow& window = Open(design);
  gboolean ignored;
  g_signal_emit_by_name(window.window, "delete-event", gdk_event_new(GDK_DELETE), &ignored);
  Settle();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"close"}));
  EXPECT_TRUE(host->IsWindowVisible(handle));  // the program decides
  recorder.events.clear();
  host->EnableNativeWindow(handle, false);
  gtk_widget_grab_focus(window.controls[kEdit].widget);
  SendKey(window.window, GDK_KEY_Return);
  SendKey(window.window, GDK_KEY_Escape);
  g_signal_emit_by_name(window.window, "delete-event", gdk_event_new(GDK_DELETE), &ignored);
  Settle();
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_FALSE(gtk_widget_is_sensitive(window.controls[kDefaultButton].widget));
  host->EnableNativeWindow(handle, true);
  EXPECT_TRUE(gtk_widget_is_sensitive(window.controls[kDefaultButton].widget));
}

// The menu item at `path`, from the window's menu bar down.
GtkWidget* MenuItemAt(NativeWindow& window, const std::vector<int>& path) {
  // The window's column holds first the strip that gives the bar its height.
  GtkWidget* shell = gtk_bin_get_child(GTK_BIN(window.input));
  while (!GTK_IS_MENU_BAR(shell)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    shell = GTK_WIDGET(children->data);
    g_list_free(children);
  }
  GtkWidget* item = nullptr;
  for (int index : path) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(shell));
    item = GTK_WIDGET(g_list_nth_data(items, index));
    g_list_free(items);
    shell = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
  }
  return item;
}

TEST_F(WindowTest, MenuItemsReportTheirPath) {
  NativeWindow& window = Open(design);
  const std::vector<std::vector<int>> paths = {{0, 0}, {0, 1, 1}, {1, 0}, {0, 1}};
  for (const auto& path : paths) gtk_menu_item_activate(GTK_MENU_ITEM(MenuItemAt(window, path)));
  EXPECT_EQ(gtk_menu_item_get_label(GTK_MENU_ITEM(MenuItemAt(window, {0, 1, 1}))), Utf8("清空回收站"));
  // The submenu's own item has no action.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"menu 0 0", "menu 0 1 1", "menu 1 0"}));
}

TEST_F(WindowTest, MinimisedStateSurvivesHideAndShow) {
  Open(design);
  host->ShowNativeWindow(handle, platform::ShowCommand::Minimise);
  host->ShowNativeWindow(handle, platform::ShowCommand::Hide);
  Settle();
  EXPECT_FALSE(host->IsWindowVisible(handle));
  EXPECT_TRUE(host->IsWindowMinimised(handle));
  host->ShowNativeWindow(handle, platform::ShowCommand::Show);
  Settle();
  EXPECT_TRUE(host->IsWindowVisible(handle));
  EXPECT_TRUE(host->IsWindowMinimised(handle));
  host->ShowNativeWindow(handle, platform::ShowCommand::Restore);
  EXPECT_FALSE(host->IsWindowMinimised(handle));
}

// The captions of buttons, labels and group boxes are the table's
// (controls.program-captions); a tab's caption and a design's initial text
// are checked here.
TEST_F(WindowTest, TextsCrossAsGbk) {
  NativeWindow& window = Open(design);
  EXPECT_EQ(host->ControlText(handle, kEdit), "中文abc");
  host->SetControlText(handle, kFirstPage, "农业银行");
  EXPECT_EQ(host->ControlText(handle, kFirstPage), "农业银行");
  EXPECT_STREQ(
      gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(window.controls[kPages].widget), window.controls[kFirstPage].widget),
      Utf8("农业银行").c_str());
  EXPECT_TRUE(recorder.events.empty());
}

TEST_F(WindowTest, HyperlinkOpensOnlyWebAddressesThroughTheShell) {
  std::vector<std::string> opened;
  host->SetShellOpener([&](const std::string& uri) { opened.push_back(uri); });
  NativeWindow& window = Open(design);
  EmitButton(window.controls[kLink].widget, "button-release-event", GDK_BUTTON_RELEASE, 1,
             gtk_widget_get_window(window.controls[kLink].widget));
  Settle();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"control 12"}));
  for (const char* address : {"file:///bin/sh", "/usr/bin/xterm", "javascript:alert(1)", "http://a/\r\nb"}) {
    host->ShellOpen("open", address);
  }
  host->ShellOpen("print", "http://127.0.0.1:9/x");
  host->ShellOpen("open", "https://127.0.0.1:9/forum");
  // A mail address keeps what its user sees: no file attached, no one copied.
  host->ShellOpen("open", "mailto:a@example.com?attach=/etc/passwd&subject=Hi&cc=b@example.com");
  EXPECT_EQ(opened, (std::vector<std::string>{"http://127.0.0.1:9/register", "https://127.0.0.1:9/forum",
                                              "mailto:a@example.com?subject=Hi"}));
}

TEST_F(WindowTest, BackgroundDragsOnlyWhereTheDesignSaysSo) {
  for (bool drag : {false, true}) {
    design.drag_by_background = drag;
    NativeWindow& window = Open(design);
    EXPECT_EQ(EmitButton(window.input, "button-press-event", GDK_BUTTON_PRESS, 1, gtk_widget_get_window(window.input)),
              drag);
    host->DestroyNativeWindow(handle);
  }
}

TEST_F(WindowTest, IconComesFromIcoBytes) {
  std::ifstream in(std::string(JLZ_GTK_FIXTURES) + "/icon16_32.ico", std::ios::binary);
  design.icon.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  NativeWindow& window = Open(design);
  GList* icons = gtk_window_get_icon_list(GTK_WINDOW(window.window));
  ASSERT_EQ(g_list_length(icons), 2u);
  EXPECT_EQ(gdk_pixbuf_get_width(GDK_PIXBUF(icons->data)), 32);
  g_list_free(icons);
  host->SetWindowIcon(handle, {1, 2, 3});  // no icon in these bytes: the default icon
  EXPECT_EQ(gtk_window_get_icon_list(GTK_WINDOW(window.window)), nullptr);
}

TEST_F(WindowTest, ScreenshotShowsEveryControl) {
  NativeWindow& window = Open(design);
  host->SetControlText(handle, kEdit, "中文与ABC");
  Settle();
  const jlz::testing::Surface shot = jlz::testing::WriteScreenshot(window.window, "every_kind");
  cairo_surface_t* surface = shot.get();
  // The edit box's text was drawn: its area is not all one colour.
  const Rect edit = DrawnPlace(window, window.controls[kEdit].widget);
  int x0 = 0, y0 = 0;
  gtk_widget_translate_coordinates(window.client, window.window, 0, 0, &x0, &y0);
  const auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::set<std::uint32_t> colours;
  for (int y = edit.top + 4; y < edit.top + edit.height - 4; ++y) {
    for (int x = edit.left + 4; x < edit.left + edit.width - 4; ++x) {
      colours.insert(*reinterpret_cast<const std::uint32_t*>(data + (y0 + y) * stride + (x0 + x) * 4));
    }
  }
  EXPECT_GT(colours.size(), 2u);
}

// The look a label takes in a window: its font's size in points and whether
// its text is light (as on a dark theme).
struct LabelLook {
  double points = 0;
  bool light_text = false;
};
LabelLook LookOfFirstLabel(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    PangoFontDescription* font = nullptr;
    GdkRGBA colour;
    gtk_style_context_get(style, gtk_style_context_get_state(style), GTK_STYLE_PROPERTY_FONT, &font, nullptr);
    gtk_style_context_get_color(style, gtk_style_context_get_state(style), &colour);
    LabelLook look{pango_font_description_get_size(font) / double(PANGO_SCALE),
                   0.3 * colour.red + 0.6 * colour.green + 0.1 * colour.blue > 0.5};
    pango_font_description_free(font);
    return look;
  }
  if (!GTK_IS_CONTAINER(widget)) return {};
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  LabelLook found;
  for (GList* child = children; child != nullptr && found.points == 0; child = child->next) {
    found = LookOfFirstLabel(GTK_WIDGET(child->data));
  }
  g_list_free(children);
  return found;
}

// The program's compact style is for its own windows only: under a dark
// theme and a larger desktop font, GTK's save dialog keeps both, as it does
// in any other program, while the program's windows keep their design.
TEST_F(WindowTest, StockDialogsKeepTheDesktopsThemeAndFont) {
  GtkSettings* settings = gtk_settings_get_default();
  gchar* font_before = nullptr;
  gboolean dark_before = FALSE;
  g_object_get(settings, "gtk-font-name", &font_before, "gtk-application-prefer-dark-theme", &dark_before, nullptr);
  g_object_set(settings, "gtk-font-name", "Sans 13", "gtk-application-prefer-dark-theme", TRUE, nullptr);

  NativeWindow& window = Open(design);
  // As the download's save dialog is made (this file's literals are GBK).
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      Utf8("保存文件").c_str(), GTK_WINDOW(window.window), GTK_FILE_CHOOSER_ACTION_SAVE, Utf8("取消").c_str(),
      GTK_RESPONSE_CANCEL, Utf8("保存").c_str(), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), "download");
  gtk_widget_show_all(chooser);
  PumpUntil([&] { return gtk_widget_get_mapped(chooser); });
  gtk_window_move(GTK_WINDOW(chooser), 0, 0);
  gtk_window_resize(GTK_WINDOW(chooser), 760, 480);
  Settle();

  const LabelLook stock =
      LookOfFirstLabel(gtk_dialog_get_widget_for_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT));
  const LabelLook own = LookOfFirstLabel(window.controls[kDefaultButton].widget);
  EXPECT_DOUBLE_EQ(stock.points, 13);
  EXPECT_TRUE(stock.light_text);
  EXPECT_DOUBLE_EQ(own.points, 9);
  EXPECT_FALSE(own.light_text);
  jlz::testing::CaptureScreenshot(XWindowId(chooser), "save_dialog_dark_theme");
  jlz::testing::WriteScreenshot(window.window, "own_window_dark_theme");

  gtk_widget_destroy(chooser);
  g_object_set(settings, "gtk-font-name", font_before, "gtk-application-prefer-dark-theme", dark_before, nullptr);
  g_free(font_before);
}

}  // namespace
}  // namespace jlz::gtk::testing
