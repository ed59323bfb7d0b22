#include "platform/gtk/environment.h"

#include <glib.h>

#include <string_view>

namespace jlz::gtk {

DefaultDuring::DefaultDuring(const char* name, const char* value) : name_(name) {
  if (g_getenv(name) != nullptr) return;
  set_ = g_setenv(name, value, TRUE) != FALSE;
}

DefaultDuring::~DefaultDuring() {
  if (set_) g_unsetenv(name_);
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
