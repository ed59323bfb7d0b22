// How the skin looks: the login window on the GTK host without a skin and
// with "storm", drawn to pictures a person can compare (build/screenshots/),
// and checked where the skin must show.

#include <cairo.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/login_window.h"
#include "account/register_window.h"
#include "app/application.h"
#include "console/console_window.h"
#include "console/remittance_window.h"
#include "platform/gtk/gtk_host.h"
#include "platform/window.h"
#include "skin/skin.h"
#include "support/x_display.h"

namespace jlz::skin {
namespace {

namespace fs = std::filesystem;

// The login window's design without its creation handler, so that it can be
// shown before any skin is attached.
const platform::WindowDesign& PlainLoginWindow() {
  static const platform::WindowDesign design = [] {
    platform::WindowDesign d = account::LoginWindow();
    d.on_create = nullptr;
    return d;
  }();
  return design;
}

// Draws the window and saves it as `name`.png; the colour at the client
// area's top-left corner, as 0xRRGGBB.
std::uint32_t Shoot(gtk::GtkHost& host, platform::WindowHandle handle, const std::string& name) {
  for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
  const jlz::testing::Surface surface = jlz::testing::WriteScreenshot(host.Find(handle)->window, name);
  const auto* pixel = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface.get()) +
                                                             2 * cairo_image_surface_get_stride(surface.get())) +
                      2;
  return *pixel & 0xFFFFFF;
}

TEST(SkinLook, StormRedrawsTheLoginWindow) {
  // The host's folders inside this test's own folder.
  const fs::path home = fs::temp_directory_path() / ("jlz-skin-look-" + std::to_string(getpid()));
  fs::create_directories(home);
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("TMPDIR", (home / "tmp").c_str(), 1);
  fs::create_directories(home / "tmp");

  auto host = gtk::GtkHost::Create();
  ASSERT_NE(host, nullptr) << "needs a display: run under xvfb-run";
  app::Application app(*host);

  ASSERT_TRUE(app.LoadWindow(PlainLoginWindow()));
  const std::uint32_t plain = Shoot(*host, app.LiveWindow(PlainLoginWindow())->Handle(), "login_plain");
  app.DestroyWindow(*app.LiveWindow(PlainLoginWindow()));

  InstallSkinLibrary();
  ApplySkin(kProgramSkin);  // the real library, written to the host's system folder and loaded from there
  ASSERT_TRUE(app.LoadWindow(PlainLoginWindow()));
  const std::uint32_t storm = Shoot(*host, app.LiveWindow(PlainLoginWindow())->Handle(), "login_storm");
  app.DestroyWindow(*app.LiveWindow(PlainLoginWindow()));

  EXPECT_NE(plain, storm);
  EXPECT_EQ(storm, 0x2f3b48u) << std::hex << storm;  // storm's window background
  fs::remove_all(home);
}

// A program window's design without the handlers that would need the rest
// of the program, kept for the life of the test program.
const platform::WindowDesign& Bare(const platform::WindowDesign& design) {
  static std::vector<std::unique_ptr<platform::WindowDesign>> kept;
  auto copy = std::make_unique<platform::WindowDesign>(design);
  copy->on_create = nullptr;
  copy->on_destroy = nullptr;
  copy->on_tray = nullptr;
  for (auto& control : copy->controls) {
    control.on_event = nullptr;
    if (control.kind == platform::ControlKind::Timer) control.period = 0;
  }
  kept.push_back(std::move(copy));
  return *kept.back();
}

// The temporary folder as the test program found it, before a test points
// TMPDIR into its own folder.
const fs::path kTemp = fs::temp_directory_path();

// Every program window in storm, drawn for the side-by-side comparison with
// the Windows skin library under Wine (build/screenshots/storm_*.png).
TEST(SkinLook, StormDrawsEveryProgramWindow) {
  const fs::path home = kTemp / ("jlz-skin-windows-" + std::to_string(getpid()));
  fs::create_directories(home / "tmp");
  setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  setenv("TMPDIR", (home / "tmp").c_str(), 1);
  auto host = gtk::GtkHost::Create();
  ASSERT_NE(host, nullptr) << "needs a display: run under xvfb-run";
  app::Application app(*host);
  InstallSkinLibrary();
  ApplySkin(kProgramSkin);
  // The colour at the client area's corner: storm's window background, or
  // its menu colour where a menu bar (a gradient from it) or a tab header stands.
  struct Shown {
    const char* name;
    const platform::WindowDesign& design;
    std::uint32_t corner;
    int slack;
  };
  const Shown windows[] = {{"login", Bare(account::LoginWindow()), 0x2f3b48, 0},
                           {"register", Bare(account::RegisterWindow()), 0x2f3b48, 0},
                           {"console", Bare(console::ConsoleWindow()), 0x3a4857, 4},
                           {"remittance", Bare(console::RemittanceWindow()), 0x3a4857, 0}};
  for (const Shown& w : windows) {
    ASSERT_TRUE(app.LoadWindow(w.design)) << w.name;
    const std::uint32_t corner = Shoot(*host, app.LiveWindow(w.design)->Handle(), std::string("storm_") + w.name);
    for (int shift = 0; shift < 24; shift += 8) {
      EXPECT_NEAR(static_cast<int>((corner >> shift) & 0xFF), static_cast<int>((w.corner >> shift) & 0xFF), w.slack)
          << w.name << " " << std::hex << corner;
    }
    app.DestroyWindow(*app.LiveWindow(w.design));
  }
  fs::remove_all(home);
}

}  // namespace
}  // namespace jlz::skin
