#include "platform/gtk/style.h"

#include <gtk/gtk.h>

namespace jlz::gtk {
namespace {

// The designs were drawn for the system font of a Chinese desktop at 9
// points with 3-pixel frames: the theme's roomier paddings and minimum sizes
// would not fit 24-pixel controls. Every rule holds only within the
// program's own windows (the class "jlz-window" that MarkAsProgramWindow
// gives a toplevel): GTK's stock dialogs, such as a download's save dialog,
// keep the user's theme and font.
constexpr char kCss[] = R"css(
.jlz-window, .jlz-window * {
  font-family: "Noto Sans CJK SC", "WenQuanYi Zen Hei", sans-serif;
  font-size: 9pt;
  -gtk-outline-radius: 0;
}
window.jlz-window, .jlz-client { background-color: #f0f0f0; color: #000000; }
.jlz-window entry {
  min-height: 0; min-width: 0; padding: 0 3px; border-radius: 0;
  border: 1px solid #7a7a7a; background-color: #ffffff; color: #000000; box-shadow: none;
}
.jlz-window entry:disabled { background-color: #f0f0f0; color: #6d6d6d; }
.jlz-window entry.jlz-read-only { background-color: #ffffff; color: #000000; }
.jlz-window button {
  min-height: 0; min-width: 0; padding: 0 4px; border-radius: 2px;
  border: 1px solid #adadad; background-image: none; background-color: #e1e1e1; box-shadow: none;
  color: #000000;
}
.jlz-window button:disabled { color: #6d6d6d; }
.jlz-window button:hover { background-color: #e5f1fb; border-color: #0078d7; }
.jlz-window button:active { background-color: #cce4f7; }
.jlz-window button.default { border-color: #0078d7; }
.jlz-window button label { padding: 0; }
.jlz-window frame > border { border-radius: 0; border-color: #d5dfe5; }
.jlz-window notebook > header > tabs > tab { min-height: 0; min-width: 0; padding: 2px 6px; }
.jlz-window notebook > header { padding: 0; background-color: #f0f0f0; }
.jlz-window notebook > header > tabs > tab { color: #000000; }
.jlz-window notebook > stack { background-color: #ffffff; }
.jlz-window menubar { min-height: 0; padding: 0; background-color: #f0f0f0; box-shadow: none; }
.jlz-window menubar > menuitem { min-height: 0; padding: 0 7px; color: #000000; }
.jlz-window menu menuitem { min-height: 0; padding: 3px 10px; }
.jlz-window .jlz-link { color: #0000ff; }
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
