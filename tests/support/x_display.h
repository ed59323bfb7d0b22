#pragma once
// What the Linux host's display tests share with the X server: real input
// through xdotool, a window's X id, and pictures of windows saved to
// build/screenshots/ for a person to look at.

#include <cairo.h>
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

namespace jlz::testing {

// Runs the main loop until `done` holds or `max_ms` pass; whether it came to hold.
bool PumpUntil(const std::function<bool()>& done, int max_ms = 10000);
// Runs the main loop for `ms`.
void PumpFor(int ms);

// Runs "xdotool <arguments>" while the main loop keeps running, so that this
// process's windows answer it, then lets the loop run 100 ms more for the
// input to arrive; whether xdotool succeeded. It is ended after 10 s.
bool XdoTool(const std::string& arguments);
// The X window of a top-level widget, as xdotool names it.
std::string XWindowId(GtkWidget* window);

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
// Draws `window` as the toolkit paints it and saves the picture as
// build/screenshots/<name>.png (failing the test when it cannot); the
// picture, for a test that reads its pixels.
Surface WriteScreenshot(GtkWidget* window, const std::string& name);
// The X server's own picture of X window `x_window` ("root" for the whole
// screen), saved the same way: what a person sees, a web view's drawing
// included.
void CaptureScreenshot(const std::string& x_window, const std::string& name);

}  // namespace jlz::testing
