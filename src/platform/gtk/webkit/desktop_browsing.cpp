#include "platform/gtk/webkit/desktop_browsing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "platform/common/browser_rules.h"
#include "platform/gtk/focus.h"
#include "platform/gtk/logging.h"
#include "platform/gtk/webkit/download_window.h"
#include "platform/gtk/webkit/engine_text.h"
#include "platform/gtk/webkit/gobject_ptr.h"
#include "platform/vocabulary.h"

namespace jlz::webkit {
namespace {

// The zoom levels of Ctrl+plus and Ctrl+minus, as desktop browsers step them.
constexpr std::array kZoomLevels{0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
constexpr int kLoadingLineHeight = 3;
constexpr guint kMouseBack = 8;
constexpr guint kMouseForward = 9;

// What a view keeps for its desktop browsing: the find bar, made on first use.
struct DesktopBrowsing {
  gtk::GtkHost* host = nullptr;
  GtkWidget* find_bar = nullptr;  // a popover over the view's top-right corner
  GtkWidget* find_entry = nullptr;
  // An address went to the desktop since the user last pressed a key or a
  // button in the view: the engine counts every window.open of one click's
  // handler as the user's, and a page could open any number of them.
  bool desktop_open_spent = false;
  // NavigateError's status for the page shown (0 when it loaded), and the
  // address that failed while the page for the failure (ours or the
  // engine's, loaded at that address) is still to start: it keeps the status.
  std::uint32_t navigate_error = 0;
  std::string error_page_address;
};

constexpr char kBrowsingKey[] = "jlz-desktop-browsing";

DesktopBrowsing& DesktopBrowsingOf(WebKitWebView* view) {
  return *static_cast<DesktopBrowsing*>(g_object_get_data(G_OBJECT(view), kBrowsingKey));
}

void StepZoom(WebKitWebView* view, int direction) {
  const double now = webkit_web_view_get_zoom_level(view);
  double next = now;
  if (direction > 0) {
    const auto up = std::find_if(kZoomLevels.begin(), kZoomLevels.end(), [&](double z) { return z > now + 0.01; });
    if (up != kZoomLevels.end()) next = *up;
  } else {
    const auto down = std::find_if(kZoomLevels.rbegin(), kZoomLevels.rend(), [&](double z) { return z < now - 0.01; });
    if (down != kZoomLevels.rend()) next = *down;
  }
  webkit_web_view_set_zoom_level(view, next);
}

// --- Find on the page ------------------------------------------------------

void Search(WebKitWebView* view, const char* text) {
  WebKitFindController* finder = webkit_web_view_get_find_controller(view);
  if (text == nullptr || *text == '\0') {
    webkit_find_controller_search_finish(finder);
    return;
  }
  const guint32 options = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
  webkit_find_controller_search(finder, text, options, G_MAXUINT);
}

void OnFindChanged(GtkSearchEntry* entry, gpointer data) {
  Search(WEBKIT_WEB_VIEW(data), gtk_entry_get_text(GTK_ENTRY(entry)));
}

// Enter finds the next match, Shift+Enter the one before.
gboolean OnFindKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter) return FALSE;
  WebKitFindController* finder = webkit_web_view_get_find_controller(WEBKIT_WEB_VIEW(data));
  if ((event->state & GDK_SHIFT_MASK) != 0) {
    webkit_find_controller_search_previous(finder);
  } else {
    webkit_find_controller_search_next(finder);
  }
  return TRUE;
}

void OnFindClosed(GtkPopover*, gpointer data) {
  auto* view = WEBKIT_WEB_VIEW(data);
  webkit_find_controller_search_finish(webkit_web_view_get_find_controller(view));
  gtk_widget_grab_focus(GTK_WIDGET(view));
}

// The find bar goes before its view: closing it on the way must not reach
// a view that is being finalised.
void OnViewDestroy(GtkWidget* view, gpointer) {
  DesktopBrowsing& browsing = DesktopBrowsingOf(WEBKIT_WEB_VIEW(view));
  if (browsing.find_bar == nullptr) return;
  g_signal_handlers_disconnect_by_data(browsing.find_bar, view);
  gtk_widget_destroy(browsing.find_bar);
  browsing.find_bar = browsing.find_entry = nullptr;
}

void OpenFindBar(WebKitWebView* view) {
  DesktopBrowsing& browsing = DesktopBrowsingOf(view);
  if (browsing.find_bar == nullptr) {
    browsing.find_bar = gtk_popover_new(GTK_WIDGET(view));
    gtk_popover_set_position(GTK_POPOVER(browsing.find_bar), GTK_POS_BOTTOM);
    browsing.find_entry = gtk_search_entry_new();
    gtk_entry_set_placeholder_text(GTK_ENTRY(browsing.find_entry), "在页面中查找");
    gtk_entry_set_width_chars(GTK_ENTRY(browsing.find_entry), 20);
    gtk_container_add(GTK_CONTAINER(browsing.find_bar), browsing.find_entry);
    gtk_widget_show(browsing.find_entry);
    g_signal_connect(browsing.find_entry, "search-changed", G_CALLBACK(OnFindChanged), view);
    g_signal_connect(browsing.find_entry, "key-press-event", G_CALLBACK(OnFindKey), view);
    g_signal_connect(browsing.find_entry, "stop-search",
                     G_CALLBACK(+[](GtkSearchEntry*, gpointer bar) { gtk_popover_popdown(GTK_POPOVER(bar)); }),
                     browsing.find_bar);
    g_signal_connect(browsing.find_bar, "closed", G_CALLBACK(OnFindClosed), view);
  }
  const GdkRectangle corner{std::max(0, gtk_widget_get_allocated_width(GTK_WIDGET(view)) - 110), 0, 1, 1};
  gtk_popover_set_pointing_to(GTK_POPOVER(browsing.find_bar), &corner);
  gtk_popover_popup(GTK_POPOVER(browsing.find_bar));
  gtk_widget_grab_focus(browsing.find_entry);
  gtk_editable_select_region(GTK_EDITABLE(browsing.find_entry), 0, -1);
}

// --- Keys and buttons ------------------------------------------------------

bool OnControlKey(WebKitWebView* view, guint key) {
  switch (key) {
    case GDK_KEY_r:
    case GDK_KEY_R: webkit_web_view_reload(view); return true;
    case GDK_KEY_plus:
    case GDK_KEY_equal:
    case GDK_KEY_KP_Add: StepZoom(view, 1); return true;
    case GDK_KEY_minus:
    case GDK_KEY_underscore:
    case GDK_KEY_KP_Subtract: StepZoom(view, -1); return true;
    case GDK_KEY_0:
    case GDK_KEY_KP_0: webkit_web_view_set_zoom_level(view, 1.0); return true;
    case GDK_KEY_f:
    case GDK_KEY_F: OpenFindBar(view); return true;
    default: return false;
  }
}

gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer) {
  auto* view = WEBKIT_WEB_VIEW(widget);
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (modifiers == GDK_MOD1_MASK && (event->keyval == GDK_KEY_Left || event->keyval == GDK_KEY_KP_Left)) {
    webkit_web_view_go_back(view);
    return TRUE;
  }
  if (modifiers == GDK_MOD1_MASK && (event->keyval == GDK_KEY_Right || event->keyval == GDK_KEY_KP_Right)) {
    webkit_web_view_go_forward(view);
    return TRUE;
  }
  if (modifiers == 0 && event->keyval == GDK_KEY_F5) {
    webkit_web_view_reload(view);
    return TRUE;
  }
  // Ctrl+plus is Ctrl+Shift+= on most keyboards.
  if ((modifiers & ~GDK_SHIFT_MASK) == GDK_CONTROL_MASK) return OnControlKey(view, event->keyval);
  return FALSE;
}

