// A browser the user works in, as desktop browsers behave, under real X input (xdotool):
// back and forward by key and by the mouse's side buttons, reload, zoom,
// find, the page shown for an address that cannot be loaded, the line
// along the top while a page loads, target=_blank links, and downloads
// saved where the user says.

#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/gtk/webkit/desktop_browsing.h"
#include "platform/gtk/webkit/webkit_browsers.h"
#include "support/x_display.h"
#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

using jlz::testing::CaptureScreenshot;
using jlz::testing::XdoTool;
using jlz::testing::XWindowId;

namespace fs = std::filesystem;

// A page titled `title` whose body is `body`.
std::string Page(const std::string& title, const std::string& body) {
  return "<html><head><meta charset='utf-8'><title>" + title + "</title></head><body style='margin:0'>" + body +
         "</body></html>";
}

// A link as a block in the page's top-left corner, where a click finds it.
std::string CornerLink(const std::string& attributes) {
  return "<a " + attributes + " style='display:block;position:absolute;left:0;top:0;width:300px;height:60px'>link</a>";
}

// A port on 127.0.0.1 that nothing listens on (taken from the system, then let go).
int ClosedPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

// The save dialog keeps its settings in memory, not in a desktop's store.
const bool kSettingsInMemory = g_setenv("GSETTINGS_BACKEND", "memory", TRUE);

// Freed memory is overwritten, GLib's objects' too (GLib reads G_SLICE at
// its first allocation, after this): a read of a window freed inside the
// save dialog's loop crashes instead of passing unseen.
const bool kFreedMemoryOverwritten = [] {
  mallopt(M_PERTURB, 165);
  return g_setenv("G_SLICE", "always-malloc", TRUE);
}();

// Acts on the save dialog from inside its loop, where the test's own code
// does not run: it looks for the dialog every 100 ms and runs `act` on it
// once it is up.
class SaveDialogWatch {
 public:
  explicit SaveDialogWatch(std::function<void(GtkDialog*)> act)
      : act_(std::move(act)), source_(g_timeout_add(100, &SaveDialogWatch::Look, this)) {}
  ~SaveDialogWatch() { g_source_remove(source_); }
  bool seen() const { return seen_; }

 private:
  static gboolean Look(gpointer data) {
    auto* self = static_cast<SaveDialogWatch*>(data);
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* dialog = nullptr;
    for (GList* w = windows; w != nullptr; w = w->next) {
      if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
          g_strcmp0(gtk_window_get_title(GTK_WINDOW(w->data)), "保存文件") == 0)
        dialog = GTK_WIDGET(w->data);
    }
    g_list_free(windows);
    if (dialog != nullptr && !self->seen_) {
      self->seen_ = true;
      self->act_(GTK_DIALOG(dialog));
    }
    return G_SOURCE_CONTINUE;
  }

  std::function<void(GtkDialog*)> act_;
  bool seen_ = false;
  guint source_;
};

