// Our skin library, built as "SkinH_EL.dll" for the program to load by name.
// SkinH_Attach_Ex(skin file, password) reads a skin file and from then on
// draws every window of the process in that skin. On the GTK host a skin is
// a stylesheet with its palette, applied to every window of the screen.
//
// Skin file: the four bytes ".SHE", a 16-bit little-endian version (1), a
// 32-bit little-endian length, and that many bytes of UTF-8 stylesheet. A
// file that is missing, truncated or malformed applies nothing; the program
// goes on whatever the library returns.

#include <gtk/gtk.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kMaxSkinSize = 4 * 1024 * 1024;

enum Result : int { kApplied = 1, kNotApplied = 0 };

bool ReadSkinFile(const char* path, std::vector<char>& bytes) {
  if (path == nullptr || *path == '\0') return false;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + got);
    if (bytes.size() > kMaxSkinSize) break;
  }
  std::fclose(file);
  return bytes.size() <= kMaxSkinSize;
}

std::uint32_t Read32(const std::vector<char>& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

// The stylesheet of a well-formed skin file, or nothing.
bool StylesheetOf(const std::vector<char>& bytes, std::string& css) {
  if (bytes.size() < kHeaderSize || bytes[0] != '.' || bytes[1] != 'S' || bytes[2] != 'H' || bytes[3] != 'E')
    return false;
  const unsigned version = static_cast<std::uint8_t>(bytes[4]) | static_cast<std::uint8_t>(bytes[5]) << 8;
  if (version != 1) return false;
  const std::uint32_t length = Read32(bytes, 6);
  if (length != bytes.size() - kHeaderSize) return false;
  css.assign(bytes.begin() + kHeaderSize, bytes.end());
  return g_utf8_validate(css.data(), static_cast<gssize>(css.size()), nullptr) && css.find('\0') == std::string::npos;
}

GtkCssProvider* g_skin = nullptr;  // the skin applied; replaced by a later attach

}  // namespace

extern "C" __attribute__((visibility("default"))) int SkinH_Attach_Ex(const char* skin_file, const char* password) {
  (void)password;  // our skins are not protected
  std::vector<char> bytes;
  std::string css;
  if (!ReadSkinFile(skin_file, bytes) || !StylesheetOf(bytes, css)) return kNotApplied;
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return kNotApplied;
  GtkCssProvider* provider = gtk_css_provider_new();
  GError* error = nullptr;
  if (!gtk_css_provider_load_from_data(provider, css.data(), static_cast<gssize>(css.size()), &error)) {
    g_clear_error(&error);
    g_object_unref(provider);
    return kNotApplied;
  }
  if (g_skin != nullptr) {
    gtk_style_context_remove_provider_for_screen(screen, GTK_STYLE_PROVIDER(g_skin));
    g_object_unref(g_skin);
  }
  g_skin = provider;
  // Above the host's own base style, below anything a user sets.
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  return kApplied;
}
