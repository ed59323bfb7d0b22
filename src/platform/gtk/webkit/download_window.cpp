/*
 * Builds a small top-level window for each download and keeps its state in a DownloadView stored
 * as object data on that window, together with a reference to the download; both go when the
 * window is destroyed. The download's progress, failed and finished signals reach the window
 * through connections tied to the window's life. Each handler looks the view up again and does
 * nothing once `ended` is set, so whichever of failed or finished comes first decides the final
 * text. The one button cancels while the download runs and destroys the window afterwards, while
 * Esc only closes the window.
 */
#include "platform/gtk/webkit/download_window.h"

#include <string>

#include "platform/gtk/logging.h"
#include "platform/gtk/style.h"

namespace jlz::webkit {
namespace {

constexpr char kTitle[] = "下载";

// The widgets of one download's window, owned by the window's object data. `ended` turns true at
// the first end; after that, progress and end signals are ignored and the button closes the
// window.
struct DownloadView {
  GtkWidget* window;
  GtkWidget* label;
  GtkWidget* bar;
  GtkWidget* button;
  std::string name;  // the file's name as the user chose it (UTF-8)
  bool ended = false;
};

// Null when the window no longer carries the data; every handler checks for this before it touches
// a widget.
DownloadView* ViewOf(GtkWidget* window) {
  return static_cast<DownloadView*>(g_object_get_data(G_OBJECT(window), "jlz-download-view"));
}

std::string FileName(WebKitDownload* download) {
  const gchar* destination = webkit_download_get_destination(download);
  if (destination == nullptr) return "download";
  gchar* path = g_filename_from_uri(destination, nullptr, nullptr);
  gchar* base = g_path_get_basename(path != nullptr ? path : destination);
  std::string name = base;
  g_free(base);
  g_free(path);
  return name;
}

// The estimated fraction goes to the bar, and truncated to whole percent to its text: 0.456 shows
// 45%.
void OnProgress(WebKitDownload* download, GParamSpec*, gpointer data) {
  DownloadView* view = ViewOf(GTK_WIDGET(data));
  if (view == nullptr || view->ended) return;
  const double done = webkit_download_get_estimated_progress(download);
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(view->bar), done);
  gchar* text = g_strdup_printf("%d%%", static_cast<int>(done * 100));
  gtk_progress_bar_set_text(GTK_PROGRESS_BAR(view->bar), text);
  g_free(text);
}

// The desktop's notice, where the program has an application on the session bus.
void NotifyDone(const std::string& name) {
  // Nothing is sent unless a default application is registered on the bus; the fixed id lets a
  // later notice replace an earlier one.
  GApplication* application = g_application_get_default();
  if (application == nullptr || !g_application_get_is_registered(application)) return;
  GNotification* notice = g_notification_new("下载完成");
  g_notification_set_body(notice, name.c_str());
  g_application_send_notification(application, "download-done", notice);
  g_object_unref(notice);
}

// The view is marked ended before the label changes, so later progress or a second end signal is
// ignored; the button turns from cancelling into closing.
void End(DownloadView& view, const std::string& text) {
  view.ended = true;
  gtk_label_set_text(GTK_LABEL(view.label), text.c_str());
  gtk_button_set_label(GTK_BUTTON(view.button), "关闭");
}

void OnFailed(WebKitDownload*, GError* error, gpointer data) {
  DownloadView* view = ViewOf(GTK_WIDGET(data));
  if (view == nullptr || view->ended) return;
  // A cancel by the user, which the button causes, is shown as cancelled and not logged; every
  // other error is logged, and its message is shown below the name.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    End(*view, "已取消：" + view->name);
    return;
  }
  gtk::LogFailure("download-failed", "the download of %s failed: %s", view->name.c_str(), error->message);
  End(*view, "下载失败：" + view->name + "\n" + error->message);
}

