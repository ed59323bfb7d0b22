// Controls: one maker per kind at its pixel place, their window-tree
// classes, and the properties the program changes at run time.

#include "platform/gtk/controls.h"

#include "platform/gtk/focus.h"
#include "platform/gtk/place_box.h"
#include "platform/gtk/signals.h"
#include "platform/gtk/text.h"
#include "platform/placement.h"

namespace jlz::gtk {
namespace {

using platform::ControlKind;
using platform::WindowHandle;

// data points at the SignalTarget the button was connected with, and the click is passed on with
// it.
void OnClicked(GtkButton*, gpointer data) {
  DeliverControlEvent(*static_cast<const SignalTarget*>(data));
}

GtkWidget* MakeLabel(GtkHost&, const SignalTarget&, NativeControl& c) {
  // Static text on one line, from the left and centred in the control's
  // height so that it lines up with the 24-pixel boxes beside it. Text wider
  // than the control is cut at its edge rather than wrapped: a caption such
  // as "密码：" is a few pixels wider than its 33-pixel label, and only the
  // empty half of the full-width colon falls outside.
  GtkWidget* label = gtk_label_new(ToDisplayUtf8(c.design->caption).c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label), 0.5f);
  gtk_label_set_single_line_mode(GTK_LABEL(label), FALSE);
  return label;
}

gboolean OnLinkRelease(GtkWidget*, GdkEventButton* event, gpointer data) {
  // With no control for the data, or for any button but the primary one, returning FALSE leaves
  // the release to other handlers.
  NativeControl* control = TargetControl(data);
  if (control == nullptr || event->button != GDK_BUTTON_PRIMARY) return FALSE;
  const auto& target = *static_cast<const SignalTarget*>(data);
  // A design address, when there is one, goes to ShellOpen before the control event is delivered;
  // returning TRUE marks the release as handled.
  if (!control->design->address.empty()) target.host->ShellOpen("open", control->design->address);
  DeliverControlEvent(target);
  return TRUE;
}

void OnLinkRealize(GtkWidget* widget, gpointer) {
  // The widget's GdkWindow exists only once it is realized, so the hand cursor is set from the
  // realize handler; the unref is skipped when no cursor was found.
  GdkCursor* hand = gdk_cursor_new_from_name(gtk_widget_get_display(widget), "pointer");
  gdk_window_set_cursor(gtk_widget_get_window(widget), hand);
  if (hand != nullptr) g_object_unref(hand);
}

GtkWidget* MakeHyperLink(GtkHost& host, const SignalTarget& target, NativeControl& c) {
  // A label cannot receive button events itself, so the event box takes them; with no visible
  // window of its own it paints nothing over the label.
  GtkWidget* box = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
  // The label is kept in c.caption so that SetControlText can change the link's text later.
  c.caption = MakeLabel(host, target, c);
  gtk_style_context_add_class(gtk_widget_get_style_context(c.caption), "jlz-link");
  // The label keeps its own reference to the attribute list, so this one is released at once.
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  gtk_label_set_attributes(GTK_LABEL(c.caption), attributes);
  pango_attr_list_unref(attributes);
  gtk_container_add(GTK_CONTAINER(box), c.caption);
  g_signal_connect(box, "realize", G_CALLBACK(OnLinkRealize), nullptr);
  ConnectTarget(box, "button-release-event", G_CALLBACK(OnLinkRelease), target);
  return box;
}

GtkWidget* MakeButton(GtkHost&, const SignalTarget& target, NativeControl& c) {
  GtkWidget* button = gtk_button_new_with_label(ToDisplayUtf8(c.design->caption).c_str());
  // The design's tab-stop and default-button flags decide whether the button may take the focus
  // and become the window's default.
  gtk_widget_set_can_focus(button, c.design->tab_stop);
  gtk_widget_set_can_default(button, c.design->default_button);
  ConnectTarget(button, "clicked", G_CALLBACK(OnClicked), target);
  return button;
}

// A group box is a frame under its controls, which are placed from its own
// top-left corner.
GtkWidget* MakeGroupBox(GtkHost&, const SignalTarget&, NativeControl& c) {
  // The place box is both the widget returned and c.children, where PlaceControl puts the controls
  // naming this group; c.caption keeps the frame so SetControlText can relabel it.
  c.children = PlaceBoxNew();
  c.caption = gtk_frame_new(ToDisplayUtf8(c.design->caption).c_str());
  PlaceBoxPut(c.children, c.caption, {0, 0, c.design->place.width, c.design->place.height});
  return c.children;
}

GtkWidget* MakePageControl(GtkHost&, const SignalTarget&, NativeControl&) {
  // The notebook starts empty and gains a page as each TabPage naming it is placed; its children
  // stays null, so other controls naming it go to the client area.
  return gtk_notebook_new();
}

GtkWidget* MakeTabPage(GtkHost&, const SignalTarget&, NativeControl& c) {
  // Stored in c.children so that PlaceControl puts controls naming this page inside it.
  return c.children = PlaceBoxNew();
}

GtkWidget* MakeEdit(GtkHost&, const SignalTarget& target, NativeControl& c) {
  return MakeEditBox(target, *c.design);
}

GtkWidget* MakeDrawPanel(GtkHost&, const SignalTarget& target, NativeControl&) {
  return MakePanel(target);
}

GtkWidget* MakeBrowser(GtkHost& host, const SignalTarget&, NativeControl& c) {
  // The design's caption is the browser's starting address; an empty one starts no load.
  return host.Browsers().CreateBrowser(host, c.handle, c.design->caption);
}

struct KindInfo {
  // Recorded in the window tree with the control's handle.
  const char* class_name;  // as GetClassNameA reports it
  // Builds the control's widget; null for a kind that gets no window.
  GtkWidget* (*make)(GtkHost&, const SignalTarget&, NativeControl&);
};

KindInfo InfoOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
    case ControlKind::TransLabel: return {"Static", MakeLabel};
    case ControlKind::HyperLink: return {"Static", MakeHyperLink};
    case ControlKind::Edit: return {"Edit", MakeEdit};
    case ControlKind::Button: return {"Button", MakeButton};
    case ControlKind::GroupBox: return {"Button", MakeGroupBox};
    case ControlKind::PageControl: return {"SysTabControl32", MakePageControl};
    case ControlKind::TabPage: return {"JlzTabPage", MakeTabPage};
    case ControlKind::DrawPanel: return {"JlzDrawPanel", MakeDrawPanel};
    case ControlKind::Browser: return {"JlzHtmlViewer", MakeBrowser};
    // A timer, like any value the switch does not name, gets null members, which BuildControls
    // takes as no window.
    case ControlKind::Timer: return {nullptr, nullptr};
  }
  return {nullptr, nullptr};
}

