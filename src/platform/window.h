#pragma once
// A live window built from a design, as the program's handlers see it: its
// controls by name and the run-time properties they change. Checks and the
// program's own rules (a timer's period, a control's last address) live here
// once, above the host's primitives.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/design.h"
#include "platform/host.h"

namespace jlz::platform {

class Window;

// The one who loads and destroys windows: the application shell.
class WindowOwner {
 public:
  // The user asked to close `window` (close box, or Esc where its design says so).
  virtual void CloseRequested(Window& window) = 0;

 protected:
  ~WindowOwner() = default;
};

class Control {
 public:
  Control(Window& window, int index, const ControlDesign& design);

  const std::string& Name() const { return design_.name; }
  ControlKind Kind() const { return design_.kind; }
  const ControlDesign& Design() const { return design_; }
  // The control's child window; 0 for a timer.
  WindowHandle Handle() const;

  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  void SetEnabled(bool enabled);
  bool Enabled() const { return enabled_; }
  // A button's caption or an edit box's text.
  void SetText(const std::string& text);
  std::string Text() const;

  // A timer's period in milliseconds; 0 stops it. A different period
  // restarts the countdown from zero; the period it already has changes nothing.
  void SetPeriod(int ms);
  int Period() const { return period_; }

  // A browser's address: writing it navigates and returns at once.
  void SetUrl(const std::string& address);
  const std::string& Url() const { return url_; }
  // A browser that is still loading a page (IWebBrowser2's Busy).
  bool Busy() const;

  // What a browser shows now, and how its last load ended.
  BrowserLocation Location() const;

  // A drawing panel's picture; false when it shows none (then it shows its text).
  bool SetPicture(const Bytes& picture);

 private:
  Host& host() const;

  Window& window_;
  int index_;
  const ControlDesign& design_;
  bool visible_;
  bool enabled_;
  int period_ = 0;
  std::string url_;
};

class Window final : public WindowEvents {
 public:
  Window(Host& host, const WindowDesign& design, WindowOwner& owner);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates the native window and its controls and starts the timers that
  // run from the start. False if the host could not create it.
  bool Create();
  // Destroys the native window; the timers stop with it.
  void DestroyNative();
  bool IsLive() const { return handle_ != 0; }

  const WindowDesign& Design() const { return design_; }
  WindowHandle Handle() const { return handle_; }
  Host& host() const { return host_; }

  // The control of that name; a name the design lacks is a programming error.
  Control& operator[](std::string_view name);

  void Show();
  void Hide();
  bool IsVisible() const;
  bool IsMinimised() const;
  void Restore();
  void Activate();
  void SetEnabled(bool enabled);
  bool IsEnabled() const;
  void SetIcon(const Bytes& ico);
  // The window's icon as the bytes of an icon file.
  const Bytes& Icon() const { return icon_; }

  // The window's one notification-area icon with identifier `id`: added when
  // the window has none, modified when it has one, removed when the bytes
  // are empty or give no icon. Events arrive through the design's on_tray.
  void SetTrayIcon(std::uint32_t id, std::uint32_t callback_message, const Bytes& ico, const std::string& tip);
  // Shows the design's tray menu at the pointer; a choice runs its item's handler.
  void PopupTrayMenu();

  // Runs a handler if one is bound.
  void Run(const Handler& handler);

 private:
  void OnControlEvent(int index) override;
  void OnTimer(int index) override;
  void OnMenu(const std::vector<int>& path) override;
  void OnCloseRequest() override;
  void OnTray(int code) override;
  void OnTrayMenu(int index) override;

  Host& host_;
  const WindowDesign& design_;
  WindowOwner& owner_;
  WindowHandle handle_ = 0;
  std::vector<std::unique_ptr<Control>> controls_;
  Bytes icon_;
  bool has_tray_icon_ = false;
};

}  // namespace jlz::platform
