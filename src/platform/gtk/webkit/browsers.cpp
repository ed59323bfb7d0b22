// The browser controls: web views in place, their windows in the window
// tree, the document message, navigation, the greeting that opens a page's
// channel, script dialogs, and the cookie store shared with the HTTP read.

#include <gio/gunixfdlist.h>
#include <sys/socket.h>

#include <cstring>
#include <optional>
#include <utility>

#include "platform/gtk/environment.h"
#include "platform/gtk/webkit/bridge_names.h"
#include "platform/gtk/webkit/cookies.h"
#include "platform/gtk/webkit/desktop_browsing.h"
#include "platform/gtk/webkit/dialogs.h"
#include "platform/gtk/webkit/engine_text.h"
#include "platform/gtk/webkit/objects.h"
#include "platform/gtk/webkit/session.h"
#include "platform/gtk/webkit/web_context.h"
#include "platform/gtk/webkit/webkit_browsers.h"
#include "platform/vocabulary.h"

namespace jlz::webkit {
namespace {

// Whether any monitor shows more than one device pixel per pixel.
bool ScaledDisplay() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return false;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    if (gdk_monitor_get_scale_factor(gdk_display_get_monitor(display, i)) > 1) return true;
  }
  return false;
}

using platform::WindowHandle;

// Answers to the document message are taken up at once; a few are kept.
constexpr size_t kKeptResults = 64;
// The engine starts once the first window with a browser has painted, or
// this long after the browser host was made when no such window paints.
constexpr guint kLatestStartMs = 1000;

// A new channel for `view`, closing the one it had, and an engine message
// named `name` carrying the page's end; nothing when no socket is left.
WebKitUserMessage* OpenChannel(BrowserView& view, const char* name) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
  if (view.channel != nullptr) view.channel->Close();
  view.channel = std::make_shared<Channel>(ends[0]);
  GUnixFDList* passed = g_unix_fd_list_new_from_array(&ends[1], 1);  // the list owns that end now
  WebKitUserMessage* message = webkit_user_message_new_with_fd_list(name, nullptr, passed);
  g_object_unref(passed);
  return message;
}

gboolean OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  if (std::strcmp(webkit_user_message_get_name(message), kGreetingMessage) != 0) return FALSE;
  // A second greeting means the engine moved the view's page to a new
  // process: the old page's handles must not reach the page it left behind.
  WebKitUserMessage* reply = OpenChannel(*static_cast<BrowserView*>(data), kGreetingMessage);
  if (reply == nullptr) return FALSE;
  webkit_user_message_send_reply(message, reply);
  return TRUE;
}

gboolean OnScriptDialog(WebKitWebView* web_view, WebKitScriptDialog* dialog, gpointer data) {
  AnswerScriptDialog(*static_cast<BrowserView*>(data)->bridge, web_view, dialog);
  return TRUE;
}

// A page that committed a new load runs other scripts: a stuck one is left behind.
void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  const std::shared_ptr<Channel>& channel = static_cast<BrowserView*>(data)->channel;
  if (event == WEBKIT_LOAD_COMMITTED && channel != nullptr) channel->MarkStuck(false);
}

void OnProcessGone(WebKitWebView* web_view, WebKitWebProcessTerminationReason, gpointer data) {
  auto* view = static_cast<BrowserView*>(data);
  if (view->channel != nullptr) view->channel->Close();
  view->channel.reset();
  if (std::exchange(view->reload_when_gone, false)) webkit_web_view_reload(web_view);
}

// A call on the page of `stuck` ran out of time. Its script keeps running
// in the one web process that serves every browser, where every later call,
// load and post would wait behind it: that process ends. Its other pages
// load again in a new one; the stuck page stays gone (loading it again
// could only bring its script back) until the program shows a page there.
void EndStuckProcess(Session& session, const Channel& stuck) {
  WebKitWebView* stuck_view = nullptr;
  for (auto& [control, view] : session.views) {
    if (view->view == nullptr) continue;
    if (view->channel.get() == &stuck) {
      stuck_view = view->view;
    } else {
      view->reload_when_gone = true;
    }
  }
  if (stuck_view != nullptr) webkit_web_view_terminate_web_process(stuck_view);
  // Views of another process keep theirs.
  for (auto& [control, view] : session.views) view->reload_when_gone = false;
}