// The group box, page control or page named as a control's parent, among
// those made before it.
NativeControl* ParentOf(NativeWindow& w, int index) {
  // Only earlier controls are searched, so a parent must come before its children in the design; a
  // same-named control of another kind is passed over, and the first match wins among duplicates.
  const std::string& name = w.controls[index].design->parent;
  if (name.empty()) return nullptr;
  for (int i = 0; i < index; ++i) {
    const ControlKind kind = w.controls[i].design->kind;
    const bool holds =
        kind == ControlKind::GroupBox || kind == ControlKind::PageControl || kind == ControlKind::TabPage;
    if (holds && w.controls[i].design->name == name) return &w.controls[i];
  }
  return nullptr;
}

}  // namespace

void GtkHost::BuildControls(NativeWindow& w) {
  const auto& designs = w.design->controls;
  // Sized up front so every design index has a slot, even the controls skipped below.
  w.controls.resize(designs.size());
  for (size_t i = 0; i < designs.size(); ++i) {
    NativeControl& c = w.controls[i];
    c.design = &designs[i];
    const KindInfo info = InfoOf(c.design->kind);
    if (info.make == nullptr) continue;  // a timer has no window
    const NativeControl* parent = ParentOf(w, static_cast<int>(i));
    // The handle is added under the parent's handle, or the window's, before the widget is made,
    // so a maker such as MakeBrowser can already use c.handle.
    c.handle = tree_.Add(parent != nullptr ? parent->handle : w.handle, info.class_name);
    // c.text keeps the GBK caption, which ControlText returns for every kind but an edit box.
    c.text = c.design->caption;
    // The target names the control by host, window handle and index, which the signal handlers use
    // to look the control up.
    c.widget = info.make(*this, SignalTarget{this, w.handle, static_cast<int>(i)}, c);
    gtk_widget_set_sensitive(c.widget, c.design->enabled);
    if (!c.design->tooltip.empty()) gtk_widget_set_tooltip_text(c.widget, ToDisplayUtf8(c.design->tooltip).c_str());
    // Placed after its widget exists, because PlaceControl puts c.widget into a box or a notebook.
    PlaceControl(w, static_cast<int>(i));
  }
  // Names come last, once every widget exists, since an edit's caption may be any control of the
  // window.
  NameForScreenReaders(w);
}

