#include "platform/gtk/window_sizes.h"

#include <algorithm>
#include <string>

#include "platform/gtk/text.h"
#include "platform/gtk/user_folders.h"

namespace jlz::gtk {
namespace {

// A key file of a few lines; anything larger is not ours.
constexpr std::size_t kMaxFileBytes = std::size_t{64} * 1024;

// $XDG_CONFIG_HOME/jilanzhou/windows.ini (GBK), or empty when the folder is refused.
std::string SizesFile() {
  std::string config = g_get_user_config_dir();
  while (config.size() > 1 && config.back() == '/') config.pop_back();
  const std::string folder = PrivateFolder(config + "/jilanzhou", 1);  // a refusal is logged there
  return folder.empty() ? folder : folder + "/windows.ini";
}

GKeyFile* LoadSizes(GtkHost& host, const std::string& file) {
  GKeyFile* keys = g_key_file_new();
  if (file.empty()) return keys;
  if (const auto bytes = host.ReadFile(file, kMaxFileBytes)) {
    const std::string text(bytes->begin(), bytes->end());
    g_key_file_load_from_data(keys, text.data(), text.size(), G_KEY_FILE_NONE, nullptr);
  }
  return keys;
}

// The work area of the monitor the window will open on (the primary one,
// else the first): the screen less the desktop's panels.
GdkRectangle WorkArea() {
  GdkRectangle area{0, 0, 0, 0};
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return area;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

}  // namespace

void RestoreWindowSize(GtkHost& host, NativeWindow& window) {
  const std::string file = SizesFile();
  GKeyFile* keys = LoadSizes(host, file);
  const std::string group = ToUtf8(window.size_key);
  GError* error = nullptr;
  const int width = g_key_file_get_integer(keys, group.c_str(), "width", &error);
  const int height = error == nullptr ? g_key_file_get_integer(keys, group.c_str(), "height", &error) : 0;
  const bool maximised = g_key_file_get_boolean(keys, group.c_str(), "maximised", nullptr) != FALSE;
  g_clear_error(&error);
  g_key_file_free(keys);
  // A size below the design's cannot be had (the client area asks for
  // that much). The file is the user's to edit, or to find corrupt: a size
  // beyond the work area would put the window's edges off the screen, and
  // its browser would draw pages of that size.
  const GdkRectangle area = WorkArea();
  if (width > 0 && height > 0 && area.width > 0 && area.height > 0) {
    window.size = {std::min(width, area.width), std::min(height, area.height)};
    gtk_window_resize(GTK_WINDOW(window.window), window.size.width, window.size.height);
  }
  if (maximised) gtk_window_maximize(GTK_WINDOW(window.window));
}

void RememberWindowSize(GtkHost& host, const NativeWindow& window) {
  if (window.size.width <= 0 && !window.maximised) return;
  const std::string file = SizesFile();
  if (file.empty()) return;
  GKeyFile* keys = LoadSizes(host, file);
  const std::string group = ToUtf8(window.size_key);
  if (window.size.width > 0) {
    g_key_file_set_integer(keys, group.c_str(), "width", window.size.width);
    g_key_file_set_integer(keys, group.c_str(), "height", window.size.height);
  }
  g_key_file_set_boolean(keys, group.c_str(), "maximised", window.maximised ? TRUE : FALSE);
  gsize length = 0;
  gchar* text = g_key_file_to_data(keys, &length, nullptr);
  g_key_file_free(keys);
  host.WriteFile(file, platform::Bytes(text, text + length));  // a refusal is logged there
  g_free(text);
}

}  // namespace jlz::gtk
