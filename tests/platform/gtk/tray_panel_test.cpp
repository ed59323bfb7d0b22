// The notification-area icon (its image, its tip, and the event codes of
// synthesised mouse actions) and the drawing panel's tiling, pixel by pixel.

#define GDK_DISABLE_DEPRECATION_WARNINGS

#include <fstream>
#include <iterator>

#include "gtk_test_support.h"
#include "platform/gtk/picture.h"
#include "test_designs.h"

namespace jlz::gtk::testing {
namespace {

platform::Bytes Fixture(const std::string& name) {
  std::ifstream in(std::string(JLZ_GTK_FIXTURES) + "/" + name, std::ios::binary);
  return platform::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test a window built from TimerDesign("Console", 0), with `recorder` taking its
// events; the tests hang their icons on id 100.
class TrayTest : public HostTest {
 protected:
  // The bus address must be set before HostTest::SetUp starts the host, and the window can only be
  // created once the host exists.
  void SetUp() override {
    // These are the old notification area's icons: no session bus may offer
    // a StatusNotifierWatcher instead.
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/jlz-no-bus", TRUE);
    HostTest::SetUp();
    window = host->CreateNativeWindow(design, recorder);
  }
  GtkStatusIcon* Icon() { return GTK_STATUS_ICON(host->TrayIconObject(window, 100)); }

  // Held as a member, so the design outlives the window made from it for the whole fixture.
  platform::WindowDesign design = TimerDesign("Console", 0);
  Recorder recorder;
  platform::WindowHandle window = 0;
};

TEST_F(TrayTest, IconShowsTheSixteenPixelImageAndACutTip) {
  std::string tip;
  // This file's literals are GBK, so 40 copies of "霁" make 80 bytes. Cutting to 62 bytes keeps 31
  // whole two-byte characters.
  for (int i = 0; i < 40; ++i) tip += "霁";
  ASSERT_TRUE(host->AddTrayIcon(window, 100, 0x8064, Fixture("icon16_32.ico"), tip));
  // A second add under the same id is refused.
  EXPECT_FALSE(host->AddTrayIcon(window, 100, 0x8064, Fixture("icon16_32.ico"), tip));  // one icon per id
  GdkPixbuf* image = gtk_status_icon_get_pixbuf(Icon());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(image), 16);
  const guchar* pixel = gdk_pixbuf_get_pixels(image);
  // Byte 0 is the first pixel's red channel and byte 2 its blue.
  EXPECT_EQ(pixel[0], 0xFF);  // the 16-pixel image is the red one
  EXPECT_EQ(pixel[2], 0x00);
  EXPECT_EQ(host->TrayTip(window, 100), tip.substr(0, 62));
  gchar* shown = gtk_status_icon_get_tooltip_text(Icon());
  EXPECT_EQ(std::string(shown), Utf8(tip.substr(0, 62)));
  g_free(shown);

  EXPECT_TRUE(host->ModifyTrayIcon(window, 100, Fixture("picture.ico"), "霁蓝舟建站用户端"));
  EXPECT_EQ(host->TrayTip(window, 100), "霁蓝舟建站用户端");
  // Bitmap bytes are refused, and the tip set by the previous call stays.
  EXPECT_FALSE(host->ModifyTrayIcon(window, 100, Fixture("picture.bmp"), "x"));  // not an icon: unchanged
  EXPECT_EQ(host->TrayTip(window, 100), "霁蓝舟建站用户端");
  // With no image bytes, even a fresh id (101) gets no icon.
  EXPECT_FALSE(host->AddTrayIcon(window, 101, 0x8064, {}, "no icon"));
  EXPECT_TRUE(host->RemoveTrayIcon(window, 100));
  EXPECT_FALSE(host->RemoveTrayIcon(window, 100));
}

// Emits GTK's button signals on the status icon and compares the codes recorded. A double click
// arrives as GDK sends it: press, release, press, a 2BUTTON_PRESS, then release, and is expected
// as 1, 2, 1. A lone middle release gives no code.
TEST_F(TrayTest, MouseActionsBecomeEventCodes) {
  struct Action {
    const char* signal;
    GdkEventType type;
    guint button;
  };
  const Action press{"button-press-event", GDK_BUTTON_PRESS, 1}, release{"button-release-event", GDK_BUTTON_RELEASE, 1};
  const Action double_press{"button-press-event", GDK_2BUTTON_PRESS, 1};
  const Action right_press{"button-press-event", GDK_BUTTON_PRESS, 3};
  const Action right_release{"button-release-event", GDK_BUTTON_RELEASE, 3};
  const Action middle_release{"button-release-event", GDK_BUTTON_RELEASE, 2};
  struct Case {
    const char* what;
    std::vector<Action> actions;
    std::vector<int> codes;
  };
  const Case cases[] = {
      {"left click", {press, release}, {1}},
      {"right click", {right_press, right_release}, {3}},
      {"double click", {press, release, press, double_press, release}, {1, 2, 1}},
      {"middle click", {middle_release}, {}},
  };
  ASSERT_TRUE(host->AddTrayIcon(window, 100, 0x8064, Fixture("icon16_32.ico"), "tip"));
  for (const Case& c : cases) {
    // Cleared before each case, so each case is compared only against its own codes.
    recorder.tray.clear();
    for (const Action& a : c.actions) EmitButton(Icon(), a.signal, a.type, a.button);
    EXPECT_EQ(recorder.tray, c.codes) << c.what;
  }
  recorder.tray.clear();
  // Expects the same code 3 as a right click.
  g_signal_emit_by_name(Icon(), "popup-menu", 0u, GDK_CURRENT_TIME);  // the keyboard's context-menu request
  EXPECT_EQ(recorder.tray, std::vector<int>{3});
  host->DestroyNativeWindow(window);
  // Destroying the window removes its icon too.
  EXPECT_EQ(host->TrayIconObject(window, 100), nullptr);
}

class PanelTest : public HostTest {};

// The panel as drawn: 0xAARRGGBB per pixel (premultiplied; the pictures are opaque).
std::vector<std::uint32_t> DrawPanel(GtkWidget* panel, int width, int height) {
  // Renders the widget into a zero-filled ARGB32 surface of the given size. The flush must come
  // before reading the data. Rows are copied one stride at a time, because a row's stride may be
  // longer than width times 4.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(panel, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::vector<std::uint32_t> pixels;
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface) + y * stride);
    pixels.insert(pixels.end(), row, row + width);
  }
  cairo_surface_destroy(surface);
  return pixels;
}