void OnFinished(WebKitDownload*, gpointer data) {
  DownloadView* view = ViewOf(GTK_WIDGET(data));
  if (view == nullptr || view->ended) return;  // "failed" came first
  // Set by hand so the finished window shows a full bar and 100%, whatever the last progress
  // notice reported.
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(view->bar), 1.0);
  gtk_progress_bar_set_text(GTK_PROGRESS_BAR(view->bar), "100%");
  End(*view, "下载完成：" + view->name);
  NotifyDone(view->name);
}

// Cancels while running; closes once the download has ended.
void OnButton(GtkButton*, gpointer data) {
  GtkWidget* window = GTK_WIDGET(data);
  DownloadView* view = ViewOf(window);
  if (view != nullptr && !view->ended) {
    // The download comes from the window's own reference. Cancelling makes the download fail with
    // the cancelled-by-user error, which ends the view through OnFailed; a second press then
    // closes the window.
    webkit_download_cancel(WEBKIT_DOWNLOAD(g_object_get_data(G_OBJECT(window), "jlz-download")));
    return;
  }
  gtk_widget_destroy(window);
}

// Esc closes the window as its close box does; the download goes on.
gboolean OnKey(GtkWidget* window, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  gtk_window_close(GTK_WINDOW(window));
  return TRUE;
}

}  // namespace

void ShowDownloadWindow(WebKitDownload* download, GtkWindow* parent) {
  // The view is owned by the window from the object data set below. `name` is fixed here once,
  // since the destination has already been chosen.
  auto* view = new DownloadView{};
  view->name = FileName(download);
  view->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(view->window);
  gtk_window_set_title(window, kTitle);
  gtk::MarkAsProgramWindow(view->window);
  // Width 360; a height of -1 leaves the height to the content.
  gtk_window_set_default_size(window, 360, -1);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  if (parent != nullptr) gtk_window_set_transient_for(window, parent);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  // Destroying the window deletes the view and drops the reference held on the download, so the
  // download object lives at least as long as the window.
  g_object_set_data_full(G_OBJECT(window), "jlz-download-view", view,
                         [](gpointer p) { delete static_cast<DownloadView*>(p); });
  g_object_set_data_full(G_OBJECT(window), "jlz-download", g_object_ref(download), g_object_unref);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(column), 12);
  view->label = gtk_label_new(("正在下载：" + view->name).c_str());
  gtk_label_set_xalign(GTK_LABEL(view->label), 0.0f);
  gtk_label_set_ellipsize(GTK_LABEL(view->label), PANGO_ELLIPSIZE_MIDDLE);
  view->bar = gtk_progress_bar_new();
  gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(view->bar), TRUE);
  gtk_progress_bar_set_text(GTK_PROGRESS_BAR(view->bar), "0%");
  view->button = gtk_button_new_with_label("取消");
  gtk_widget_set_halign(view->button, GTK_ALIGN_END);
  gtk_box_pack_start(GTK_BOX(column), view->label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), view->bar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), view->button, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);
  // The window is passed as data, and the handler finds both the view and the download through the
  // window's object data.
  g_signal_connect(view->button, "clicked", G_CALLBACK(OnButton), window);
  // Enter and Space press the one button: cancel, then close.
  gtk_widget_set_can_default(view->button, TRUE);
  gtk_window_set_default(window, view->button);
  gtk_window_set_focus(window, view->button);
  g_signal_connect(window, "key-press-event", G_CALLBACK(OnKey), nullptr);

  // Each connection ends with the window, so a download that goes on after
  // the user closed it reaches nothing.
  g_signal_connect_object(download, "notify::estimated-progress", G_CALLBACK(OnProgress), window, GConnectFlags(0));
  g_signal_connect_object(download, "failed", G_CALLBACK(OnFailed), window, GConnectFlags(0));
  g_signal_connect_object(download, "finished", G_CALLBACK(OnFinished), window, GConnectFlags(0));
  gtk_widget_show_all(view->window);
}

}  // namespace jlz::webkit