template <typename Handler>
void Connect(BrowserView& view, const char* signal, Handler handler) {
  g_signal_connect(view.view, signal, G_CALLBACK(handler), &view);
}

// Starting the engine (the web context, the UI process's side of the
// graphics driver, the web and network processes) costs more than
// everything else before the first window, so it waits until that window
// has painted: a browser made before then is a holder whose view comes when
// the engine starts. Whatever needs the engine sooner (a navigation, the
// document, the cookies, a view) starts it at once.
class WebKitBrowsers final : public gtk::BrowserFactory {
 public:
  explicit WebKitBrowsers(gtk::GtkHost& host);
  ~WebKitBrowsers() override;

  GtkWidget* CreateBrowser(gtk::GtkHost& host, WindowHandle control, const std::string& address) override;
  void Navigate(WindowHandle control, const std::string& address) override;
  void SetFocusable(WindowHandle control, GtkWidget* widget, bool focusable) override;
  void DestroyBrowser(WindowHandle control) override;
  bool Busy(WindowHandle control) override {
    WebKitWebView* view = ViewOf(control);
    return view != nullptr && webkit_web_view_is_loading(view);
  }
  platform::BrowserReport Report(WindowHandle control) override {
    WebKitWebView* view = ViewOf(control);
    if (view == nullptr) return {};
    const char* uri = webkit_web_view_get_uri(view);
    const char* title = webkit_web_view_get_title(view);
    return {ProgramText(uri != nullptr ? uri : ""), ProgramText(title != nullptr ? title : ""),
            webkit_web_view_is_loading(view) != FALSE, NavigateErrorOf(view)};
  }
  std::intptr_t AnswerMessage(WindowHandle window, std::uint32_t message, std::uintptr_t, std::intptr_t, int) override;
  browser::DispatchRef ObjectFromResult(std::intptr_t result) override;
  std::string CookieHeader(const std::string& address) override { return Cookies().Header(address); }
  void TakeCookies(const std::string& address, const std::vector<std::string>& set_cookie) override {
    Cookies().Take(address, set_cookie);
  }

  Session& session() { return *session_; }
  WebKitWebView* ViewOf(WindowHandle control) {
    BrowserView* view = session_->Find(control);
    if (view == nullptr) return nullptr;
    StartEngine();
    return view->view;
  }

 private:
  void StartEngine();
  static gboolean OnStartDue(gpointer data);
  static void OnHolderRealized(GtkWidget* holder, gpointer data);
  static void OnPainted(GdkFrameClock* clock, gpointer data);
  void StopWatchingPaints();
  void MakeView(BrowserView& view);
  CookieJar& Cookies() {
    StartEngine();
    return *cookies_;
  }

  gtk::GtkHost& host_;
  std::shared_ptr<Session> session_;
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitSettings> settings_;
  std::optional<CookieJar> cookies_;
  // A view that is never shown, made when the engine starts so that the web
  // process runs before the first browser needs it; every browser is its
  // related view and so shares that one process.
  GObjectPtr<WebKitWebView> anchor_;
  guint start_source_ = 0;                                 // the pending start (after a paint, or the latest)
  std::vector<GObjectPtr<GdkFrameClock>> watched_clocks_;  // of the windows holding browsers, until one paints
  std::map<std::intptr_t, WindowHandle> results_;          // answers to the document message, by their value
  std::intptr_t last_result_ = 0;
};

WebKitBrowsers::WebKitBrowsers(gtk::GtkHost& host) : host_(host), session_(std::make_shared<Session>(host)) {
  start_source_ = g_timeout_add(kLatestStartMs, OnStartDue, this);
  session_->bridge.OnStuck([session = session_.get()](Channel& stuck) { EndStuckProcess(*session, stuck); });
}

WebKitBrowsers::~WebKitBrowsers() {
  StopWatchingPaints();
  if (start_source_ != 0) g_source_remove(start_source_);
  while (!session_->views.empty()) DestroyBrowser(session_->views.begin()->first);
}

