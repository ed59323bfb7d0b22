// The conformance table on the GTK host under an X server (Xvfb): time is
// the GLib main loop run for real, the screen is read from the X server's
// root window, input is real X input through xdotool, and the window
// system's answers come from GTK and GDK.

#define GDK_DISABLE_DEPRECATION_WARNINGS

#include <cstdio>

#include "platform/gtk/gtk_test_support.h"
#include "platform/gtk/text.h"
#include "platform/gtk/webkit/webkit_browsers.h"
#include "runner_support.h"
#include "support/raw_server.h"

namespace jlz::conformance {
namespace {

using gtk::testing::XdoTool;

// Converts GLib's monotonic clock from microseconds to milliseconds; it does not follow wall-clock
// changes, so the deadlines in Pass, WaitUntil and RunNested never jump.
std::int64_t SteadyMs() {
  return g_get_monotonic_time() / 1000;
}

// One round of the main loop: everything pending, then a short pause.
void Round() {
  // Dispatches whatever the default context has ready without blocking (FALSE), at most 1000
  // dispatches, so a source that is always ready cannot hold one round forever. The 5 ms sleep
  // keeps the polling loops from spinning the CPU.
  for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  g_usleep(5000);
}

// Fits testing::RawServer to the table's Server interface by mapping Kind onto the raw server's
// Behaviour and passing an accept wait of 20 000 ms.
class RawServerAdapter final : public Server {
 public:
  RawServerAdapter(Server::Kind kind, std::string answer)
      : server_(std::move(answer),
                kind == Kind::Answer ? testing::RawServer::Behaviour::Answer : testing::RawServer::Behaviour::Silent,
                {.accept_wait_ms = 20'000}) {}
  std::string Base() const override { return server_.Base(); }
  // Returns whatever request the raw server has recorded so far.
  std::string RequestHead() override { return server_.request; }

 private:
  testing::RawServer server_;
};

// Backs the Rig with the real GLib main loop for time, the X root window for pixels, xdotool for
// keys and pointer, and GTK/GDK queries for focus, tray and message boxes.
class GtkRig final : public Rig {
 public:
  // The bus address must be set before the host is created so the host sees no session bus. host_
  // stays null when Create fails (no display), which Lacks reports.
  GtkRig() {
    // The old notification area's icons: no session bus may offer a
    // StatusNotifierWatcher instead, so that the icon is one this rig can click.
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/jlz-no-bus", TRUE);
    host_ = gtk::GtkHost::Create();
    // The engine holds the process's cookie store, which the HTTP read shares.
    if (host_ != nullptr) host_->SetBrowserFactory(webkit::MakeWebKitBrowsers(*host_));
  }

  const char* HostName() const override { return "gtk"; }
  platform::Host& host() override { return *host_; }
  // Gives the same answer for every Need: all are met once a host exists, none without one.
  std::string Lacks(Need) override { return host_ == nullptr ? "no X display" : ""; }

  std::int64_t NowMs() override { return SteadyMs(); }
  // Runs rounds until the deadline. Each round sleeps 5 ms, so Pass(100) is about 20 rounds; the
  // 100000-round cap bounds the loop to at least 500 s of sleeping.
  void Pass(int ms) override {
    const std::int64_t until = SteadyMs() + ms;
    for (int round = 0; round < 100000 && SteadyMs() < until; ++round) Round();
  }
  bool WaitUntil(const std::function<bool()>& done, int limit_ms) override {
    const std::int64_t until = SteadyMs() + limit_ms;
    // done is tested before every round, so it is checked about every 5 ms plus dispatch time. It
    // is tested once more on return, so a condition that comes true in the last round still counts
    // as met.
    for (int round = 0; round < 100000 && !done() && SteadyMs() < until; ++round) Round();
    return done();
  }
  // The host's nested loop only re-tests its predicate when something wakes it; the 20 ms timeout
  // does that, so a limit of 500 ends the loop within about 520 ms. The timeout is removed
  // afterwards, and the result is done() alone, so a deadline exit returns false.
  bool RunNested(const std::function<bool()>& done, int limit_ms) override {
    const std::int64_t until = SteadyMs() + limit_ms;
    // A ticking source of the rig's own makes the loop look at `done` again
    // and ends it at the deadline.
    const guint wake = g_timeout_add(
        20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    host_->RunNestedLoop([&] { return done() || SteadyMs() >= until; });
    g_source_remove(wake);
    return done();
  }
  // The action is moved to the heap and handed to GLib as the source's data. The callback takes it
  // back into a unique_ptr, so it is deleted after it runs, and G_SOURCE_REMOVE makes the timeout
  // fire once. Because the timeout sits on the default context, any loop iterating it runs the
  // action, nested loops included.
  void After(int ms, std::function<void()> action) override {
    g_timeout_add(
        static_cast<guint>(ms),
        [](gpointer data) -> gboolean {
          std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(data));
          (*owned)();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(action)));
  }

  // Raises the toplevel and lets 100 ms pass so the window is in front and painted. The client
  // widget's allocated size is then read at its screen origin from the root window. An unknown
  // window or a failed capture gives empty Pixels.
  Pixels ClientPixels(platform::WindowHandle window) override {
    gtk::NativeWindow* w = host_->Find(window);
    if (w == nullptr) return {};
    gdk_window_raise(gtk_widget_get_window(w->window));
    Pass(100);
    const Point origin = ClientOrigin(window);
    const int width = gtk_widget_get_allocated_width(w->client), height = gtk_widget_get_allocated_height(w->client);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), origin.x, origin.y, width, height);
    if (shot == nullptr) return {};
    Pixels pixels{gdk_pixbuf_get_width(shot), gdk_pixbuf_get_height(shot), {}};
    const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* data = gdk_pixbuf_get_pixels(shot);
    for (int y = 0; y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        // The row stride may exceed width × channels, so rows are addressed by stride. p[0..2] are
        // R, G, B and any alpha byte is ignored: bytes 0x12, 0x34, 0x56 give 0x123456.
        const guchar* p = data + y * stride + x * channels;
        pixels.rgb.push_back(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
      }
    }
    g_object_unref(shot);
    // When JLZ_CONFORMANCE_SHOTS names a folder, each capture is also saved there.
    if (const char* folder = g_getenv("JLZ_CONFORMANCE_SHOTS")) WriteShot(folder, window, pixels);
    return pixels;
  }
  Point ClientOrigin(platform::WindowHandle window) override {
    gtk::NativeWindow* w = host_->Find(window);
    if (w == nullptr) return {};
    // The client widget's (0,0) mapped to the screen; an unknown window gives (0,0).
    return ScreenPoint(w->client, 0, 0);
  }
  int FocusedControl(platform::WindowHandle window) override {
    gtk::NativeWindow* w = host_->Find(window);
    if (w == nullptr) return -1;
    // The focus widget, or the nearest of its holders that is a control.
    for (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(w->window)); focus != nullptr;
         focus = gtk_widget_get_parent(focus)) {
      for (size_t i = 0; i < w->controls.size(); ++i) {
        if (w->controls[i].widget == focus) return static_cast<int>(i);
      }
    }
    return -1;
  }

