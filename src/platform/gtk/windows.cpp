// Top-level windows: creation from a design, frame and place, the keys and
// mouse actions the designs ask for, showing, hiding, minimising, enabling,
// icons and destruction.

#include <algorithm>

#include "platform/gtk/focus.h"
#include "platform/gtk/gtk_host.h"
#include "platform/gtk/menus.h"
#include "platform/gtk/pixbufs.h"
#include "platform/gtk/place_box.h"
#include "platform/gtk/signals.h"
#include "platform/gtk/style.h"
#include "platform/gtk/text.h"
#include "platform/gtk/window_sizes.h"
#include "platform/placement.h"

// Last: the X headers define names (None among them) that the seam uses.
#include <gdk/gdkx.h>

namespace jlz::gtk {
namespace {

using platform::WindowHandle;

// A design gives the outer size of a window with a fixed frame: a 3-pixel
// border on every side, a 19-pixel caption and, with a menu, a 20-pixel menu
// bar. The client area is what remains; the window manager draws its own frame
// around it.
constexpr int kBorder = 3;
constexpr int kCaption = 19;
constexpr int kMenuBar = 20;

GdkRectangle ScreenArea() {
  GdkRectangle area{0, 0, 1024, 768};
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor != nullptr) gdk_monitor_get_geometry(monitor, &area);
  return area;
}

// The frame's buttons and functions, set once the window has its X window.
void OnRealize(GtkWidget* widget, gpointer data) {
  const NativeWindow* window = TargetWindow(data);
  if (window == nullptr) return;
  const platform::WindowDesign& d = *window->design;
  int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE | GDK_DECOR_MENU;
  int functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
  if (d.minimise_box) decorations |= GDK_DECOR_MINIMIZE, functions |= GDK_FUNC_MINIMIZE;
  if (d.maximise_box) decorations |= GDK_DECOR_MAXIMIZE, functions |= GDK_FUNC_MAXIMIZE;
  if (d.resizable) decorations |= GDK_DECOR_RESIZEH, functions |= GDK_FUNC_RESIZE;
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  gdk_window_set_decorations(gdk_window, static_cast<GdkWMDecoration>(decorations));
  gdk_window_set_functions(gdk_window, static_cast<GdkWMFunction>(functions));
}

// The close box and Alt+F4 ask the program; the window itself stays until
// the program destroys it.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  const auto target = *static_cast<const SignalTarget*>(data);
  NativeWindow* window = TargetWindow(data);
  if (window == nullptr || !window->enabled) return TRUE;
  target.host->Deliver([target] {
    if (NativeWindow* w = target.host->Find(target.window)) w->events->OnCloseRequest();
  });
  return TRUE;
}

// Enter presses the default button unless the focus is on another button,
// which Enter then presses itself.
bool PressDefaultButton(NativeWindow& window) {
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window.window));
  if ((focus != nullptr && GTK_IS_BUTTON(focus)) || FocusInBrowser(window)) return false;
  for (const NativeControl& control : window.controls) {
    if (!control.design->default_button || control.widget == nullptr) continue;
    if (gtk_widget_is_sensitive(control.widget) && gtk_widget_is_visible(control.widget)) {
      gtk_button_clicked(GTK_BUTTON(control.widget));
    }
    return true;
  }
  return false;
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  const auto target = *static_cast<const SignalTarget*>(data);
  NativeWindow* window = TargetWindow(data);
  if (window == nullptr || !window->enabled) return TRUE;  // a disabled window takes no input
  if (event->keyval == GDK_KEY_Escape && window->design->escape_closes) {
    target.host->Deliver([target] {
      if (NativeWindow* w = target.host->Find(target.window)) w->events->OnCloseRequest();
    });
    return TRUE;
  }
  if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) return PressDefaultButton(*window);
  // Tab walks the design's order here, before the toolkit would walk the
  // screen's; in a page it is the page's own.
  const bool shift = (event->state & GDK_SHIFT_MASK) != 0;
  if (event->keyval == GDK_KEY_ISO_Left_Tab || (event->keyval == GDK_KEY_Tab && shift)) {
    return MoveFocus(*window, Direction::Backward);
  }
  if (event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_KP_Tab) return MoveFocus(*window, Direction::Forward);
  return FALSE;
}