// Every press is a new gesture of the user's, and may open one address on the desktop.
gboolean OnUserInput(GtkWidget* widget, GdkEvent*, gpointer) {
  DesktopBrowsingOf(WEBKIT_WEB_VIEW(widget)).desktop_open_spent = false;
  return FALSE;
}

gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer) {
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  if (event->button == kMouseBack) webkit_web_view_go_back(WEBKIT_WEB_VIEW(widget));
  if (event->button == kMouseForward) webkit_web_view_go_forward(WEBKIT_WEB_VIEW(widget));
  return event->button == kMouseBack || event->button == kMouseForward;
}

// --- Pages that cannot be loaded, loading, new windows ----------------------

// The engine's failure as the status the browser control would report; the
// page of our own says the same in Chinese.
std::uint32_t NavigateStatusOf(const GError* error) {
  if (error->domain == G_TLS_ERROR) return platform::kNavigateInvalidCertificate;
  if (error->domain == G_RESOLVER_ERROR) return platform::kNavigateNameNotResolved;
  if (error->domain != G_IO_ERROR) return platform::kNavigateDownloadFailure;
  switch (error->code) {
    case G_IO_ERROR_CONNECTION_REFUSED: return platform::kNavigateCannotConnect;
    case G_IO_ERROR_TIMED_OUT: return platform::kNavigateConnectionTimeout;
    case G_IO_ERROR_HOST_NOT_FOUND: return platform::kNavigateNameNotResolved;
    case G_IO_ERROR_CONNECTION_CLOSED:  // also a broken pipe
    case G_IO_ERROR_NOT_CONNECTED:
    case G_IO_ERROR_PARTIAL_INPUT: return platform::kNavigateDataNotAvailable;
    default: return platform::kNavigateDownloadFailure;
  }
}