// The fixtures are 5 by 3 pixels, judging by the x % 5 and y % 3 in the check. A 63 by 13 panel
// therefore holds 12 whole tiles across plus 3 columns, and 4 tiles down plus 1 row. Panel pixel
// (62, 12), for example, must equal picture pixel (2, 0).
TEST_F(PanelTest, PictureIsTiledFromTheTopLeftAndCutAtTheEdges) {
  const platform::WindowDesign design = EveryKindDesign();
  Recorder recorder;
  const auto window = host->CreateNativeWindow(design, recorder);
  host->ShowNativeWindow(window, platform::ShowCommand::Show);
  Settle();
  GtkWidget* panel = host->Find(window)->controls[kPanel].widget;
  ASSERT_EQ(gtk_widget_get_allocated_width(panel), 63);
  ASSERT_EQ(gtk_widget_get_allocated_height(panel), 13);
  for (const char* file : {"picture.bmp", "picture.gif", "picture8.pcx", "picture.ico"}) {
    const platform::Bytes bytes = Fixture(file);
    // The expected pixels come from decoding the same bytes, and the dereference assumes each
    // fixture decodes.
    const Image picture = *DecodePicture(bytes);
    host->SetPanelPicture(window, kPanel, bytes);
    const std::vector<std::uint32_t> drawn = DrawPanel(panel, 63, 13);
    int wrong = 0;
    for (int y = 0; y < 13; ++y) {
      for (int x = 0; x < 63; ++x) wrong += drawn[y * 63 + x] != picture.Pixel(x % 5, y % 3);
    }
    EXPECT_EQ(wrong, 0) << file;
  }
  // Bytes that are no picture replace the old one with nothing.
  host->SetPanelPicture(window, kPanel, {'G', 'I', 'F', '8', '9', 'a', 1, 2});
  const std::vector<std::uint32_t> empty = DrawPanel(panel, 63, 13);
  // Every pixel stays at the surface's zero fill, meaning nothing was drawn.
  EXPECT_EQ(std::count(empty.begin(), empty.end(), 0u), 63 * 13);
  // The window goes before `design`, a local, leaves scope.
  host->DestroyNativeWindow(window);  // before its design goes
}

}  // namespace
}  // namespace jlz::gtk::testing