// Without a window manager nobody minimises a window on X, and the
// toolkit's own idea of the state when a window is mapped is not the user's.
bool WindowManagerDecides(GtkWidget* widget) {
  GdkScreen* screen = gtk_widget_get_screen(widget);
  return !GDK_IS_X11_SCREEN(screen) || g_strcmp0(gdk_x11_screen_get_window_manager_name(screen), "unknown") != 0;
}

// A resizable window's size is kept half a second after the user last
// changed it, and again when it goes: a session that ends without closing
// the window still finds it at that size next time.
constexpr guint kKeepSizeDelayMs = 500;

void KeepSizeSoon(GtkHost& host, NativeWindow& window) {
  if (window.keep_size != 0) g_source_remove(window.keep_size);
  window.keep_size = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kKeepSizeDelayMs,
      [](gpointer data) {
        const auto* target = static_cast<const SignalTarget*>(data);
        if (NativeWindow* w = target->host->Find(target->window)) {
          w->keep_size = 0;
          RememberWindowSize(*target->host, *w);
        }
        return G_SOURCE_REMOVE;
      },
      new SignalTarget{&host, window.handle, -1}, [](gpointer data) { delete static_cast<SignalTarget*>(data); });
}

// The window manager's word on minimising counts only while the window is
// shown: hiding withdraws it, and the state it had must survive that.
gboolean OnWindowState(GtkWidget* widget, GdkEventWindowState* event, gpointer data) {
  NativeWindow* window = TargetWindow(data);
  if (window == nullptr || !gtk_widget_get_visible(widget) || !WindowManagerDecides(widget)) return FALSE;
  if ((event->new_window_state & GDK_WINDOW_STATE_WITHDRAWN) != 0) return FALSE;
  if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) != 0) {
    window->maximised = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    if (!window->size_key.empty()) KeepSizeSoon(*static_cast<const SignalTarget*>(data)->host, *window);
  }
  if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) != 0) {
    window->minimised = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  }
  return FALSE;
}

// The background of the client area: a press there moves the window where
// the design says so. Labels and frames pass presses through, as static
// controls do; buttons and edit boxes take their own.
gboolean OnBackgroundPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  NativeWindow* window = TargetWindow(data);
  if (window == nullptr || !window->design->drag_by_background || event->button != GDK_BUTTON_PRIMARY ||
      event->type != GDK_BUTTON_PRESS) {
    return FALSE;
  }
  gtk_window_begin_move_drag(GTK_WINDOW(window->window), event->button, static_cast<int>(event->x_root),
                             static_cast<int>(event->y_root), event->time);
  return TRUE;
}

GtkWidget* MakeToplevel(const platform::WindowDesign& design) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  MarkAsProgramWindow(window);
  gtk_window_set_title(GTK_WINDOW(window), ToUtf8(design.title).c_str());
  gtk_window_set_resizable(GTK_WINDOW(window), design.resizable ? TRUE : FALSE);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), !design.in_taskbar);
  const GdkRectangle screen = ScreenArea();
  const platform::Rect place = platform::PlaceOnScreen(design, screen.width, screen.height);
  gtk_window_move(GTK_WINDOW(window), screen.x + place.left, screen.y + place.top);
  return window;
}

