// Windows built from designs under a real X server: every kind of control at
// its place, pages showing only their own controls, the window tree, keys,
// menus, hide and show, and a screenshot to look at.

#include <cairo.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "gtk_test_support.h"
#include "platform/edit_rules.h"
#include "test_designs.h"

namespace jlz::gtk::testing {
namespace {

using platform::ControlKind;
using platform::Rect;

// Where a control is, in the client area's pixels.
Rect PlaceInClient(NativeWindow& window, GtkWidget* widget) {
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(widget, window.client, 0, 0, &x, &y);
  return {x, y, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
}

// A control's place from the client area's corner: its own, moved by its
// group box's or by its page's and page control's.
Rect ExpectedPlace(const platform::WindowDesign& design, int index) {
  Rect place = design.controls[index].place;
  for (std::string parent = design.controls[index].parent; !parent.empty();) {
    const auto& holder =
        *std::find_if(design.controls.begin(), design.controls.end(), [&](const auto& c) { return c.name == parent; });
    place.left += holder.place.left;
    place.top += holder.place.top;
    parent = holder.parent;
  }
  return place;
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
    EXPECT_EQ(PlaceInClient(window, window.controls[i].widget), ExpectedPlace(design, i)) << control.name;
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

TEST_F(WindowTest, PagesShowOnlyTheirOwnControls) {
  NativeWindow& window = Open(design);
  GtkWidget* first = window.controls[kFirstPageLabel].widget;
  GtkWidget* second = window.controls[kSecondPageField].widget;
  EXPECT_TRUE(gtk_widget_get_mapped(first));
  EXPECT_FALSE(gtk_widget_get_mapped(second));
  gtk_notebook_set_current_page(GTK_NOTEBOOK(window.controls[kPages].widget), 1);
  PumpUntil([&] { return gtk_widget_get_mapped(second); });
  Settle();
  EXPECT_FALSE(gtk_widget_get_mapped(first));
  EXPECT_EQ(PlaceInClient(window, second), ExpectedPlace(design, kSecondPageField));
}

TEST_F(WindowTest, WindowTreeListsControlsInCreationOrder) {
  Open(design);
  const auto handle_of = [&](int i) { return host->ControlHandle(handle, i); };
  std::vector<platform::WindowHandle> top;
  for (auto child = host->FindNextChild(handle, 0); child != 0 && top.size() < 32;
       child = host->FindNextChild(handle, child)) {
    top.push_back(child);
  }
  EXPECT_EQ(top, (std::vector<platform::WindowHandle>{handle_of(kLabel), handle_of(kTransLabel), handle_of(kEdit),
                                                      handle_of(kDefaultButton), handle_of(kGroup), handle_of(kPages),
                                                      handle_of(kLink), handle_of(kPanel), handle_of(kBrowser)}));
  EXPECT_EQ(host->FindNextChild(handle_of(kGroup), 0), handle_of(kGroupLabel));
  EXPECT_EQ(host->FindNextChild(handle_of(kGroup), handle_of(kGroupLabel)), handle_of(kGroupEdit));
  EXPECT_EQ(host->FindNextChild(handle_of(kFirstPage), 0), handle_of(kFirstPageLabel));
  struct Case {
    int control;
    const char* class_name;
  };
  const Case cases[] = {
      {kLabel, "Static"},          {kEdit, "Edit"},   {kDefaultButton, "Button"}, {kGroup, "Button"},
      {kPages, "SysTabControl32"}, {kLink, "Static"}, {kPanel, "JlzDrawPanel"},   {kBrowser, "JlzHtmlViewer"}};
  for (const Case& c : cases) EXPECT_EQ(host->ReadClassName(handle_of(c.control), 256), c.class_name);
  EXPECT_EQ(host->ReadClassName(handle, 256), "JlzWindow");
  EXPECT_EQ(host->ReadClassName(handle_of(kBrowser), 4), "Jlz");
  // The browser host hangs its own windows under the control's.
  const auto document = host->AddTreeWindow(handle_of(kBrowser), "Internet Explorer_Server");
  EXPECT_EQ(host->FindNextChild(handle_of(kBrowser), 0), document);
  EXPECT_EQ(host->RegisterMessage("WM_HTML_GETOBJECT"), host->RegisterMessage("wm_html_getobject"));
  EXPECT_EQ(host->SendMessageWithTimeout(document, host->RegisterMessage("WM_HTML_GETOBJECT"), 0, 0, 1000), 0);
  host->DestroyNativeWindow(handle);
  EXPECT_EQ(host->ReadClassName(document, 256), "");
}

TEST_F(WindowTest, KeysCloseAndPressTheDefaultButton) {
  NativeWindow& window = Open(design);
  gtk_widget_grab_focus(window.controls[kEdit].widget);
  SendKey(window.window, GDK_KEY_Return);
  SendKey(window.window, GDK_KEY_Escape);
  Settle();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"control 3", "close"}));
  // A disabled window takes no keys and no close box.
  recorder.events.clear();
  host->EnableNativeWindow(handle, false);
  SendKey(window.window, GDK_KEY_Escape);
  gboolean ignored;
  g_signal_emit_by_name(window.window, "delete-event", gdk_event_new(GDK_DELETE), &ignored);
  Settle();
  EXPECT_TRUE(recorder.events.empty());
  EXPECT_FALSE(gtk_widget_is_sensitive(window.controls[kDefaultButton].widget));
  host->EnableNativeWindow(handle, true);
  EXPECT_TRUE(gtk_widget_is_sensitive(window.controls[kDefaultButton].widget));
}

TEST_F(WindowTest, EscapeClosesOnlyWhereTheDesignSaysSo) {
  design.escape_closes = false;
  NativeWindow& window = Open(design);
  SendKey(window.window, GDK_KEY_Escape);
  gboolean ignored;
  g_signal_emit_by_name(window.window, "delete-event", gdk_event_new(GDK_DELETE), &ignored);
  Settle();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"close"}));  // the close box only
  EXPECT_TRUE(host->IsWindowVisible(handle));                       // the program decides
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

TEST_F(WindowTest, TextsCrossAsGbk) {
  Open(design);
  EXPECT_EQ(host->ControlText(handle, kEdit), "中文abc");
  const std::vector<std::pair<int, std::string>> cases = {{kEdit, "新的文字"},
                                                          {kDefaultButton, "登陆中……"},
                                                          {kLabel, "密码："},
                                                          {kGroup, "分组"},
                                                          {kFirstPage, "农业银行"}};
  for (const auto& [index, text] : cases) {
    host->SetControlText(handle, index, text);
    EXPECT_EQ(host->ControlText(handle, index), text) << index;
  }
  NativeWindow& window = *host->Find(handle);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(window.controls[kDefaultButton].widget)), Utf8("登陆中……").c_str());
  EXPECT_STREQ(
      gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(window.controls[kPages].widget), window.controls[kFirstPage].widget),
      Utf8("农业银行").c_str());
  // The program's own text changes raise no change events.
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
  const int width = gtk_widget_get_allocated_width(window.window);
  const int height = gtk_widget_get_allocated_height(window.window);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(window.window, cr);
  cairo_destroy(cr);
  const std::string path = std::string(JLZ_GTK_SHOTS) + "/every_kind.png";
  std::filesystem::create_directories(JLZ_GTK_SHOTS);
  EXPECT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  // The edit box's text was drawn: its area is not all one colour.
  const Rect edit = PlaceInClient(window, window.controls[kEdit].widget);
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
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace jlz::gtk::testing
