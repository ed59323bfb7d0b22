// Drawing panels: a picture at its natural size from the top-left corner,
// repeated right and down until the panel is covered and cut at its edges;
// without one, the panel's text in its middle. A click reports an event.

#include "platform/gtk/controls.h"
#include "platform/gtk/picture.h"
#include "platform/gtk/pixbufs.h"
#include "platform/gtk/signals.h"
#include "platform/gtk/text.h"

namespace jlz::gtk {
namespace {

// Without a picture the panel shows its text, if any, in its middle.
void DrawText(GtkWidget* widget, cairo_t* cr, const std::string& text) {
  if (text.empty()) return;
  PangoLayout* layout = gtk_widget_create_pango_layout(widget, ToDisplayUtf8(text).c_str());
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  GdkRGBA colour;
  gtk_style_context_get_color(gtk_widget_get_style_context(widget), gtk_widget_get_state_flags(widget), &colour);
  gdk_cairo_set_source_rgba(cr, &colour);
  cairo_move_to(cr, (gtk_widget_get_allocated_width(widget) - width) / 2.0,
                (gtk_widget_get_allocated_height(widget) - height) / 2.0);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
}

gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  NativeControl* control = TargetControl(data);
  if (control == nullptr) return FALSE;
  if (control->picture == nullptr) {
    DrawText(widget, cr, control->text);
    return FALSE;
  }
  cairo_set_source_surface(cr, control->picture, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  return FALSE;
}

// A click (the primary button let go over the panel) is the panel's event.
gboolean OnRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button != GDK_BUTTON_PRIMARY || TargetControl(data) == nullptr) return FALSE;
  DeliverControlEvent(*static_cast<const SignalTarget*>(data));
  return TRUE;
}

}  // namespace

GtkWidget* MakePanel(const SignalTarget& target) {
  GtkWidget* area = gtk_drawing_area_new();
  gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  ConnectTarget(area, "draw", G_CALLBACK(OnDraw), target);
  ConnectTarget(area, "button-release-event", G_CALLBACK(OnRelease), target);
  return area;
}

bool GtkHost::SetPanelPicture(platform::WindowHandle window, int index, const platform::Bytes& picture) {
  NativeControl* control = FindControl(window, index);
  if (control == nullptr || control->design->kind != platform::ControlKind::DrawPanel) return false;
  // The new picture replaces the old at once; one that cannot be shown leaves
  // the panel empty.
  if (control->picture != nullptr) cairo_surface_destroy(control->picture);
  control->picture = nullptr;
  if (std::optional<Image> image = DecodePicture(picture)) control->picture = ToSurface(*image);
  gtk_widget_queue_draw(control->widget);
  return control->picture != nullptr;
}

}  // namespace jlz::gtk