  void Activate(platform::WindowHandle window) override {
    gtk::NativeWindow* w = host_->Find(window);
    if (w == nullptr) return;
    // --sync waits for X to move the focus, but GTK learns of it only through events the loop
    // dispatches. Hence the wait of up to 2 s for gtk_window_is_active.
    XdoTool("windowfocus --sync " + gtk::testing::XWindowId(w->window));
    WaitUntil([&] { return gtk_window_is_active(GTK_WINDOW(w->window)); }, 2000);
  }
  void Press(platform::WindowHandle, Key key) override {
    // Indexed by Key's value, so the order must match the enum: Tab, ShiftTab, Enter, Escape. The
    // window is ignored; keys go to whatever holds the X focus.
    const char* names[] = {"Tab", "shift+Tab", "Return", "Escape"};
    XdoTool(std::string("key ") + names[static_cast<int>(key)]);
  }
  void Type(platform::WindowHandle window, int index, const std::string& text) override {
    gtk::NativeWindow* w = host_->Find(window);
    if (w == nullptr) return;
    // index must be a valid design index into the window's controls.
    GtkWidget* widget = w->controls[index].widget;
    const Point at =
        ScreenPoint(widget, gtk_widget_get_allocated_width(widget) / 2, gtk_widget_get_allocated_height(widget) / 2);
    ClickAt(at);
    // Letters and digits are keys; a Chinese character arrives as an input
    // method commits it, into the box's insertion point (xdotool's remapped
    // keys for such characters get lost under Xvfb).
    const std::string utf8 = gtk::ToUtf8(text);
    // Splits the UTF-8 text into alternating runs of ASCII and non-ASCII bytes. Continuation bytes
    // are ≥ 0x80, so a multibyte character never splits. "ab中c" gives "ab" typed, "中" inserted,
    // "c" typed.
    for (size_t i = 0; i < utf8.size();) {
      size_t end = i;
      const bool ascii = static_cast<unsigned char>(utf8[i]) < 0x80;
      while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) < 0x80) == ascii) ++end;
      const std::string run = utf8.substr(i, end - i);
      if (ascii) {
        // Shell-quoting keeps spaces and quotes inside the run as literal keystrokes.
        gchar* quoted = g_shell_quote(run.c_str());
        XdoTool(std::string("type --delay 30 -- ") + quoted);
        g_free(quoted);
      } else if (GTK_IS_ENTRY(widget)) {
        g_signal_emit_by_name(widget, "insert-at-cursor", run.c_str());
        Pass(50);
      }
      i = end;
    }
  }
  void Click(platform::WindowHandle window, Point at) override {
    const Point origin = ClientOrigin(window);
    ClickAt({origin.x + at.x, origin.y + at.y});
  }
  // Does nothing when the control is not a notebook or the page has no tab label; otherwise clicks
  // the centre of that tab label.
  void SelectPage(platform::WindowHandle window, int index, int page) override {
    gtk::NativeWindow* w = host_->Find(window);
    if (w == nullptr || !GTK_IS_NOTEBOOK(w->controls[index].widget)) return;
    GtkNotebook* notebook = GTK_NOTEBOOK(w->controls[index].widget);
    GtkWidget* tab = gtk_notebook_get_tab_label(notebook, gtk_notebook_get_nth_page(notebook, page));
    if (tab == nullptr) return;
    ClickAt(ScreenPoint(tab, gtk_widget_get_allocated_width(tab) / 2, gtk_widget_get_allocated_height(tab) / 2));
  }

  // Emits synthetic button signals on the status icon object, not X pointer input. The double
  // click repeats GDK's own order: press, release, press, 2BUTTON_PRESS, release. Any other code
  // does nothing.
  void TrayAction(platform::WindowHandle window, std::uint32_t id, platform::TrayEvent code) override {
    GObject* icon = host_->TrayIconObject(window, id);
    if (icon == nullptr) return;
    const auto button = [&](const char* signal, GdkEventType type, guint number) {
      gtk::testing::EmitButton(icon, signal, type, number);
    };
    switch (code) {
      case platform::kTrayLeftUp:
        button("button-press-event", GDK_BUTTON_PRESS, 1);
        button("button-release-event", GDK_BUTTON_RELEASE, 1);
        break;
      case platform::kTrayDoubleClick:
        button("button-press-event", GDK_BUTTON_PRESS, 1);
        button("button-release-event", GDK_BUTTON_RELEASE, 1);
        button("button-press-event", GDK_BUTTON_PRESS, 1);
        button("button-press-event", GDK_2BUTTON_PRESS, 1);
        button("button-release-event", GDK_BUTTON_RELEASE, 1);
        break;
      case platform::kTrayRightUp:
        button("button-press-event", GDK_BUTTON_PRESS, 3);
        button("button-release-event", GDK_BUTTON_RELEASE, 3);
        break;
    }
  }
  std::string TrayTip(platform::WindowHandle window, std::uint32_t id) override {
    GObject* icon = host_->TrayIconObject(window, id);
    if (icon == nullptr) return "";
    // GTK returns a newly allocated UTF-8 copy, freed after conversion to GBK.
    gchar* tip = gtk_status_icon_get_tooltip_text(GTK_STATUS_ICON(icon));
    const std::string shown = tip == nullptr ? "" : gtk::ToGbk(tip);
    g_free(tip);
    return shown;
  }

  std::optional<ShownBox> MessageBoxUp() override {
    GtkWidget* box = ShownMessageBox();
    if (box == nullptr) return std::nullopt;
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    // A null "text" property is shown as an empty string.
    ShownBox shown{gtk::ToGbk(gtk_window_get_title(GTK_WINDOW(box))), gtk::ToGbk(text != nullptr ? text : "")};
    g_free(text);
    return shown;
  }
  bool AnswerMessageBox() override {
    GtkWidget* box = ShownMessageBox();
    if (box == nullptr) return false;
    // Focuses the box's own X window first so Return reaches it. true means the keys were sent,
    // not that the box closed.
    XdoTool("windowfocus --sync " + gtk::testing::XWindowId(box));
    XdoTool("key Return");
    return true;
  }

  std::unique_ptr<Server> Serve(Server::Kind kind, std::string answer) override {
    return std::make_unique<RawServerAdapter>(kind, std::move(answer));
  }

 private:
  // A point of a widget, in screen coordinates.
  static Point ScreenPoint(GtkWidget* widget, int x, int y) {
    // Maps the point into toplevel coordinates, then adds the toplevel's screen origin. A widget
    // at (10,40) in a toplevel at (200,100) with x=y=5 gives (215,145).
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    int in_top_x = 0, in_top_y = 0;
    gtk_widget_translate_coordinates(widget, top, x, y, &in_top_x, &in_top_y);
    int origin_x = 0, origin_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(top), &origin_x, &origin_y);
    return {origin_x + in_top_x, origin_y + in_top_y};
  }
  static void ClickAt(Point at) {
    // Not --sync: a pointer already at the point would never report a move.
    XdoTool("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
  }
  // A picture of the client area as read from the screen, for a person to look at.
  static void WriteShot(const char* folder, platform::WindowHandle window, const Pixels& pixels) {
    // A binary PPM (P6), 3 bytes per pixel, named by the window handle, so a later capture of the
    // same window overwrites it.
    FILE* out = fopen((std::string(folder) + "/" + std::to_string(window) + ".ppm").c_str(), "wb");
    if (out == nullptr) return;
    fprintf(out, "P6\n%d %d\n255\n", pixels.width, pixels.height);
    for (std::uint32_t p : pixels.rgb) {
      const unsigned char rgb[] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                   static_cast<unsigned char>(p)};
      fwrite(rgb, 1, 3, out);
    }
    fclose(out);
  }
  static GtkWidget* ShownMessageBox() {
    // Keeps the last visible message dialog in GTK's toplevel list. Only the list is freed; the
    // widgets belong to GTK.
    GList* toplevels = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* l = toplevels; l != nullptr; l = l->next) {
      if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) found = GTK_WIDGET(l->data);
    }
    g_list_free(toplevels);
    return found;
  }

  // Null when no display was available; only then do the cases report needs as lacking.
  std::unique_ptr<gtk::GtkHost> host_;
};

}  // namespace

JLZ_CONFORMANCE_RUNNER(GtkRig)

}  // namespace jlz::conformance
