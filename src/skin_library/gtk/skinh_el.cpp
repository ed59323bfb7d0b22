// Our skin library, built as "SkinH_EL.dll" for the program to load by name.
// SkinH_Attach_Ex(skin file, password) reads a skin file and from then on
// draws every window of the program in that skin. On the GTK host a skin is
// a stylesheet with its palette, scoped to the windows the host marks as the
// program's own (the style class "jlz-window": its windows, message boxes
// and menus), so that GTK's stock dialogs (the file chooser of a download)
// keep the desktop theme their colours were chosen with.
//
// The skin file's format is in skin_file.h. A file that is missing, not a
// plain file, truncated or malformed, or whose stylesheet fails the check,
// applies nothing; the program goes on whatever the library returns.

#include <gtk/gtk.h>

#include <string>
#include <string_view>

#include "skin_library/skin_file.h"

namespace {

enum Result : int { kApplied = 1, kNotApplied = 0 };

GtkCssProvider* g_skin = nullptr;  // the skin applied; replaced by a later attach

constexpr std::string_view kProgramClass = ".jlz-window";

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r\n\f");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n\f") - first + 1);
}

// A selector that matches only within the program's windows: a toplevel's
// own node takes the class, anything else is looked for inside one.
std::string Scoped(std::string_view selector) {
  selector = Trim(selector);
  for (const std::string_view top : {"window", "dialog", "messagedialog"}) {
    if (selector.substr(0, top.size()) == top &&
        (selector.size() == top.size() ||
         std::string_view(" .:>#[").find(selector[top.size()]) != std::string_view::npos)) {
      return std::string(top) + std::string(kProgramClass) + std::string(selector.substr(top.size()));
    }
  }
  return std::string(kProgramClass) + " " + std::string(selector);
}

// The stylesheet with every rule's selectors scoped; comments are dropped,
// statements ending in ";" (at-rules) and rule bodies are kept as they are.
std::string ScopedToProgramWindows(std::string_view css) {
  const std::string plain = skinlib::WithoutComments(css);
  std::string out;
  for (std::size_t at = 0; at < plain.size();) {
    const std::size_t open = plain.find('{', at);
    if (open == std::string::npos) {
      out.append(plain, at);
      break;
    }
    const std::size_t statement = plain.rfind(';', open);
    if (statement != std::string::npos && statement >= at) {
      out.append(plain, at, statement + 1 - at);
      at = statement + 1;
    }
    std::size_t close = open + 1;
    for (int depth = 1; close < plain.size() && depth > 0; ++close) {
      depth += plain[close] == '{' ? 1 : plain[close] == '}' ? -1 : 0;
    }
    const std::string_view selectors(plain.data() + at, open - at);
    std::string scoped;
    for (std::size_t from = 0; from <= selectors.size();) {
      std::size_t comma = selectors.find(',', from);
      if (comma == std::string_view::npos) comma = selectors.size();
      if (!scoped.empty()) scoped += ", ";
      scoped += Scoped(selectors.substr(from, comma - from));
      from = comma + 1;
    }
    out += scoped + " " + plain.substr(open, close - open) + "\n";
    at = close;
  }
  return out;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int SkinH_Attach_Ex(const char* skin_file, const char* password) {
  (void)password;  // our skins are not protected
  const std::optional<std::string> file = skinlib::ReadSkinFile(skin_file);
  const std::optional<std::string> checked = file ? skinlib::StylesheetOf(*file) : std::nullopt;
  if (!checked) return kNotApplied;
  const std::string css = ScopedToProgramWindows(*checked);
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
