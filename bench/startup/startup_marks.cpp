// Loaded into the client by the start-up benchmark (LD_PRELOAD): writes a
// line "<monotonic ns> <event> <detail>" to the file named by
// JLZ_BENCH_MARKS when GTK is up, when a toplevel window is mapped, when it
// has been painted (the frame clock's after-paint that follows its first
// draw, once the display has taken the frame) and when a web view finishes
// a load. The client itself carries no measuring code.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

const char* g_marks = nullptr;

void Mark(const std::string& event, const char* detail) {
  if (g_marks == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::string line = std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec) + " " + event +
                     " " + (detail != nullptr ? detail : "") + "\n";
  const int fd = open(g_marks, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)!write(fd, line.data(), line.size());
  close(fd);
}

// The engine's processes are started by the client with its environment:
// they must not carry this library (and GTK with it) into their memory.
__attribute__((constructor)) void TakeMarksFile() {
  g_marks = std::getenv("JLZ_BENCH_MARKS");
  unsetenv("LD_PRELOAD");
  Mark("loaded", "");
}

struct Painting {
  GtkWidget* window = nullptr;
  gulong draw = 0;
  gulong after_paint = 0;
};

void OnAfterPaint(GdkFrameClock* clock, gpointer data) {
  auto* painting = static_cast<Painting*>(data);
  gdk_display_sync(gtk_widget_get_display(painting->window));
  Mark("painted", gtk_window_get_title(GTK_WINDOW(painting->window)));
  g_signal_handler_disconnect(clock, painting->after_paint);
  delete painting;
}

gboolean OnFirstDraw(GtkWidget* window, cairo_t*, gpointer data) {
  auto* painting = static_cast<Painting*>(data);
  g_signal_handler_disconnect(window, painting->draw);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  if (clock == nullptr) {
    delete painting;
    return FALSE;
  }
  painting->after_paint = g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), painting);
  return FALSE;
}

// WebKit's types are looked up by name: this library does not link the engine.
gboolean OnLoadChanged(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  constexpr int kLoadFinished = 3;  // WEBKIT_LOAD_FINISHED
  if (g_value_get_enum(&values[1]) != kLoadFinished) return TRUE;
  using GetUri = const char* (*)(gpointer);
  static const auto get_uri = reinterpret_cast<GetUri>(dlsym(RTLD_DEFAULT, "webkit_web_view_get_uri"));
  Mark("loaded-page", get_uri != nullptr ? get_uri(g_value_get_object(&values[0])) : "");
  return TRUE;
}

// The hook on loads goes in once the client has made its first web view
// (before its first window is mapped), so that this library starts none of
// the engine's work earlier than the client would.
void HookLoadsOnce() {
  static bool hooked = false;
  const GType web_view = g_type_from_name("WebKitWebView");
  if (hooked || web_view == 0) return;
  hooked = true;
  g_type_class_unref(g_type_class_ref(web_view));
  g_signal_add_emission_hook(g_signal_lookup("load-changed", web_view), 0, OnLoadChanged, nullptr, nullptr);
}

gboolean OnMap(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  HookLoadsOnce();
  GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
  if (!GTK_IS_WINDOW(widget) || GTK_IS_OFFSCREEN_WINDOW(widget) || !gtk_widget_is_toplevel(widget)) return TRUE;
  if (g_object_get_data(G_OBJECT(widget), "jlz-bench-mapped") != nullptr) return TRUE;
  g_object_set_data(G_OBJECT(widget), "jlz-bench-mapped", widget);
  Mark("mapped", gtk_window_get_title(GTK_WINDOW(widget)));
  auto* painting = new Painting{widget};
  painting->draw = g_signal_connect_after(widget, "draw", G_CALLBACK(OnFirstDraw), painting);
  return TRUE;
}

}  // namespace

extern "C" gboolean gtk_init_check(int* argc, char*** argv) {
  using InitCheck = gboolean (*)(int*, char***);
  static const auto real = reinterpret_cast<InitCheck>(dlsym(RTLD_NEXT, "gtk_init_check"));
  const gboolean ready = real(argc, argv);
  Mark("gtk-ready", "");
  if (ready) g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, OnMap, nullptr, nullptr);
  return ready;
}