// Each edit box is labelled by its caption, a control without one takes
// its design's accessible name, and a link says it is one.
void GtkHost::NameForScreenReaders(NativeWindow& w) {
  const platform::WindowDesign& design = *w.design;
  AtkObject* window = gtk_widget_get_accessible(w.window);
  // The window takes the design's accessible name only when it has no title.
  if (design.title.empty() && !design.accessible_name.empty()) {
    atk_object_set_name(window, ToUtf8(design.accessible_name).c_str());
  }
  for (size_t i = 0; i < w.controls.size(); ++i) {
    NativeControl& c = w.controls[i];
    if (c.widget == nullptr) continue;
    if (c.design->kind == ControlKind::Edit) {
      // A negative index means no caption; the label check keeps a caption whose widget is not a
      // plain label, such as a link's event box, out of the relation.
      const int caption = platform::CaptionOf(design, static_cast<int>(i));
      // The relation ties the two; the name is what is read out first.
      if (caption >= 0 && GTK_IS_LABEL(w.controls[caption].widget)) {
        AtkObject* edit = gtk_widget_get_accessible(c.widget);
        AtkObject* label = gtk_widget_get_accessible(w.controls[caption].widget);
        atk_object_add_relationship(edit, ATK_RELATION_LABELLED_BY, label);
        atk_object_add_relationship(label, ATK_RELATION_LABEL_FOR, edit);
        atk_object_set_name(edit, ToUtf8(design.controls[caption].caption).c_str());
      }
    }
    // Set after the caption's name, so the design's own accessible name overrides it.
    if (!c.design->accessible_name.empty()) {
      atk_object_set_name(gtk_widget_get_accessible(c.widget), ToUtf8(c.design->accessible_name).c_str());
    }
    // Set after any accessible name, so a link is always named by its caption.
    if (c.design->kind == ControlKind::HyperLink) {
      AtkObject* link = gtk_widget_get_accessible(c.widget);
      atk_object_set_role(link, ATK_ROLE_LINK);
      atk_object_set_name(link, ToUtf8(c.design->caption).c_str());
    }
  }
}

void GtkHost::PlaceControl(NativeWindow& w, int index) {
  NativeControl& c = w.controls[index];
  NativeControl* parent = ParentOf(w, index);
  // A page needs a page control as parent; it becomes a notebook page whose new tab label is kept
  // in c.caption for SetControlText.
  if (c.design->kind == ControlKind::TabPage && parent != nullptr && parent->design->kind == ControlKind::PageControl) {
    // A page's controls are placed from the page control, moved by the page's own place.
    PlaceBoxSetOrigin(c.children, parent->widget, c.design->place.left, c.design->place.top);
    c.caption = gtk_label_new(ToDisplayUtf8(c.design->caption).c_str());
    gtk_notebook_append_page(GTK_NOTEBOOK(parent->widget), c.widget, c.caption);
    return;
  }
  // Only a page belongs in a page control; anything else named there stands in the client area.
  const bool holder = parent != nullptr && parent->children != nullptr;
  // A group box or page, anything with a children box, takes the control at its design place
  // without the anchor; otherwise the client area places it with its anchor.
  if (holder) {
    PlaceBoxPut(parent->children, c.widget, c.design->place);
  } else {
    PlaceBoxPut(w.client, c.widget, c.design->place, c.design->anchor);
  }
}