class DesktopBrowsing : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    auto& routes = server_.routes();
    routes.Get("/a", [](const httplib::Request&, httplib::Response& r) { r.set_content(Page("a", "A"), "text/html"); });
    routes.Get("/b", [](const httplib::Request&, httplib::Response& r) { r.set_content(Page("b", "B"), "text/html"); });
    routes.Get("/count", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content(Page(std::to_string(++served_), "counted"), "text/html");
    });
    routes.Get("/slow", [](const httplib::Request&, httplib::Response& r) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2000));
      r.set_content(Page("slow", "done"), "text/html");
    });
    routes.Get("/find", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(Page("find", "<p>needle one</p><p>hay</p><p>Needle two</p><p>needle three</p>"), "text/html");
    });
    routes.Get("/zoom", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(Page("zoom", "<h1 style='margin:8px'>网站常规设置</h1><p style='margin:8px'>页面放大 125%</p>"),
                    "text/html");
    });
    routes.Get("/blank-same", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(Page("opener", CornerLink("href='/b' target='_blank'")), "text/html");
    });
    routes.Get("/blank-other", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(Page("opener", CornerLink("href='http://example.invalid/x' target='_blank'")), "text/html");
    });
    routes.Get("/open-script", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(Page("opener", CornerLink("href='#' onclick=\"window.open('/b');return false\"")), "text/html");
    });
    routes.Get("/open-many-other", [](const httplib::Request&, httplib::Response& r) {
      // The title counts the clicks whose handler has run to its end: every
      // window.open of a click is answered before the next click is made.
      r.set_content(
          Page("opener", CornerLink("href='#' onclick=\"for (var i = 0; i < 50; i++) "
                                    "window.open('http://example.invalid/' + i); "
                                    "document.title = 'opened ' + (window.clicks = (window.clicks || 0) + 1); "
                                    "return false\"")),
          "text/html");
    });
    routes.Get("/popup-unasked", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(Page("opener", "<script>window.open('/b')</script>"), "text/html");
    });
    // Two links; the title names the one with the focus.
    routes.Get("/tab-page", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(Page("none",
                         "<a href='#1' onfocus=\"document.title='one'\">one</a> "
                         "<a href='#2' onfocus=\"document.title='two'\">two</a>"),
                    "text/html");
    });
    routes.Get("/image", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(Page("image",
                         "<img style='display:block' src=\"data:image/svg+xml,%3Csvg "
                         "xmlns='http://www.w3.org/2000/svg' width='300' height='60'%3E%3Crect width='300' "
                         "height='60' fill='red'/%3E%3C/svg%3E\">"),
                    "text/html");
    });
    routes.Get("/download", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(Page("download", CornerLink("href='/file'")), "text/html");
    });
    routes.Get("/download-unasked", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(Page("download", "<script>location.href = '/file'</script>"), "text/html");
    });
    routes.Get("/file", [this](const httplib::Request&, httplib::Response& r) {
      ++files_served_;
      r.set_header("Content-Disposition", "attachment; filename=\"site.zip\"");
      r.set_content("PK-payload", "application/zip");
    });
    server_.Start();
    host->SetShellOpener([this](const std::string& address) { opened_.push_back(address); });
  }

  // A shown browser at `path`, with the X focus in its page.
  WindowHandle OpenAt(const std::string& path) {
    const WindowHandle browser = OpenBrowser(server_.Url(path), true);
    EXPECT_TRUE(WaitForPage(browser));
    view_ = WebViewOf(*host, browser);
    window_id_ = XWindowId(gtk_widget_get_toplevel(GTK_WIDGET(view_)));
    EXPECT_TRUE(XdoTool("windowfocus --sync " + window_id_));
    EXPECT_TRUE(XdoTool("mousemove --window " + window_id_ + " 400 400 click 1"));
    return browser;
  }
  std::string Title() const {
    return webkit_web_view_get_title(view_) != nullptr ? webkit_web_view_get_title(view_) : "";
  }
  bool WaitForTitle(const std::string& title) {
    return PumpUntil([&] { return Title() == title && !webkit_web_view_is_loading(view_); });
  }
  // The X server's picture: a web view's drawing is the engine's, which the
  // toolkit's own drawing would not show.
  void Screenshot(const std::string& name) {
    XdoTool("sleep 0");  // drawing catches up
    PumpFor(300);
    CaptureScreenshot(window_id_, name);
  }

  PageServer server_;
  std::atomic<int> served_{0};
  std::atomic<int> files_served_{0};
  std::vector<std::string> opened_;
  WebKitWebView* view_ = nullptr;
  std::string window_id_;
};

TEST_F(DesktopBrowsing, BackAndForwardByKeyAndByTheMousesSideButtons) {
  const WindowHandle browser = OpenAt("/a");
  ASSERT_TRUE(Load(browser, server_.Url("/b")));
  const std::pair<const char*, const char*> steps[] = {
      {"key alt+Left", "a"}, {"key alt+Right", "b"}, {"click 8", "a"}, {"click 9", "b"}};
  for (const auto& [input, title] : steps) {
    ASSERT_TRUE(XdoTool(input));
    EXPECT_TRUE(WaitForTitle(title)) << input << " left the title " << Title();
  }
}

