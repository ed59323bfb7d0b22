/*
 * Implements the display helpers: pumping the main loop against a deadline, running xdotool
 * without blocking that loop, naming a window's X id, and saving screenshots either drawn by GTK
 * into a cairo surface or taken from the X server by the import command. PumpFor and XdoTool both
 * build on PumpUntil, and both screenshot functions save through ShotPath under the
 * JLZ_SCREENSHOTS folder.
 */
#include "support/x_display.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

// Last: the X headers define names that other headers use.
#include <gdk/gdkx.h>

namespace jlz::testing {
namespace {

std::string ShotPath(const std::string& name) {
  // Creating the folder on every call lets the first shot of a fresh build succeed.
  std::filesystem::create_directories(JLZ_SCREENSHOTS);
  return std::string(JLZ_SCREENSHOTS) + "/" + name + ".png";
}

}  // namespace

bool PumpUntil(const std::function<bool()>& done, int max_ms) {
  const gint64 deadline = g_get_monotonic_time() + gint64{max_ms} * 1000;
  while (!done()) {
    if (g_get_monotonic_time() >= deadline) return false;
    // Handles up to 1000 pending events without blocking, then checks done before sleeping 2 ms.
    for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    if (done()) return true;
    g_usleep(2000);
  }
  // Reached only when done holds, including when it already held at the start.
  return true;
}

void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

bool XdoTool(const std::string& arguments) {
  const std::string command = "xdotool " + arguments;
  gchar** argv = nullptr;
  if (!g_shell_parse_argv(command.c_str(), nullptr, &argv, nullptr)) return false;
  GPid pid = 0;
  const gboolean started =
      g_spawn_async(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                    nullptr, &pid, nullptr);
  g_strfreev(argv);
  if (!started) return false;
  struct Outcome {
    bool done = false;
    int status = -1;
  } outcome;
  g_child_watch_add(
      pid,
      [](GPid child, gint status, gpointer data) {
        auto* o = static_cast<Outcome*>(data);
        o->done = true;
        o->status = status;
        g_spawn_close_pid(child);
      },
      &outcome);
  // xdotool ends in well under a second; ten are allowed, and then it is
  // ended so that its watch never outlives `outcome`.
  if (!PumpUntil([&] { return outcome.done; }, 10000)) {
    // After the kill the watch still has to fire before outcome goes out of scope, so the loop
    // runs up to 5 s more.
    kill(pid, SIGKILL);
    PumpUntil([&] { return outcome.done; }, 5000);
    return false;
  }
  PumpUntil([] { return false; }, 100);
  return g_spawn_check_wait_status(outcome.status, nullptr);
}

std::string XWindowId(GtkWidget* window) {
  return std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(window)));
}

Surface WriteScreenshot(GtkWidget* window, const std::string& name) {
  const int width = gtk_widget_get_allocated_width(window);
  const int height = gtk_widget_get_allocated_height(window);
  // The surface matches the widget's allocated size and is freed by cairo_surface_destroy when the
  // returned pointer goes.
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
  cairo_t* cr = cairo_create(surface.get());
  gtk_widget_draw(window, cr);
  cairo_destroy(cr);
  // Flushes the drawing before the PNG is written and before a caller reads pixels.
  cairo_surface_flush(surface.get());
  EXPECT_EQ(cairo_surface_write_to_png(surface.get(), ShotPath(name).c_str()), CAIRO_STATUS_SUCCESS) << name;
  return surface;
}

void CaptureScreenshot(const std::string& x_window, const std::string& name) {
  gint status = -1;
  // timeout bounds import at 10 s; the window id and the path are pasted into a command line that
  // is split at spaces.
  const std::string command = "timeout 10 import -window " + x_window + " " + ShotPath(name);
  const bool ran = g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr);
  EXPECT_TRUE(ran && g_spawn_check_wait_status(status, nullptr)) << name;
}

}  // namespace jlz::testing