void OnLoadStarted(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_STARTED) return;
  DesktopBrowsing& browsing = DesktopBrowsingOf(view);
  const char* uri = webkit_web_view_get_uri(view);
  const std::string failed = std::exchange(browsing.error_page_address, {});
  if (failed.empty() || uri == nullptr || failed != uri) browsing.navigate_error = 0;
}

gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar* address, GError* error, gpointer) {
  // A load that another one replaced, or that became a download, failed for no one.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
      g_error_matches(error, WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD)) {
    return FALSE;
  }
  // The address without its query, which could carry what a user typed.
  const std::string place = address != nullptr ? std::string(address).substr(0, std::string(address).find('?')) : "";
  gtk::LogFailure("no-answer", "the page %s could not be loaded: %s", place.c_str(), error->message);
  DesktopBrowsing& browsing = DesktopBrowsingOf(view);
  browsing.navigate_error = NavigateStatusOf(error);
  browsing.error_page_address = address != nullptr ? address : "";
  // A browser no one sees (the hidden login page, the probe's) keeps the
  // engine's own handling, so that whoever drives it learns of the failure.
  if (!gtk_widget_get_mapped(GTK_WIDGET(view))) return FALSE;
  const std::string page = EngineText(
      common::LoadErrorPage(ProgramText(address != nullptr ? address : ""),
                            common::LoadFailureReason(browsing.navigate_error, ProgramText(error->message)), "utf-8"));
  webkit_web_view_load_alternate_html(view, page.c_str(), address, address);
  return TRUE;
}

gboolean OnDrawLoading(GtkWidget* widget, cairo_t* cr, gpointer) {
  auto* view = WEBKIT_WEB_VIEW(widget);
  if (!webkit_web_view_is_loading(view)) return FALSE;
  // Never an empty line: the first page after a login takes seconds before
  // the engine has any progress to report.
  const double done = std::max(0.1, webkit_web_view_get_estimated_load_progress(view));
  cairo_set_source_rgb(cr, 0.0, 0x78 / 255.0, 0xd7 / 255.0);
  cairo_rectangle(cr, 0, 0, std::round(gtk_widget_get_allocated_width(widget) * done), kLoadingLineHeight);
  cairo_fill(cr);
  return FALSE;
}

