#include "platform/gtk/environment.h"

#include <gdk/gdk.h>
#include <glib.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <string_view>

namespace jlz::gtk {

DefaultDuring::DefaultDuring(const char* name, const char* value) : name_(name) {
  if (g_getenv(name) != nullptr) return;
  set_ = g_setenv(name, value, TRUE) != FALSE;
}

DefaultDuring::~DefaultDuring() {
  if (set_) g_unsetenv(name_);
}

namespace {

// Set only when it differs: the environment is best left untouched once
// GTK's threads may read it, which is the usual case (the display opened
// is the one the environment names).
void SetIfDifferent(const char* variable, const char* value) {
  if (value != nullptr && g_strcmp0(g_getenv(variable), value) != 0) g_setenv(variable, value, TRUE);
}

}  // namespace

void ShareDisplayWithChildren() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return;
  const char* name = gdk_display_get_name(display);
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_DISPLAY(display)) SetIfDifferent("DISPLAY", name);
#endif
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) SetIfDifferent("WAYLAND_DISPLAY", name);
#endif
}

bool HasGraphicsDevice() {
  GDir* dri = g_dir_open("/dev/dri", 0, nullptr);
  if (dri == nullptr) return false;
  bool found = false;
  while (const gchar* entry = g_dir_read_name(dri)) {
    const std::string_view name(entry);
    if (name.starts_with("card") || name.starts_with("renderD")) {
      found = true;
      break;
    }
  }
  g_dir_close(dri);
  return found;
}

}  // namespace jlz::gtk
