/*
 * Wraps a window design and its host handle in objects the program's handlers use. Window::Create
 * builds one Control per design control, index for index, then asks the Host for the native
 * window, passing itself as the WindowEvents. The host calls back through the private On*
 * overrides, which look up handlers in the design and run them. Control forwards every change to
 * the host by window handle and index, caching visibility, enabled state, period and address for
 * reading. A zero handle marks a window that is not live.
 */
#include "platform/window.h"

#include <cstdio>
#include <cstdlib>

namespace jlz::platform {

// Only timers take a period and only browsers an address, the browser's first address being its
// design caption; other kinds get 0 and an empty string.
Control::Control(Window& window, int index, const ControlDesign& design)
    : window_(window),
      index_(index),
      design_(design),
      visible_(design.visible),
      enabled_(design.enabled),
      period_(design.kind == ControlKind::Timer ? design.period : 0),
      url_(design.kind == ControlKind::Browser ? design.caption : std::string()) {}

Host& Control::host() const {
  return window_.host();
}

WindowHandle Control::Handle() const {
  // Asked for afresh on each call, since the window's handle changes when it is recreated.
  return host().ControlHandle(window_.Handle(), index_);
}

void Control::SetVisible(bool visible) {
  visible_ = visible;
  host().SetControlVisible(window_.Handle(), index_, visible);
}

void Control::SetEnabled(bool enabled) {
  enabled_ = enabled;
  host().SetControlEnabled(window_.Handle(), index_, enabled);
}

void Control::SetText(const std::string& text) {
  host().SetControlText(window_.Handle(), index_, text);
}

std::string Control::Text() const {
  return host().ControlText(window_.Handle(), index_);
}

void Control::SetPeriod(int ms) {
  // Negative periods clamp to 0, which stops the timer. Setting the same period returns early
  // without a restart: 500 then 500 does nothing, while 500 then 250 restarts the countdown.
  if (ms < 0) ms = 0;
  if (ms == period_) return;
  period_ = ms;
  // Without a live window only the period is stored; Create starts the timers whose period is
  // positive.
  if (!window_.IsLive()) return;
  if (ms > 0) {
    host().StartTimer(window_.Handle(), index_, ms);
  } else {
    host().StopTimer(window_.Handle(), index_);
  }
}

void Control::SetUrl(const std::string& address) {
  url_ = address;
  host().NavigateBrowser(window_.Handle(), index_, address);
}

bool Control::Busy() const {
  // Controls of other kinds answer false without asking the host.
  return design_.kind == ControlKind::Browser && host().BrowserBusy(window_.Handle(), index_);
}

BrowserLocation Control::Location() const {
  // An empty location for other kinds, or while the window is not live.
  if (design_.kind != ControlKind::Browser || !window_.IsLive()) return {};
  return host().LocateBrowser(window_.Handle(), index_);
}

bool Control::SetPicture(const Bytes& picture) {
  return host().SetPanelPicture(window_.Handle(), index_, picture);
}

Window::Window(Host& host, const WindowDesign& design, WindowOwner& owner)
    : host_(host), design_(design), owner_(owner), icon_(design.icon) {}

bool Window::Create() {
  // Rebuilt on each Create, so indexes match the design again and periods start over from it.
  controls_.clear();
  for (size_t i = 0; i < design_.controls.size(); ++i) {
    controls_.push_back(std::make_unique<Control>(*this, static_cast<int>(i), design_.controls[i]));
  }
  handle_ = host_.CreateNativeWindow(design_, *this);
  if (handle_ == 0) return false;
  // Timers start only once the native window exists, at each control's current period.
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i]->Kind() == ControlKind::Timer && controls_[i]->Period() > 0) {
      host_.StartTimer(handle_, static_cast<int>(i), controls_[i]->Period());
    }
  }
  return true;
}

void Window::DestroyNative() {
  if (handle_ == 0) return;
  const WindowHandle handle = handle_;
  // Cleared before the host destroys, so any call made during destruction sees the window as not
  // live.
  handle_ = 0;
  has_tray_icon_ = false;  // the host removes a destroyed window's icon with it
  host_.DestroyNativeWindow(handle);
}

