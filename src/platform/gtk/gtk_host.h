#pragma once
// The Linux host of the platform seam on GTK 3: windows and controls built
// from designs at their pixel places, the GLib main loop with timers and
// nested loops, task-modal message boxes, the notification-area icon,
// pictures, files, libraries, the shell and HTTP. Its parts live in one file
// per concern: windows.cpp, controls.cpp, edit_box.cpp, panel.cpp, menus.cpp,
// loop.cpp, message_box.cpp, tray.cpp, system.cpp, window_tree.cpp, http.cpp.

#include <gtk/gtk.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/handle_table.h"
#include "platform/common/seam_rules.h"
#include "platform/gtk/browser_factory.h"
#include "platform/host.h"

namespace jlz::gtk {

class GtkHost;
class StatusNotifierItem;

// One control as the host keeps it.
struct NativeControl {
  const platform::ControlDesign* design = nullptr;
  platform::WindowHandle handle = 0;   // 0 for a timer
  GtkWidget* widget = nullptr;         // what stands at the control's place; none for a timer
  GtkWidget* children = nullptr;       // group boxes and pages: the box holding their controls
  GtkWidget* caption = nullptr;        // the widget showing the caption, when it is not `widget`
  std::string text;                    // the window text of controls other than edit boxes
  guint timer = 0;                     // the running timer's GLib source; 0 when stopped
  cairo_surface_t* picture = nullptr;  // drawing panels
  bool setting_text = false;           // the program, not the user, is changing an edit box
  bool seen = false;                   // browsers: in the client area and shown, so the user may work in it
};

// One window as the host keeps it.
struct NativeWindow {
  const platform::WindowDesign* design = nullptr;
  platform::WindowEvents* events = nullptr;
  platform::WindowHandle handle = 0;
  GtkWidget* window = nullptr;  // the GtkWindow
  GtkWidget* input = nullptr;   // holds the menu bar and the client area; insensitive while disabled
  GtkWidget* client = nullptr;  // the client area
  bool enabled = true;
  bool minimised = false;
  bool maximised = false;
  GtkRequisition size{0, 0};  // a resizable window's last size of its own (gtk_window_get_size)
  guint keep_size = 0;        // the pending source that keeps that size on disk
  std::string size_key;       // a resizable window's design name, under which its size is kept; empty otherwise
  std::vector<NativeControl> controls;
};

// Whom a signal of a widget concerns, looked up again when it fires so that
// a signal arriving after its window has gone finds nothing.
struct SignalTarget {
  GtkHost* host;
  platform::WindowHandle window;
  int index;  // a control, a tray icon's id, or -1 for the window
};

class GtkHost final : public platform::Host {
 public:
  // Opens the display; nullptr when there is none.
  static std::unique_ptr<GtkHost> Create();
  ~GtkHost() override;
  GtkHost(const GtkHost&) = delete;
  GtkHost& operator=(const GtkHost&) = delete;

  // --- For the browser host -----------------------------------------------
  void SetBrowserFactory(std::unique_ptr<BrowserFactory> factory);
  BrowserFactory& Browsers() { return *browsers_; }
  // Windows of the tree that are not the host's own (a browser's document window).
  platform::WindowHandle AddTreeWindow(platform::WindowHandle parent, const std::string& class_name);
  void RemoveTreeWindow(platform::WindowHandle window);
  // While held, the program's input, timer ticks and tray events wait, in
  // order (a timer's ticks as one), and run when the last hold is released.
  void HoldProgramEvents();
  void ReleaseProgramEvents();
  // Runs the main loop until `done` holds, with the program's events held
  // until the loop next dispatches after the program's current handler: the
  // windows paint and take input while the program waits, as for a
  // synchronous call into the browser.
  void WaitWithProgramEventsHeld(const std::function<bool()>& done);

