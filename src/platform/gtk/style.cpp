#include "platform/gtk/style.h"

#include <gtk/gtk.h>

namespace jlz::gtk {
namespace {

// The designs were drawn for the system font of a Chinese desktop at 9
// points with 3-pixel frames: the theme's roomier paddings and minimum sizes
// would not fit 24-pixel controls.
constexpr char kCss[] = R"css(
* {
  font-family: "Noto Sans CJK SC", "WenQuanYi Zen Hei", sans-serif;
  font-size: 9pt;
  -gtk-outline-radius: 0;
}
window, .jlz-client { background-color: #f0f0f0; color: #000000; }
entry {
  min-height: 0; min-width: 0; padding: 0 3px; border-radius: 0;
  border: 1px solid #7a7a7a; background-color: #ffffff; color: #000000; box-shadow: none;
}
entry:disabled { background-color: #f0f0f0; color: #6d6d6d; }
entry.jlz-read-only { background-color: #ffffff; color: #000000; }
button {
  min-height: 0; min-width: 0; padding: 0 4px; border-radius: 2px;
  border: 1px solid #adadad; background-image: none; background-color: #e1e1e1; box-shadow: none;
}
button:hover { background-color: #e5f1fb; border-color: #0078d7; }
button:active { background-color: #cce4f7; }
button.default { border-color: #0078d7; }
button label { padding: 0; }
frame > border { border-radius: 0; border-color: #d5dfe5; }
notebook > header > tabs > tab { min-height: 0; min-width: 0; padding: 2px 6px; }
notebook > header { padding: 0; }
notebook > stack { background-color: #ffffff; }
menubar { min-height: 0; padding: 0; background-color: #f0f0f0; box-shadow: none; }
menubar > menuitem { min-height: 0; padding: 0 7px; }
menu menuitem { min-height: 0; padding: 3px 10px; }
.jlz-link { color: #0000ff; }
)css";

}  // namespace

void MarkAsProgramWindow(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  gtk_style_context_add_class(gtk_widget_get_style_context(top != nullptr ? top : widget), "jlz-window");
}

void ApplyBaseStyle() {
  static bool applied = false;
  if (applied) return;
  GdkScreen* screen = gdk_screen_get_default();
  if (screen == nullptr) return;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
  applied = true;
}

}  // namespace jlz::gtk