void BuildContent(GtkHost& host, NativeWindow& w) {
  const platform::WindowDesign& design = *w.design;
  w.input = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(w.input), FALSE);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  int client_height = design.height - 2 * kBorder - kCaption;
  if (!design.menu.empty()) {
    // The bar gets exactly its 20 pixels: left to itself it asks for what
    // the theme's items want, and the window grows by those extra pixels.
    GtkWidget* strip = PlaceBoxNew();
    const platform::Rect bar_place{0, 0, std::max(1, design.width - 2 * kBorder), kMenuBar};
    gtk_widget_set_size_request(strip, bar_place.width, kMenuBar);
    // It spans a window the user made wider, as a menu bar does.
    PlaceBoxSetDesignSize(strip, bar_place.width, kMenuBar);
    PlaceBoxPut(strip, BuildMenuBar(host, w.handle, design.menu), bar_place, platform::Anchor::Fill);
    gtk_box_pack_start(GTK_BOX(column), strip, FALSE, FALSE, 0);
    client_height -= kMenuBar;
  }
  w.client = PlaceBoxNew();
  gtk_style_context_add_class(gtk_widget_get_style_context(w.client), "jlz-client");
  gtk_widget_set_size_request(w.client, std::max(1, design.width - 2 * kBorder), std::max(1, client_height));
  PlaceBoxSetDesignSize(w.client, std::max(1, design.width - 2 * kBorder), std::max(1, client_height));
  gtk_box_pack_start(GTK_BOX(column), w.client, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(w.input), column);
  gtk_container_add(GTK_CONTAINER(w.window), w.input);
}

// The size a resizable window was last given while neither maximised nor
// minimised: what it reopens at.
gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure*, gpointer data) {
  NativeWindow* window = TargetWindow(data);
  if (window == nullptr || window->size_key.empty() || window->minimised) return FALSE;
  GtkRequisition size{0, 0};
  gtk_window_get_size(GTK_WINDOW(widget), &size.width, &size.height);
  if (!window->maximised && (size.width != window->size.width || size.height != window->size.height)) {
    window->size = size;
    KeepSizeSoon(*static_cast<const SignalTarget*>(data)->host, *window);
  }
  return FALSE;
}

void ConnectWindowSignals(GtkHost& host, NativeWindow& w) {
  const SignalTarget target{&host, w.handle, -1};
  ConnectTarget(w.window, "realize", G_CALLBACK(OnRealize), target);
  ConnectTarget(w.window, "delete-event", G_CALLBACK(OnDelete), target);
  ConnectTarget(w.window, "key-press-event", G_CALLBACK(OnKeyPress), target);
  ConnectTarget(w.window, "window-state-event", G_CALLBACK(OnWindowState), target);
  ConnectTarget(w.window, "configure-event", G_CALLBACK(OnConfigure), target);
  ConnectTarget(w.input, "button-press-event", G_CALLBACK(OnBackgroundPress), target);
}

}  // namespace

WindowHandle GtkHost::CreateNativeWindow(const platform::WindowDesign& design, platform::WindowEvents& events) {
  auto owned = std::make_unique<NativeWindow>();
  NativeWindow& w = *owned;
  w.design = &design;
  w.events = &events;
  w.handle = tree_.Add(0, "JlzWindow");
  w.window = MakeToplevel(design);
  windows_[w.handle] = std::move(owned);
  BuildContent(*this, w);
  ConnectWindowSignals(*this, w);
  BuildControls(w);
  gtk_widget_show_all(w.input);
  for (size_t i = 0; i < w.controls.size(); ++i) {
    if (w.controls[i].widget != nullptr && !w.controls[i].design->visible) gtk_widget_hide(w.controls[i].widget);
    UpdateBrowserFocusability(*this, w, w.controls[i]);
  }
  if (!design.icon.empty()) SetWindowIcon(w.handle, design.icon);
  if (design.resizable) {
    // Kept now: a design may be gone before its window (a test's copy).
    w.size_key = design.name;
    RestoreWindowSize(*this, w);
  }
  return w.handle;
}