  // --- For the host's parts and for tests ---------------------------------
  NativeWindow* Find(platform::WindowHandle window);
  // The window `widget` stands in, when it is one of the host's.
  NativeWindow* WindowHolding(GtkWidget* widget);
  NativeControl* FindControl(platform::WindowHandle window, int index);
  std::vector<platform::WindowHandle> WindowHandles() const;
  // Runs the program's reaction to an event now, or later while events are held.
  void Deliver(std::function<void()> event, std::pair<platform::WindowHandle, int> coalesce = {0, -1});
  // The tray icon of a window in the old notification area (a
  // GtkStatusIcon), or nullptr.
  GObject* TrayIconObject(platform::WindowHandle window, std::uint32_t id);
  // The tray icon of a window as a StatusNotifierItem, or nullptr.
  StatusNotifierItem* TrayItem(platform::WindowHandle window, std::uint32_t id);
  // Whether the window has tray icons and the user can reach none of them
  // (no watcher took the item, no notification area embeds the icon).
  bool OnlyUnreachableTrayIcons(platform::WindowHandle window);
  std::string TrayTip(platform::WindowHandle window, std::uint32_t id);
  // The tray menu while it is up, or nullptr.
  GtkWidget* TrayMenu() const;
  // What ShellOpen hands an address to; by default the desktop's default application.
  void SetShellOpener(std::function<void(const std::string& uri)> opener) { shell_opener_ = std::move(opener); }
  bool QuitPosted() const { return quit_posted_; }
  // No program of the desktop opened `uri` (UTF-8): a message box says so.
  void ReportNoBrowser(const std::string& uri);
  // `uri` (UTF-8) was not opened: the log says why in `logged`, a message
  // box in `shown` (UTF-8).
  void ReportUnopened(const std::string& uri, const char* logged, const std::string& shown);
  // Another start of the program asked for it: the shown windows come to
  // the front, restored if minimised; with none shown, the hidden windows
  // that have a tray icon (the icon's way back) are shown.
  void PresentProgram();
  // Runs a dialog of ours (a message box, the save dialog) until it is
  // answered or the program quits, as MessageBoxA runs: every window of the
  // program is disabled meanwhile, so none of its menu, tray menu or input
  // commands runs inside the dialog's loop, and gets its state back after.
  // The dialog's response; GTK_RESPONSE_NONE when the program quit first.
  int RunDialog(GtkDialog* dialog);
  // Whether a dialog of ours runs its loop: the tray's clicks are refused
  // meanwhile, as the disabled windows refuse theirs.
  bool DialogRunning() const { return dialogs_running_ > 0; }
  // A page's dialog: the message box, with a check box captioned `stop`
  // (GBK) unless that is empty; whether the user ticked it.
  bool ShowPageMessageBox(const std::string& text, const std::string& title, const std::string& stop);

  // --- The platform seam --------------------------------------------------
  platform::WindowHandle CreateNativeWindow(const platform::WindowDesign& design,
                                            platform::WindowEvents& events) override;
  void DestroyNativeWindow(platform::WindowHandle window) override;
  void ShowNativeWindow(platform::WindowHandle window, platform::ShowCommand command) override;
  bool IsWindowVisible(platform::WindowHandle window) override;
  bool IsWindowMinimised(platform::WindowHandle window) override;
  void EnableNativeWindow(platform::WindowHandle window, bool enabled) override;
  bool IsWindowEnabled(platform::WindowHandle window) override;
  void SetWindowIcon(platform::WindowHandle window, const platform::Bytes& ico) override;
  platform::WindowHandle ControlHandle(platform::WindowHandle window, int index) override;
  void SetControlVisible(platform::WindowHandle window, int index, bool visible) override;
  void SetControlEnabled(platform::WindowHandle window, int index, bool enabled) override;
  void SetControlText(platform::WindowHandle window, int index, const std::string& text) override;
  std::string ControlText(platform::WindowHandle window, int index) override;
  void NavigateBrowser(platform::WindowHandle window, int index, const std::string& address) override;
  bool BrowserBusy(platform::WindowHandle window, int index) override;
  bool SetPanelPicture(platform::WindowHandle window, int index, const platform::Bytes& picture) override;
  void StartTimer(platform::WindowHandle window, int index, int period_ms) override;
  void StopTimer(platform::WindowHandle window, int index) override;
  bool RemoveTrayIcon(platform::WindowHandle window, std::uint32_t id) override;
  void PopupTrayMenu(platform::WindowHandle window) override;