TEST_F(DesktopBrowsing, F5AndCtrlRReload) {
  OpenAt("/count");
  const int first = served_;
  ASSERT_TRUE(XdoTool("key F5"));
  EXPECT_TRUE(WaitForTitle(std::to_string(first + 1)));
  ASSERT_TRUE(XdoTool("key ctrl+r"));
  EXPECT_TRUE(WaitForTitle(std::to_string(first + 2)));
}

TEST_F(DesktopBrowsing, CtrlPlusMinusAndZeroZoomTheWholePage) {
  OpenAt("/zoom");
  const std::pair<const char*, double> steps[] = {
      {"key ctrl+minus", 0.9}, {"key ctrl+0", 1.0}, {"key ctrl+plus", 1.1}, {"key ctrl+equal", 1.25}};
  for (const auto& [keys, zoom] : steps) {
    ASSERT_TRUE(XdoTool(keys));
    EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(view_), zoom) << keys;
  }
  EXPECT_FALSE(webkit_settings_get_zoom_text_only(webkit_web_view_get_settings(view_)));
  Screenshot("browser_zoomed_page");
}

TEST_F(DesktopBrowsing, CtrlFFindsOnThePage) {
  OpenAt("/find");
  guint found = 0;
  g_signal_connect(
      webkit_web_view_get_find_controller(view_), "counted-matches",
      G_CALLBACK(+[](WebKitFindController*, guint count, gpointer data) { *static_cast<guint*>(data) = count; }),
      &found);
  g_signal_connect(webkit_web_view_get_find_controller(view_), "found-text",
                   G_CALLBACK(+[](WebKitFindController* finder, guint, gpointer) {
                     webkit_find_controller_count_matches(finder, webkit_find_controller_get_search_text(finder),
                                                          WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE, G_MAXUINT);
                   }),
                   nullptr);
  ASSERT_TRUE(XdoTool("key ctrl+f"));
  ASSERT_TRUE(XdoTool("type --delay 30 needle"));
  EXPECT_TRUE(PumpUntil([&] { return found == 3; })) << found << " matches";
  EXPECT_STREQ(webkit_find_controller_get_search_text(webkit_web_view_get_find_controller(view_)), "needle");
}

TEST_F(DesktopBrowsing, AnAddressThatCannotBeLoadedShowsItsOwnPageWithAReloadLink) {
  const WindowHandle browser = OpenAt("/a");
  const std::string address = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/User_User/Admin_Index_Main.asp";
  host->NavigateBrowser(TopWindow(), 0, address);
  ASSERT_TRUE(WaitForTitle("无法显示此网页")) << Title();
  EXPECT_EQ(webkit_web_view_get_uri(view_), address) << "the address stays, so a reload tries it again";
  ASSERT_TRUE(page->AttachToWindow(browser));
  ASSERT_EQ(page->LinkCount(), 1);
  EXPECT_EQ(Utf8(page->GetLinkText(1)), "重新载入");
  // The reason in the user's words: nothing listens at that port.
  EXPECT_NE(Utf8(page->GetBodyOuterText()).find("服务器拒绝了连接"), std::string::npos)
      << Utf8(page->GetBodyOuterText());
  Screenshot("browser_error_page");
}

TEST_F(DesktopBrowsing, ALineAlongTheTopShowsWhileAPageLoads) {
  const WindowHandle browser = OpenAt("/a");
  const auto top_left_is_the_line = [&] {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 20, 10);
    cairo_t* cr = cairo_create(surface);
    gtk_widget_draw(GTK_WIDGET(view_), cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const auto* pixel = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
    const bool line = (pixel[5] & 0xffffff) == 0x0078d7;
    cairo_surface_destroy(surface);
    return line;
  };
  EXPECT_FALSE(top_left_is_the_line());
  const int loads = LoadsFinished(browser);
  host->NavigateBrowser(TopWindow(), 0, server_.Url("/slow"));
  EXPECT_TRUE(PumpUntil(top_left_is_the_line, 1500)) << "no line while the page loads";
  ASSERT_TRUE(WaitForPage(browser, loads));
  EXPECT_FALSE(top_left_is_the_line()) << "the line stays after the page";
}

