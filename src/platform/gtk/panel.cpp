// Drawing panels: a picture at its natural size from the top-left corner,
// repeated right and down until the panel is covered and cut at its edges.

#include "platform/gtk/controls.h"
#include "platform/gtk/picture.h"
#include "platform/gtk/pixbufs.h"
#include "platform/gtk/signals.h"

namespace jlz::gtk {
namespace {

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
  NativeControl* control = TargetControl(data);
  if (control == nullptr || control->picture == nullptr) return FALSE;
  cairo_set_source_surface(cr, control->picture, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  return FALSE;
}

}  // namespace

GtkWidget* MakePanel(const SignalTarget& target) {
  GtkWidget* area = gtk_drawing_area_new();
  ConnectTarget(area, "draw", G_CALLBACK(OnDraw), target);
  return area;
}

void GtkHost::SetPanelPicture(platform::WindowHandle window, int index, const platform::Bytes& picture) {
  NativeControl* control = FindControl(window, index);
  if (control == nullptr || control->design->kind != platform::ControlKind::DrawPanel) return;
  // The new picture replaces the old at once; one that cannot be shown leaves
  // the panel empty.
  if (control->picture != nullptr) cairo_surface_destroy(control->picture);
  control->picture = nullptr;
  if (std::optional<Image> image = DecodePicture(picture)) control->picture = ToSurface(*image);
  gtk_widget_queue_draw(control->widget);
}

}  // namespace jlz::gtk
