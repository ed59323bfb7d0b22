// Our skin library, built as "SkinH_EL.dll" for the program to load by name.
// SkinH_Attach_Ex(skin file, password) reads a skin file and from then on
// draws every window of the process in that skin. On the GTK host a skin is
// a stylesheet with its palette, applied to every window of the screen.
//
// The skin file's format is in skin_file.h. A file that is missing, not a
// plain file, truncated or malformed, or whose stylesheet fails the check,
// applies nothing; the program goes on whatever the library returns.

#include <gtk/gtk.h>

#include "resources/skinlib/skin_file.h"

namespace {

enum Result : int { kApplied = 1, kNotApplied = 0 };

GtkCssProvider* g_skin = nullptr;  // the skin applied; replaced by a later attach

}  // namespace

extern "C" __attribute__((visibility("default"))) int SkinH_Attach_Ex(const char* skin_file, const char* password) {
  (void)password;  // our skins are not protected
  const std::optional<std::string> file = skinlib::ReadSkinFile(skin_file);
  const std::optional<std::string> css = file ? skinlib::StylesheetOf(*file) : std::nullopt;
  if (!css) return kNotApplied;
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return kNotApplied;
  GtkCssProvider* provider = gtk_css_provider_new();
  GError* error = nullptr;
  if (!gtk_css_provider_load_from_data(provider, css->data(), static_cast<gssize>(css->size()), &error)) {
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