void OnLoadingChanged(GObject* view, GParamSpec*, gpointer) {
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

// A link with target=_blank or a window.open: the page's own site opens in
// this view, another site in the desktop's browser. Only what the user asked
// for with a click opens at all, so a page out of sight cannot open anything,
// and one click opens one address on the desktop.
GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!webkit_navigation_action_is_user_gesture(action) || target == nullptr || *target == '\0' ||
      g_str_equal(target, "about:blank")) {
    return nullptr;
  }
  const char* page = webkit_web_view_get_uri(view);
  if (page != nullptr && common::SameSite(page, target)) {
    webkit_web_view_load_uri(view, target);
  } else if (!std::exchange(DesktopBrowsingOf(view).desktop_open_spent, true)) {
    DesktopBrowsingOf(view).host->ShellOpen("open", ProgramText(target));
  }
  return nullptr;
}

// The context menu offers no "open in a new window" for an image, a frame or
// a medium: the engine asks for those windows without the click that the
// new-window rule above wants, so the items would do nothing.
gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
  RemoveNewWindowItems(menu);
  return FALSE;
}

// --- Leaving the page by keyboard ---------------------------------------------

// Tab on the page's last element (Shift+Tab on its first, or on the page
// itself) asks the window to move the focus on to its next control, as
// Tab leaves a page in any browser; the engine would go round the page.
constexpr char kLeavePageHandler[] = "jlzLeavePage";
constexpr char kLeavePageScript[] = R"js((function () {
  var kinds = 'a[href],area[href],input:not([type=hidden]),select,textarea,button,iframe,[tabindex],[contenteditable]';
  function tabbable() {
    return Array.prototype.filter.call(document.querySelectorAll(kinds), function (e) {
      return !e.disabled && e.tabIndex >= 0 && e.getClientRects().length > 0;
    });
  }
  document.addEventListener('keydown', function (event) {
    var tab = event.key === 'Tab' || event.keyCode === 9;  // Shift+Tab may come as ISO_Left_Tab
    if (!tab || event.ctrlKey || event.altKey || event.metaKey || event.defaultPrevented) return;
    var list = tabbable(), active = document.activeElement;
    var onPage = active === null || active === document.body || active === document.documentElement;
    var last = list.length === 0 || active === list[list.length - 1];
    var edge = event.shiftKey ? onPage || active === list[0] : last;
    if (!edge) return;
    event.preventDefault();
    window.webkit.messageHandlers.jlzLeavePage.postMessage(event.shiftKey ? 'backward' : 'forward');
  });
})();)js";

void OnLeavePage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* view = static_cast<WebKitWebView*>(data);
  gchar* way = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  const auto direction = g_strcmp0(way, "backward") == 0 ? gtk::Direction::Backward : gtk::Direction::Forward;
  g_free(way);
  if (gtk::NativeWindow* window = DesktopBrowsingOf(view).host->WindowHolding(GTK_WIDGET(view))) {
    gtk::LeavePage(*window, direction);
  }
}

void LetTabLeaveThePage(WebKitWebView* view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  WebKitUserScript* script = webkit_user_script_new(kLeavePageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(content, kLeavePageHandler);
  g_signal_connect_object(content, "script-message-received::jlzLeavePage", G_CALLBACK(OnLeavePage), view,
                          GConnectFlags(0));
}

// --- Downloads ---------------------------------------------------------------

// Whether someone sees the view: it is on the screen, and the host lets a
// browser take the focus only while it lies in its window's client area.
bool SomeoneSees(WebKitWebView* view) {
  return view != nullptr && gtk_widget_get_mapped(GTK_WIDGET(view)) && gtk_widget_get_can_focus(GTK_WIDGET(view));
}

// The window the view is in now, or nullptr.
GtkWindow* WindowOf(WebKitWebView* view) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) && gtk_widget_get_visible(top) ? GTK_WINDOW(top) : nullptr;
}