// One click opens at most one address on the desktop, however many
// windows its handler opens; the next click may open one again.
TEST_F(DesktopBrowsing, NewWindowLinksShowTheirPage) {
  struct Case {
    const char* page;
    const char* title_after;               // the view's page after the click ("opened": "opened <clicks>")
    std::vector<std::string> shell_opens;  // addresses handed to the desktop's browser, per click of two
  };
  const Case cases[] = {
      {"/blank-same", "b", {}},
      {"/open-script", "b", {}},
      {"/blank-other", "opener", {"http://example.invalid/x", "http://example.invalid/x"}},
      {"/open-many-other", "opened", {"http://example.invalid/0", "http://example.invalid/0"}},
  };
  for (const Case& c : cases) {
    opened_.clear();
    OpenAt(c.page);
    for (int click = 0; click < (c.shell_opens.empty() ? 1 : 2); ++click) {
      ASSERT_TRUE(XdoTool("mousemove --window " + window_id_ + " 40 20 click 1"));
      const std::string title =
          c.title_after == std::string("opened") ? "opened " + std::to_string(click + 1) : c.title_after;
      EXPECT_TRUE(WaitForTitle(title)) << c.page << " shows " << Title();
      PumpFor(500);
    }
    EXPECT_EQ(opened_, c.shell_opens) << c.page;
    host->DestroyNativeWindow(TopWindow());
    if (c.page == std::string("/open-many-other")) {
      RecordProperty("fault",
                     "a click whose handler calls window.open 50 times to another site "
                     "(webkit_desktop_browsing_test)");
      RecordProperty("bound", "one address to the desktop per click");
      RecordProperty("measured", std::to_string(opened_.size()) + " addresses handed on for 2 clicks");
    }
  }
}

TEST_F(DesktopBrowsing, APageCannotOpenAWindowTheUserDidNotAskFor) {
  OpenAt("/popup-unasked");
  PumpFor(500);
  EXPECT_EQ(Title(), "opener");
  EXPECT_TRUE(opened_.empty());
}

// The labels of the items of the context menu shown now; empty while none is.
std::vector<std::string> ShownContextMenu() {
  std::vector<std::string> labels;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(w->data));
    if (!gtk_widget_get_mapped(GTK_WIDGET(w->data)) || !GTK_IS_MENU(child)) continue;
    GList* items = gtk_container_get_children(GTK_CONTAINER(child));
    for (GList* item = items; item != nullptr; item = item->next) {
      const gchar* label = GTK_IS_MENU_ITEM(item->data) ? gtk_menu_item_get_label(GTK_MENU_ITEM(item->data)) : nullptr;
      if (label != nullptr) labels.emplace_back(label);
    }
    g_list_free(items);
  }
  g_list_free(windows);
  return labels;
}

// An image's context menu offers nothing that would do nothing.
TEST_F(DesktopBrowsing, AnImagesContextMenuOffersNoNewWindow) {
  OpenAt("/image");
  ASSERT_TRUE(XdoTool("mousemove --window " + window_id_ + " 40 20 click 3"));
  std::vector<std::string> labels;
  EXPECT_TRUE(PumpUntil([&] { return !(labels = ShownContextMenu()).empty(); }, 500)) << "no context menu";
  std::string all;
  for (const std::string& label : labels) all += label + "; ";
  EXPECT_NE(all.find("Image"), std::string::npos) << "not the image's menu: " << all;
  EXPECT_EQ(all.find("New Window"), std::string::npos) << all;
  XdoTool("key Escape");
}