gboolean WebKitBrowsers::OnStartDue(gpointer data) {
  auto* browsers = static_cast<WebKitBrowsers*>(data);
  browsers->start_source_ = 0;
  browsers->StartEngine();
  return G_SOURCE_REMOVE;
}

void WebKitBrowsers::StartEngine() {
  if (context_) return;
  StopWatchingPaints();
  if (start_source_ != 0) g_source_remove(std::exchange(start_source_, 0));
  // The engine's processes start here, and two switches spare them work
  // for nothing. The web process opens the display with GTK, whose OpenGL
  // probe the client skips too (see gtk_host.cpp). And launching it the
  // engine asks OpenGL which graphics device it may draw with, which loads
  // the OpenGL driver into this process for good (on a machine without a
  // GPU, the software renderer and its compiler: some 20 MB), though
  // nothing here draws with it; without a device the answer is known
  // beforehand, and the engine takes it from its variable instead: a
  // device file that is not there. Not on a scaled display (GDK_SCALE=2,
  // a HiDPI screen): given that answer the engine draws pages at one device
  // pixel per CSS pixel there, half the size of everything around them.
  const gtk::WithoutGtkGl web_process_without_gl;
  std::optional<gtk::DefaultDuring> no_device;
  if (!gtk::HasGraphicsDevice() && !ScaledDisplay())
    no_device.emplace("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/dri/none");
  context_ = MakeWebContext();
  settings_ = GObjectPtr<WebKitSettings>(webkit_settings_new());
  cookies_.emplace(
      webkit_website_data_manager_get_cookie_manager(webkit_web_context_get_website_data_manager(context_.get())),
      session_->bridge);
  // The user's zoom (Ctrl+plus) scales the whole page, as today's browsers do.
  webkit_settings_set_zoom_text_only(settings_.get(), FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings_.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  AskWhereToSaveDownloads(context_.get());
  anchor_ = GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref_sink(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(), "settings", settings_.get(), nullptr))));
  webkit_web_view_load_uri(anchor_.get(), "about:blank");
  // The browsers made meanwhile, in the order they were made.
  for (auto& [control, view] : session_->views) MakeView(*view);
}

// A browser's window, once realised, has its frame clock: the end of its
// first frame starts the engine, from the idle loop.
void WebKitBrowsers::OnHolderRealized(GtkWidget* holder, gpointer data) {
  auto* self = static_cast<WebKitBrowsers*>(data);
  GdkFrameClock* clock = gtk_widget_get_frame_clock(holder);
  if (clock == nullptr || self->context_) return;
  self->watched_clocks_.push_back(GObjectPtr<GdkFrameClock>::Share(clock));
  g_signal_connect(clock, "after-paint", G_CALLBACK(OnPainted), self);
}

void WebKitBrowsers::OnPainted(GdkFrameClock*, gpointer data) {
  auto* self = static_cast<WebKitBrowsers*>(data);
  self->StopWatchingPaints();
  if (self->start_source_ != 0) g_source_remove(self->start_source_);
  self->start_source_ = g_idle_add(OnStartDue, self);
}

void WebKitBrowsers::StopWatchingPaints() {
  for (const auto& clock : watched_clocks_) g_signal_handlers_disconnect_by_data(clock.get(), this);
  watched_clocks_.clear();
}

GtkWidget* WebKitBrowsers::CreateBrowser(gtk::GtkHost& host, WindowHandle control, const std::string& address) {
  auto view = std::make_unique<BrowserView>();
  view->bridge = &session_->bridge;
  view->control = control;
  view->holder = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  view->first_address = address;
  view->shell = host.AddTreeWindow(control, "Shell DocObject View");
  view->document_window = host.AddTreeWindow(view->shell, platform::kDocumentWindowClass);
  BrowserView& made = *view;
  session_->views[control] = std::move(view);
  if (context_) {
    MakeView(made);
  } else {
    g_signal_connect(made.holder, "realize", G_CALLBACK(OnHolderRealized), this);
  }
  return made.holder;
}