Control& Window::operator[](std::string_view name) {
  for (auto& control : controls_) {
    // Linear search; with duplicate names the first control wins.
    if (control->Name() == name) return *control;
  }
  // A handler naming a control its window does not have is a fault in the
  // program's own tables, caught by the first test that runs the handler.
  std::fprintf(stderr, "window %s has no control named %.*s\n", design_.name.c_str(), static_cast<int>(name.size()),
               name.data());
  std::abort();
}

void Window::Show() {
  host_.ShowNativeWindow(handle_, ShowCommand::Show);
}
void Window::Hide() {
  host_.ShowNativeWindow(handle_, ShowCommand::Hide);
}
bool Window::IsVisible() const {
  return host_.IsWindowVisible(handle_);
}
bool Window::IsMinimised() const {
  return host_.IsWindowMinimised(handle_);
}
void Window::Restore() {
  host_.ShowNativeWindow(handle_, ShowCommand::Restore);
}
void Window::Activate() {
  host_.ShowNativeWindow(handle_, ShowCommand::Activate);
}
void Window::SetEnabled(bool enabled) {
  host_.EnableNativeWindow(handle_, enabled);
}
bool Window::IsEnabled() const {
  return host_.IsWindowEnabled(handle_);
}
void Window::SetIcon(const Bytes& ico) {
  icon_ = ico;
  host_.SetWindowIcon(handle_, ico);
}

void Window::SetTrayIcon(std::uint32_t id, std::uint32_t callback_message, const Bytes& ico, const std::string& tip) {
  if (!ico.empty()) {
    // A failed modify or a failed add falls through to the removal below. For example, a window
    // with an icon whose new bytes give none loses its icon and its flag.
    if (has_tray_icon_ && host_.ModifyTrayIcon(handle_, id, ico, tip)) return;
    if (!has_tray_icon_ && host_.AddTrayIcon(handle_, id, callback_message, ico, tip)) {
      has_tray_icon_ = true;
      return;
    }
  }
  // Empty bytes, or bytes that give no icon: the window keeps none.
  if (has_tray_icon_) host_.RemoveTrayIcon(handle_, id);
  has_tray_icon_ = false;
}

void Window::Run(const Handler& handler) {
  if (handler) handler(*this);
}

void Window::OnControlEvent(int index) {
  // Indexes come from the host's ids, so they are range-checked before use.
  if (index >= 0 && static_cast<size_t>(index) < controls_.size()) Run(controls_[index]->Design().on_event);
}

void Window::OnTimer(int index) {
  // The period check drops a tick for a timer already stopped by setting period 0, when a timer
  // message was already queued.
  if (index >= 0 && static_cast<size_t>(index) < controls_.size() && controls_[index]->Period() > 0) {
    Run(controls_[index]->Design().on_event);
  }
}

void Window::OnMenu(const std::vector<int>& path) {
  const std::vector<MenuItemDesign>* items = &design_.menu;
  const MenuItemDesign* item = nullptr;
  // Each index walks one level down the menu tree: {1, 0} is the first child of the second top
  // item. An out-of-range index drops the whole click, and an empty path runs nothing.
  for (int index : path) {
    if (index < 0 || static_cast<size_t>(index) >= items->size()) return;
    item = &(*items)[index];
    items = &item->children;
  }
  if (item != nullptr) Run(item->on_click);
}

void Window::OnCloseRequest() {
  owner_.CloseRequested(*this);
}

void Window::OnTray(int code) {
  // Unlike Run, the tray handler receives the window and the event code.
  if (design_.on_tray) design_.on_tray(*this, code);
}

void Window::PopupTrayMenu() {
  // Does nothing without a live window or with an empty tray menu.
  if (IsLive() && !design_.tray_menu.empty()) host_.PopupTrayMenu(handle_);
}

void Window::OnTrayMenu(int index) {
  if (index >= 0 && static_cast<size_t>(index) < design_.tray_menu.size()) Run(design_.tray_menu[index].on_click);
}

}  // namespace jlz::platform