void GtkHost::DestroyNativeWindow(WindowHandle window) {
  const auto found = windows_.find(window);
  if (found == windows_.end()) return;
  // Taken out of the table first: signals that fire while GTK takes the
  // widgets down find no window and reach nobody.
  std::unique_ptr<NativeWindow> w = std::move(found->second);
  windows_.erase(found);
  StopTimers(*w);
  if (w->keep_size != 0) g_source_remove(w->keep_size);
  if (!w->size_key.empty()) RememberWindowSize(*this, *w);
  RemoveTrayIcons(window);
  DestroyControls(*w);
  tree_.Remove(window);
  gtk_widget_destroy(w->window);
}

void GtkHost::ShowNativeWindow(WindowHandle window, platform::ShowCommand command) {
  NativeWindow* w = Find(window);
  if (w == nullptr) return;
  GtkWindow* gtk_window = GTK_WINDOW(w->window);
  switch (command) {
    case platform::ShowCommand::Show:
      // Iconifying a hidden window makes it come back minimised.
      if (w->minimised) gtk_window_iconify(gtk_window);
      // A window opens on its first tab stop; shown again, it keeps its focus.
      if (gtk_window_get_focus(gtk_window) == nullptr) FocusFirstControl(*w);
      gtk_widget_show(w->window);
      if (!w->minimised) gtk_window_present(gtk_window);
      break;
    case platform::ShowCommand::Hide:
      // A window that only its tray icon brings back, where no tray shows
      // the icon, goes to the taskbar instead of out of the user's reach.
      if (OnlyUnreachableTrayIcons(window)) {
        ShowNativeWindow(window, platform::ShowCommand::Minimise);
        break;
      }
      gtk_widget_hide(w->window);
      break;
    case platform::ShowCommand::Restore:
      w->minimised = false;
      gtk_window_deiconify(gtk_window);
      gtk_widget_show(w->window);
      gtk_window_present(gtk_window);
      break;
    case platform::ShowCommand::Activate:
      if (!w->minimised && gtk_widget_get_visible(w->window)) gtk_window_present(gtk_window);
      break;
    case platform::ShowCommand::Minimise:
      w->minimised = true;
      gtk_window_iconify(gtk_window);
      break;
  }
}

void GtkHost::PresentProgram() {
  std::vector<WindowHandle> shown;
  for (const auto& [handle, w] : windows_) {
    if (gtk_widget_get_visible(w->window)) shown.push_back(handle);
  }
  if (shown.empty()) {
    for (const TrayEntry& e : tray_) shown.push_back(e.window);
  }
  for (const WindowHandle handle : shown) {
    ShowNativeWindow(handle, Find(handle)->minimised ? platform::ShowCommand::Restore : platform::ShowCommand::Show);
  }
}

bool GtkHost::IsWindowVisible(WindowHandle window) {
  NativeWindow* w = Find(window);
  return w != nullptr && gtk_widget_get_visible(w->window);
}

bool GtkHost::IsWindowMinimised(WindowHandle window) {
  NativeWindow* w = Find(window);
  return w != nullptr && w->minimised;
}

void GtkHost::EnableNativeWindow(WindowHandle window, bool enabled) {
  NativeWindow* w = Find(window);
  if (w == nullptr) return;
  w->enabled = enabled;
  gtk_widget_set_sensitive(w->input, enabled);
}

bool GtkHost::IsWindowEnabled(WindowHandle window) {
  NativeWindow* w = Find(window);
  return w != nullptr && w->enabled;
}

void GtkHost::SetWindowIcon(WindowHandle window, const platform::Bytes& ico) {
  NativeWindow* w = Find(window);
  if (w == nullptr) return;
  GList* list = nullptr;
  for (const Image& image : DecodeIcoImages(ico, 32)) {
    if (GdkPixbuf* pixbuf = ToPixbuf(image)) list = g_list_append(list, pixbuf);
  }
  gtk_window_set_icon_list(GTK_WINDOW(w->window), list);
  g_list_free_full(list, g_object_unref);
}

}  // namespace jlz::gtk
