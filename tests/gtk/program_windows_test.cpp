// The program's own windows on the GTK host: every control stands where its
// design puts it, and a picture of each window is written for a person to
// look at (build/screenshots/).

#include <cairo.h>

#include <algorithm>
#include <filesystem>

#include "account/login_window.h"
#include "account/register_window.h"
#include "console/console_window.h"
#include "console/remittance_window.h"
#include "gtk_test_support.h"

namespace jlz::gtk::testing {
namespace {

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

class ProgramWindows : public HostTest, public ::testing::WithParamInterface<const platform::WindowDesign* (*)()> {};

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