void WebKitBrowsers::MakeView(BrowserView& view) {
  // The related view brings the web context with it.
  view.view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", anchor_.get(), "settings", settings_.get(), nullptr));
  webkit_web_view_set_zoom_level(view.view, 1.0);
  gtk_widget_set_can_focus(GTK_WIDGET(view.view), view.focusable);
  Connect(view, "user-message-received", OnUserMessage);
  CountPageDialogs(view.view);
  Connect(view, "script-dialog", OnScriptDialog);
  Connect(view, "web-process-terminated", OnProcessGone);
  Connect(view, "load-changed", OnLoadChanged);
  AddDesktopBrowsing(host_, view.view);
  gtk_box_pack_start(GTK_BOX(view.holder), GTK_WIDGET(view.view), TRUE, TRUE, 0);
  gtk_widget_show(GTK_WIDGET(view.view));
  // The initial address loads at once, whether the control is shown or not.
  Navigate(view.control, std::exchange(view.first_address, {}));
}

void WebKitBrowsers::Navigate(WindowHandle control, const std::string& address) {
  WebKitWebView* view = ViewOf(control);
  if (view != nullptr && !address.empty()) webkit_web_view_load_uri(view, EngineText(address).c_str());
}

void WebKitBrowsers::SetFocusable(WindowHandle control, GtkWidget*, bool focusable) {
  BrowserView* view = session_->Find(control);
  if (view == nullptr) return;
  view->focusable = focusable;
  if (view->view != nullptr) gtk_widget_set_can_focus(GTK_WIDGET(view->view), focusable);
}

void WebKitBrowsers::DestroyBrowser(WindowHandle control) {
  BrowserView* view = session_->Find(control);
  if (view == nullptr) return;
  g_signal_handlers_disconnect_by_data(view->holder, this);
  if (view->view != nullptr) g_signal_handlers_disconnect_by_data(view->view, view);
  host_.RemoveTreeWindow(view->shell);
  // Objects still held by the program keep the channel; they fail softly
  // once its page is gone.
  session_->views.erase(control);
}

std::intptr_t WebKitBrowsers::AnswerMessage(WindowHandle window, std::uint32_t message, std::uintptr_t, std::intptr_t,
                                            int) {
  if (message != host_.RegisterMessage(platform::kDocumentObjectMessage)) return 0;
  StartEngine();
  for (const auto& [control, view] : session_->views) {
    if (view->document_window != window) continue;
    results_[++last_result_] = control;
    if (results_.size() > kKeptResults) results_.erase(results_.begin());
    return last_result_;
  }
  return 0;
}

browser::DispatchRef WebKitBrowsers::ObjectFromResult(std::intptr_t result) {
  const auto found = results_.find(result);
  if (found == results_.end()) return {};
  const WindowHandle control = found->second;
  results_.erase(found);
  if (session_->Find(control) == nullptr) return {};
  return MakeDocumentObject(session_, control);
}

}  // namespace

void RenewChannel(BrowserView& view) {
  if (view.view == nullptr) return;
  if (WebKitUserMessage* message = OpenChannel(view, kNewChannelMessage)) {
    // Requests wait in the new socket until the page takes it up.
    webkit_web_view_send_message_to_page(view.view, message, nullptr, nullptr, nullptr);
  }
}

std::unique_ptr<gtk::BrowserFactory> MakeWebKitBrowsers(gtk::GtkHost& host) {
  return std::make_unique<WebKitBrowsers>(host);
}

WebKitWebView* WebViewOf(gtk::GtkHost& host, platform::WindowHandle control) {
  auto* browsers = dynamic_cast<WebKitBrowsers*>(&host.Browsers());
  return browsers != nullptr ? browsers->ViewOf(control) : nullptr;
}

void CloseChannelOf(gtk::GtkHost& host, platform::WindowHandle control) {
  auto* browsers = dynamic_cast<WebKitBrowsers*>(&host.Browsers());
  BrowserView* view = browsers != nullptr ? browsers->session().Find(control) : nullptr;
  if (view != nullptr && view->channel != nullptr) view->channel->Close();
}

}  // namespace jlz::webkit
