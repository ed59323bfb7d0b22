/*
 * Defines a GtkFixed subclass whose preferred sizes are zero and whose size_allocate gives each
 * visible child its stored Rect instead of its request. Places and anchors ride on each child as
 * object data set by PlaceBoxPut; the design size and an optional origin widget ride on the box.
 * At allocation, the box's growth past its design size moves or stretches each place by its
 * anchor. The result is offset from the box's own allocation or from the origin widget's.
 */
#include "platform/gtk/place_box.h"

#include "platform/placement.h"

namespace jlz::gtk {
namespace {

constexpr char kPlaceKey[] = "jlz-place";
constexpr char kAnchorKey[] = "jlz-anchor";
constexpr char kDesignSizeKey[] = "jlz-design-size";

struct Origin {
  GtkWidget* widget;  // not owned: an ancestor of the box
  int dx;
  int dy;
};

struct JlzPlaceBox {
  GtkFixed parent;
};
struct JlzPlaceBoxClass {
  GtkFixedClass parent_class;
};

G_DEFINE_TYPE(JlzPlaceBox, jlz_place_box, GTK_TYPE_FIXED)

void NoSize(GtkWidget*, gint* minimum, gint* natural) {
  *minimum = *natural = 0;
}

struct AllocateContext {
  GtkAllocation origin;
  int grown_width = 0;  // what the box has beyond its design size
  int grown_height = 0;
};

// Children put without PlaceBoxPut have no place and are left unallocated, as are hidden ones.
void AllocateChild(GtkWidget* child, gpointer data) {
  if (!gtk_widget_get_visible(child)) return;
  const auto* place = static_cast<const platform::Rect*>(g_object_get_data(G_OBJECT(child), kPlaceKey));
  if (place == nullptr) return;
  const auto* context = static_cast<const AllocateContext*>(data);
  // GTK wants every child measured before it is allocated.
  GtkRequisition ignored;
  gtk_widget_get_preferred_size(child, &ignored, nullptr);
  const auto anchor = static_cast<platform::Anchor>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(child), kAnchorKey)));
  const platform::Rect r = platform::AnchoredPlace(*place, anchor, context->grown_width, context->grown_height);
  // With an origin at (10, 20) and an anchored place of left 5, top 6, the child gets x 15, y 26.
  GtkAllocation at{context->origin.x + r.left, context->origin.y + r.top, r.width, r.height};
  gtk_widget_size_allocate(child, &at);
}

void SizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  AllocateContext context{*allocation};
  if (const auto* size = static_cast<const GtkRequisition*>(g_object_get_data(G_OBJECT(widget), kDesignSizeKey))) {
    // A box designed at 400 by 300 and allocated 500 by 350 has grown 100 by 50; with no design
    // size set, growth stays zero.
    context.grown_width = allocation->width - size->width;
    context.grown_height = allocation->height - size->height;
  }
  if (const auto* origin = static_cast<const Origin*>(g_object_get_data(G_OBJECT(widget), "jlz-origin"))) {
    // The origin widget's allocation replaces the box's as the base, then moves by dx, dy.
    gtk_widget_get_allocation(origin->widget, &context.origin);
    context.origin.x += origin->dx;
    context.origin.y += origin->dy;
  }
  gtk_container_forall(GTK_CONTAINER(widget), AllocateChild, &context);
}

void jlz_place_box_class_init(JlzPlaceBoxClass* klass) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->get_preferred_width = NoSize;
  widget_class->get_preferred_height = NoSize;
  widget_class->size_allocate = SizeAllocate;
}

void jlz_place_box_init(JlzPlaceBox*) {}

}  // namespace

GtkWidget* PlaceBoxNew() {
  return GTK_WIDGET(g_object_new(jlz_place_box_get_type(), nullptr));
}

void PlaceBoxPut(GtkWidget* box, GtkWidget* child, const platform::Rect& place, platform::Anchor anchor) {
  g_object_set_data_full(G_OBJECT(child), kPlaceKey, new platform::Rect(place),
                         [](gpointer p) { delete static_cast<platform::Rect*>(p); });
  g_object_set_data(G_OBJECT(child), kAnchorKey, GINT_TO_POINTER(static_cast<int>(anchor)));
  // The position given to gtk_fixed_put does not place the child; SizeAllocate sets it from the
  // stored Rect.
  gtk_fixed_put(GTK_FIXED(box), child, place.left, place.top);
}

void PlaceBoxSetDesignSize(GtkWidget* box, int width, int height) {
  g_object_set_data_full(G_OBJECT(box), kDesignSizeKey, new GtkRequisition{width, height},
                         [](gpointer p) { delete static_cast<GtkRequisition*>(p); });
}

void PlaceBoxSetOrigin(GtkWidget* box, GtkWidget* origin, int dx, int dy) {
  g_object_set_data_full(G_OBJECT(box), "jlz-origin", new Origin{origin, dx, dy},
                         [](gpointer p) { delete static_cast<Origin*>(p); });
}

}  // namespace jlz::gtk