// Tab walks from the window's controls into the page, through its links,
// and out again to the next control; Shift+Tab walks back the same way. A
// page the engine went round would keep a keyboard user in it for good.
TEST_F(DesktopBrowsing, TabMovesIntoAndOutOfThePage) {
  const std::string address = server_.Url("/tab-page");
  platform::WindowDesign design{.name = "TabTest", .title = "tab", .width = 420, .height = 300};
  design.controls = {
      {.name = "before",
       .kind = platform::ControlKind::Button,
       .caption = "before",
       .place = {0, 0, 80, 24},
       .tab_stop = true},
      {.name = "browser",
       .kind = platform::ControlKind::Browser,
       .caption = address,
       .place = {0, 30, 400, 200},
       .tab_stop = true},
      {.name = "after",
       .kind = platform::ControlKind::Button,
       .caption = "after",
       .place = {100, 0, 80, 24},
       .tab_stop = true},
  };
  const WindowHandle window = host->CreateNativeWindow(design, events_);
  host->ShowNativeWindow(window, platform::ShowCommand::Show);
  WebKitWebView* view = WebViewOf(*host, host->ControlHandle(window, 1));
  ASSERT_TRUE(
      PumpUntil([&] { return !webkit_web_view_is_loading(view) && webkit_web_view_get_title(view) != nullptr; }));
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  ASSERT_TRUE(XdoTool("windowfocus --sync " + XWindowId(top)));
  const auto focused = [&]() -> std::string {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top));
    if (focus == GTK_WIDGET(view)) return "page:" + Title();
    if (GTK_IS_BUTTON(focus)) return gtk_button_get_label(GTK_BUTTON(focus));
    return "other";
  };
  view_ = view;
  std::vector<std::string> walk{focused()};
  for (const char* key : {"Tab", "Tab", "Tab", "Tab", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"}) {
    XdoTool(std::string("key ") + key);
    PumpFor(200);
    walk.push_back(focused());
  }
  std::string said;
  for (const std::string& w : walk) said += w + " | ";
  // Into the page (the page itself first, as a browser does), its two links,
  // out to "after"; back into the page at its last link, out to "before",
  // and round to the window's last tab stop.
  EXPECT_EQ(walk, (std::vector<std::string>{"before", "page:none", "page:one", "page:two", "after", "page:two",
                                            "page:one", "before", "after"}))
      << said;
  host->DestroyNativeWindow(window);
}

TEST_F(DesktopBrowsing, ADownloadIsSavedWhereTheUserChooses) {
  OpenAt("/download");
  const fs::path folder = fs::temp_directory_path() / ("jlz-download-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path target = folder / "saved.zip";
  // The save dialog runs its own loop inside this process: a script of
  // xdotool steps, started first, answers it as a user would.
  const std::string answer =
      "sh -c 'for i in $(seq 50); do w=$(xdotool search --onlyvisible --name \"保存文件\" | head -n1);"
      " [ -n \"$w\" ] && break; sleep 0.2; done; [ -n \"$w\" ] || exit 1;"
      " xdotool windowfocus --sync $w; sleep 0.3; xdotool key ctrl+a; xdotool type --delay 10 \"" +
      target.string() + "\"; xdotool key Return'";
  gchar** argv = nullptr;
  ASSERT_TRUE(g_shell_parse_argv(answer.c_str(), nullptr, &argv, nullptr));
  ASSERT_TRUE(g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr));
  g_strfreev(argv);
  ASSERT_TRUE(XdoTool("mousemove --window " + window_id_ + " 40 20 click 1"));
  const auto saved = [&] {
    std::ifstream in(target, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {}) == "PK-payload";
  };
  EXPECT_TRUE(PumpUntil(saved, 15000)) << "nothing saved at " << target;
  // The download's window says where it stands: done, with a full bar.
  std::string said;
  double fraction = 0;
  GtkWidget* download_window = nullptr;
  const auto done = [&] {
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w != nullptr; w = w->next) {
      if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(w->data)), "下载") != 0) continue;
      download_window = GTK_WIDGET(w->data);
      GList* rows = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(w->data))));
      said = gtk_label_get_text(GTK_LABEL(rows->data));
      fraction = gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(rows->next->data));
      g_list_free(rows);
    }
    g_list_free(windows);
    return said.starts_with("下载完成");
  };
  EXPECT_TRUE(PumpUntil(done, 5000)) << "the download's window says \"" << said << "\"";
  EXPECT_EQ(said, "下载完成：saved.zip");
  EXPECT_EQ(fraction, 1.0);
  PumpFor(300);
  CaptureScreenshot("root", "download_done");
  // Esc closes it, as a dialog closes.
  ASSERT_NE(download_window, nullptr);
  bool closed = false;
  g_signal_connect_swapped(download_window, "destroy", G_CALLBACK(+[](bool* flag) { *flag = true; }), &closed);
  EXPECT_TRUE(XdoTool("windowfocus --sync " + XWindowId(download_window) + " key Escape"));
  EXPECT_TRUE(PumpUntil([&] { return closed; }, 500)) << "Esc left the download's window open";
  fs::remove_all(folder);
}