  int RunMessageLoop() override;
  void RunNestedLoop(const std::function<bool()>& done) override;
  void ProcessPendingMessages() override;
  void PostQuit(int code) override;
  void Sleep(int ms) override;
  void ShowMessageBox(const std::string& text, const std::string& title, platform::MessageIcon icon) override;
  [[noreturn]] void ExitProcess(int code) override;

  std::string ReadClassName(platform::WindowHandle window, int max_chars) override;
  platform::WindowHandle FindNextChild(platform::WindowHandle parent, platform::WindowHandle after) override;
  std::uint32_t RegisterMessage(std::string_view name) override;
  std::intptr_t SendMessageWithTimeout(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t lparam, int timeout_ms) override;
  browser::DispatchRef ObjectFromResult(std::intptr_t result) override;

  std::string ProgramFolder() override;
  bool SetCurrentFolder(const std::string& path) override;
  std::string CurrentFolder() override;
  std::string SystemDirectory() override;
  std::string TempDirectory() override;
  char PathSeparator() override { return '/'; }
  bool PathExists(const std::string& path) override;
  bool WriteFile(const std::string& path, const platform::Bytes& bytes) override;
  std::optional<platform::Bytes> ReadFile(const std::string& path, std::size_t max_bytes) override;
  std::optional<std::string> GbkToUtf8(std::string_view gbk) override;
  std::optional<std::string> Utf8ToGbk(std::string_view utf8) override;
  platform::LibraryHandle LoadLibraryByName(const std::string& name) override;
  void* FindEntryPoint(platform::LibraryHandle library, const std::string& name) override;
  void FreeLibrary(platform::LibraryHandle library) override;
  void ShellOpen(const std::string& verb, const std::string& address) override;
  void LogFailure(std::string_view kind, const std::string& message) override;

 private:
  // The seam's primitives; the entry points above them apply its rules.
  bool DoAddTrayIcon(platform::WindowHandle window, std::uint32_t id, std::uint32_t callback_message,
                     const platform::Bytes& ico, const std::string& tip) override;
  platform::BrowserReport DoReadBrowser(platform::WindowHandle window, int index) override;
  bool DoModifyTrayIcon(platform::WindowHandle window, std::uint32_t id, const platform::Bytes& ico,
                        const std::string& tip) override;
  platform::Bytes DoHttpGet(const platform::HttpRequest& request) override;

  struct TrayEntry {
    platform::WindowHandle window;
    std::uint32_t id;
    std::uint32_t callback_message;
    GObject* icon;                             // in the old notification area, or nullptr
    std::shared_ptr<StatusNotifierItem> item;  // on the session bus, or nullptr
    std::string tip;
  };

  GtkHost();
  void BuildControls(NativeWindow& window);
  void NameForScreenReaders(NativeWindow& window);
  void PlaceControl(NativeWindow& window, int index);
  void DestroyControls(NativeWindow& window);
  void StopTimers(NativeWindow& window);
  void RemoveTrayIcons(platform::WindowHandle window);
  std::vector<TrayEntry>::iterator TrayEntryOf(platform::WindowHandle window, std::uint32_t id);
  // Disables every window for a message box; the states they had before.
  std::vector<std::pair<platform::WindowHandle, bool>> DisableAllWindows();
  void RestoreWindows(const std::vector<std::pair<platform::WindowHandle, bool>>& states);

  std::map<platform::WindowHandle, std::unique_ptr<NativeWindow>> windows_;
  common::HandleTable tree_;
  common::RegisteredMessages registered_messages_;
  std::vector<TrayEntry> tray_;
  GtkWidget* tray_menu_ = nullptr;  // the last tray menu shown
  std::unique_ptr<BrowserFactory> browsers_;
  std::function<void(const std::string&)> shell_opener_;
  int holds_ = 0;
  std::deque<guint> pending_releases_;  // idle sources that each give one hold back
  std::deque<std::function<void()>> held_;
  std::set<std::pair<platform::WindowHandle, int>> held_keys_;
  bool quit_posted_ = false;
  int dialogs_running_ = 0;
  int quit_code_ = 0;
};

}  // namespace jlz::gtk
