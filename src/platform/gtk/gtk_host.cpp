#include "platform/gtk/gtk_host.h"

#include <curl/curl.h>

#include "platform/gtk/environment.h"
#include "platform/gtk/style.h"

namespace jlz::gtk {
using platform::WindowHandle;

namespace {

// While it opens the display GTK would ask the OpenGL driver which visuals
// suit GL.
bool OpenDisplay() {
  const WithoutGtkGl no_gl;
  if (!gtk_init_check(nullptr, nullptr)) return false;
  ShareDisplayWithChildren();
  return true;
}

}  // namespace

std::unique_ptr<GtkHost> GtkHost::Create() {
  if (!OpenDisplay()) return nullptr;
  return std::unique_ptr<GtkHost>(new GtkHost());
}

GtkHost::GtkHost() : browsers_(MakePlaceholderBrowsers()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  ApplyBaseStyle();
}

GtkHost::~GtkHost() {
  // Windows still live when the host goes are taken down without events.
  while (!windows_.empty()) DestroyNativeWindow(windows_.begin()->first);
  if (tray_menu_ != nullptr) gtk_widget_destroy(tray_menu_);
  // The browser host goes while the rest of the host is still whole: it
  // gives back the hold on program events its last call may have kept.
  browsers_.reset();
  for (const guint source : pending_releases_) g_source_remove(source);
}

NativeWindow* GtkHost::Find(WindowHandle window) {
  const auto found = windows_.find(window);
  return found != windows_.end() ? found->second.get() : nullptr;
}

NativeWindow* GtkHost::WindowHolding(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  for (const auto& [handle, window] : windows_) {
    if (window->window == top) return window.get();
  }
  return nullptr;
}

NativeControl* GtkHost::FindControl(WindowHandle window, int index) {
  NativeWindow* w = Find(window);
  if (w == nullptr || index < 0 || static_cast<size_t>(index) >= w->controls.size()) return nullptr;
  return &w->controls[index];
}

std::vector<WindowHandle> GtkHost::WindowHandles() const {
  std::vector<WindowHandle> handles;
  for (const auto& [handle, window] : windows_) handles.push_back(handle);
  return handles;
}

void GtkHost::SetBrowserFactory(std::unique_ptr<BrowserFactory> factory) {
  browsers_ = factory ? std::move(factory) : MakePlaceholderBrowsers();
}

void GtkHost::Deliver(std::function<void()> event, std::pair<WindowHandle, int> coalesce) {
  if (holds_ == 0) {
    event();
    return;
  }
  // A timer that falls due again while held still ticks once, as WM_TIMER does.
  if (coalesce.second >= 0 && !held_keys_.insert(coalesce).second) return;
  held_.push_back(std::move(event));
}

void GtkHost::HoldProgramEvents() {
  ++holds_;
}

void GtkHost::ReleaseProgramEvents() {
  if (holds_ == 0 || --holds_ > 0) return;
  held_keys_.clear();
  // An event run here may hold and release again; what it holds waits for it.
  while (holds_ == 0 && !held_.empty()) {
    auto event = std::move(held_.front());
    held_.pop_front();
    event();
  }
}

}  // namespace jlz::gtk