// The save dialog runs a loop of its own, inside which the program's timers
// go on. While it is up no window of the program takes a command (so the
// tray menu's "退出" cannot close the console under it), and a window that
// went meanwhile, as a timer of the program may close one, is not read
// after it. The test runs with MALLOC_PERTURB_ and GLib's objects from
// malloc, where such a read crashes.
TEST_F(DesktopBrowsing, TheSaveDialogHoldsTheProgramsWindowsAndOutlivesThem) {
  OpenAt("/download");
  const fs::path folder = fs::temp_directory_path() / ("jlz-download-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::set<gpointer> earlier;  // windows of earlier tests' downloads
  GList* before = gtk_window_list_toplevels();
  for (GList* w = before; w != nullptr; w = w->next) earlier.insert(w->data);
  g_list_free(before);
  bool held = false;
  SaveDialogWatch watch([&](GtkDialog* dialog) {
    held = !host->IsWindowEnabled(TopWindow());
    host->DestroyNativeWindow(TopWindow());
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), (folder / "saved.zip").c_str());
    gtk_dialog_response(dialog, GTK_RESPONSE_ACCEPT);
  });
  ASSERT_TRUE(XdoTool("mousemove --window " + window_id_ + " 40 20 click 1"));
  EXPECT_TRUE(PumpUntil([&] { return watch.seen(); }, 10000)) << "no save dialog for the click";
  PumpFor(500);
  EXPECT_TRUE(held) << "the program's windows took commands while the save dialog was up";
  // The download's window stands alone: the window it would have belonged to went.
  GtkWindow* download_window = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(w->data)), "下载") == 0 && !earlier.contains(w->data))
      download_window = GTK_WINDOW(w->data);
  }
  g_list_free(windows);
  ASSERT_NE(download_window, nullptr) << "no download window for the saved file";
  EXPECT_EQ(gtk_window_get_transient_for(download_window), nullptr) << "the download's window names the gone window";
  gtk_widget_destroy(GTK_WIDGET(download_window));
  fs::remove_all(folder);
  RecordProperty("fault",
                 "the save dialog up while the window under it is closed, then Enter "
                 "(webkit_desktop_browsing_test, freed memory overwritten)");
  RecordProperty("bound",
                 "the program's windows, menus and tray menu hold while the dialog runs; nothing freed is read");
  RecordProperty("measured", std::string(held ? "windows held" : "windows took commands") + "; no crash");
}

// Only what the user asked for is saved: a browser no one sees (the login
// window's hidden page) that comes to a download asks nothing and saves nothing.
TEST_F(DesktopBrowsing, ABrowserNoOneSeesCannotStartADownload) {
  SaveDialogWatch watch([](GtkDialog* dialog) { gtk_dialog_response(dialog, GTK_RESPONSE_CANCEL); });
  OpenBrowser(server_.Url("/download-unasked"), false);
  EXPECT_TRUE(PumpUntil([&] { return files_served_ > 0; }, 10000)) << "the page did not come to its download";
  PumpFor(1000);
  EXPECT_FALSE(watch.seen()) << "a hidden page opened the save dialog";
  RecordProperty("fault", "a hidden browser's page starts a download (webkit_desktop_browsing_test)");
  RecordProperty("bound", "refused: no save dialog, nothing saved");
  RecordProperty("measured", watch.seen() ? "a save dialog opened" : "no save dialog; the download was cancelled");
}

}  // namespace
}  // namespace jlz::webkit::testing