// The address of the file the user chose, or empty when none was chosen.
// The dialog runs as the program's message boxes do; what it ran (a timer
// of the program, the engine's events) may have taken the view's window.
std::string AskWhereToSave(gtk::GtkHost& host, WebKitWebView* view, const gchar* suggested) {
  GtkWidget* chooser = gtk_file_chooser_dialog_new("保存文件", WindowOf(view), GTK_FILE_CHOOSER_ACTION_SAVE, "取消",
                                                   GTK_RESPONSE_CANCEL, "保存", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* file = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(file, TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  gtk_file_chooser_set_current_folder(file, folder != nullptr ? folder : g_get_home_dir());
  gtk_file_chooser_set_current_name(file, suggested != nullptr && *suggested != '\0' ? suggested : "download");
  std::string chosen;
  if (host.RunDialog(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    gchar* destination = gtk_file_chooser_get_uri(file);
    if (destination != nullptr) chosen = destination;
    g_free(destination);
  }
  gtk_widget_destroy(chooser);
  return chosen;
}

gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  // The view is held for the dialog's loop, which may close its window.
  GObjectPtr<WebKitWebView> view = GObjectPtr<WebKitWebView>::Share(webkit_download_get_web_view(download));
  auto* browsing =
      view ? static_cast<DesktopBrowsing*>(g_object_get_data(G_OBJECT(view.get()), kBrowsingKey)) : nullptr;
  // Only the user saves: a page no one sees (the hidden login page) asks nothing.
  if (browsing == nullptr || !SomeoneSees(view.get())) {
    gtk::LogFailure("download-refused", "a download from a browser no one sees was refused");
    webkit_download_cancel(download);
    return TRUE;
  }
  const std::string destination = AskWhereToSave(*browsing->host, view.get(), suggested);
  if (destination.empty()) {
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, TRUE);  // the chooser asked about an existing file
  webkit_download_set_destination(download, destination.c_str());
  ShowDownloadWindow(download, WindowOf(view.get()));
  return TRUE;
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
}

}  // namespace

void AddDesktopBrowsing(gtk::GtkHost& host, WebKitWebView* view) {
  g_object_set_data_full(G_OBJECT(view), kBrowsingKey, new DesktopBrowsing{&host},
                         [](gpointer p) { delete static_cast<DesktopBrowsing*>(p); });
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnUserInput), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(OnUserInput), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnKeyPress), nullptr);
  g_signal_connect(view, "button-press-event", G_CALLBACK(OnButtonPress), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadStarted), nullptr);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), nullptr);
  g_signal_connect_after(view, "draw", G_CALLBACK(OnDrawLoading), nullptr);
  g_signal_connect(view, "notify::estimated-load-progress", G_CALLBACK(OnLoadingChanged), nullptr);
  g_signal_connect(view, "notify::is-loading", G_CALLBACK(OnLoadingChanged), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), nullptr);
  g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), nullptr);
  LetTabLeaveThePage(view);
  g_signal_connect(view, "destroy", G_CALLBACK(OnViewDestroy), nullptr);
}

void RemoveNewWindowItems(WebKitContextMenu* menu) {
  for (const WebKitContextMenuAction action :
       {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW, WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW}) {
    GList* items = webkit_context_menu_get_items(menu);
    for (GList* item = items; item != nullptr; item = item->next) {
      auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
      if (webkit_context_menu_item_get_stock_action(entry) == action) {
        webkit_context_menu_remove(menu, entry);
        break;
      }
    }
  }
}

std::uint32_t NavigateErrorOf(WebKitWebView* view) {
  return g_object_get_data(G_OBJECT(view), kBrowsingKey) != nullptr ? DesktopBrowsingOf(view).navigate_error : 0;
}

void AskWhereToSaveDownloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

}  // namespace jlz::webkit