void GtkHost::DestroyControls(NativeWindow& w) {
  for (NativeControl& c : w.controls) {
    // A browser's factory hears of it only if a widget was made.
    if (c.design->kind == ControlKind::Browser && c.widget != nullptr) browsers_->DestroyBrowser(c.handle);
    if (c.picture != nullptr) cairo_surface_destroy(c.picture);
    // Cleared so that a second call cannot destroy the same surface twice.
    c.picture = nullptr;
  }
}

WindowHandle GtkHost::ControlHandle(WindowHandle window, int index) {
  NativeControl* c = FindControl(window, index);
  // 0 when FindControl finds no control for the window and index.
  return c != nullptr ? c->handle : 0;
}

void GtkHost::SetControlVisible(WindowHandle window, int index, bool visible) {
  NativeControl* c = FindControl(window, index);
  if (c == nullptr || c->widget == nullptr) return;
  gtk_widget_set_visible(c->widget, visible);
  // Showing or hiding a browser rechecks whether it may hold the focus; for other kinds the call
  // returns at once.
  UpdateBrowserFocusability(*this, *Find(window), *c);
}

void GtkHost::SetControlEnabled(WindowHandle window, int index, bool enabled) {
  NativeControl* c = FindControl(window, index);
  // A missing control, or one with no widget, is ignored.
  if (c != nullptr && c->widget != nullptr) gtk_widget_set_sensitive(c->widget, enabled);
}

void GtkHost::SetControlText(WindowHandle window, int index, const std::string& text) {
  NativeControl* c = FindControl(window, index);
  if (c == nullptr || c->widget == nullptr) return;
  // Updated for every kind, so ControlText returns the new text even where nothing shows it.
  c->text = text;
  const std::string shown = ToDisplayUtf8(text);
  switch (c->design->kind) {
    // SetEditText raises setting_text, so the typing rules and the change event stay out of the
    // program's own text.
    case ControlKind::Edit: SetEditText(*c, text); break;
    case ControlKind::Button: gtk_button_set_label(GTK_BUTTON(c->widget), shown.c_str()); break;
    case ControlKind::Label:
    case ControlKind::TransLabel: gtk_label_set_text(GTK_LABEL(c->widget), shown.c_str()); break;
    case ControlKind::HyperLink:
    case ControlKind::TabPage:
      if (c->caption != nullptr) gtk_label_set_text(GTK_LABEL(c->caption), shown.c_str());
      break;
    case ControlKind::GroupBox: gtk_frame_set_label(GTK_FRAME(c->caption), shown.c_str()); break;
    case ControlKind::DrawPanel: gtk_widget_queue_draw(c->widget); break;  // shown while it has no picture
    default: break;                                                        // kept as the window's text only
  }
}

std::string GtkHost::ControlText(WindowHandle window, int index) {
  NativeControl* c = FindControl(window, index);
  if (c == nullptr || c->widget == nullptr) return {};
  // An edit box is read from the entry, converted back to GBK, since typing changes it without
  // touching c.text.
  if (c->design->kind == ControlKind::Edit) return ToGbk(gtk_entry_get_text(GTK_ENTRY(c->widget)));
  return c->text;
}

void GtkHost::NavigateBrowser(WindowHandle window, int index, const std::string& address) {
  NativeControl* c = FindControl(window, index);
  // Anything but a browser control is ignored.
  if (c != nullptr && c->design->kind == ControlKind::Browser) browsers_->Navigate(c->handle, address);
}

platform::BrowserReport GtkHost::DoReadBrowser(WindowHandle window, int index) {
  NativeControl* c = FindControl(window, index);
  if (c == nullptr || c->design->kind != ControlKind::Browser) return {};
  // An empty report for a missing or non-browser control.
  return browsers_->Report(c->handle);
}

bool GtkHost::BrowserBusy(WindowHandle window, int index) {
  NativeControl* c = FindControl(window, index);
  // false for a missing or non-browser control; the placeholder factory keeps the base default of
  // false.
  return c != nullptr && c->design->kind == ControlKind::Browser && browsers_->Busy(c->handle);
}

}  // namespace jlz::gtk
