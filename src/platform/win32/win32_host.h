#pragma once
// The native Windows host of the platform seam: windows and standard
// controls from the designs with CreateWindowExA, window timers, the message
// loop with nested loops, task-modal message boxes, the notification-area
// icon, files, libraries, the shell and WinINet. Text crosses unchanged: the
// program's GBK is the system's ANSI code page 936. Its parts live in one
// file per concern: windows.cpp, controls.cpp, panel.cpp, menus.cpp,
// loop.cpp, tray.cpp, system.cpp, window_tree.cpp, http.cpp, picture.cpp.

#include <windows.h>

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

#include "platform/host.h"
#include "platform/win32/browser_factory.h"

namespace jlz::win32 {

// One control as the host keeps it.
struct NativeControl {
  const platform::ControlDesign* design = nullptr;
  HWND hwnd = nullptr;        // nullptr for a timer
  HBITMAP picture = nullptr;  // drawing panels: the picture as a bitmap
  SIZE picture_size{};        // its size in pixels
  bool timer_running = false;
  bool setting_text = false;  // the program, not the user, is changing an edit box
};

// One window as the host keeps it.
struct NativeWindow {
  const platform::WindowDesign* design = nullptr;
  platform::WindowEvents* events = nullptr;
  HWND hwnd = nullptr;
  HMENU menu = nullptr;
  HICON icon = nullptr;
  HWND tooltips = nullptr;  // the one tooltip control of the window's controls; nullptr until one has a tip
  std::vector<NativeControl> controls;
  std::vector<std::vector<int>> menu_paths;  // by command id less kFirstMenuId
  HWND last_focus = nullptr;                 // where the focus was when the window was last deactivated
  SIZE design_client{};                      // the client area at the design's size; anchors measure from it
};

// Control ids: the design's index plus this, so WM_COMMAND finds the control.
constexpr int kFirstControlId = 1000;
constexpr int kFirstMenuId = 20000;

// Paints a drawing panel (WM_DRAWITEM).
void DrawPanel(const NativeControl& control, const DRAWITEMSTRUCT& item);

class Win32Host final : public platform::Host {
 public:
  // Registers the window classes and initialises COM, OLE and the common
  // controls on the calling thread; nullptr when that fails.
  static std::unique_ptr<Win32Host> Create();
  ~Win32Host() override;
  Win32Host(const Win32Host&) = delete;
  Win32Host& operator=(const Win32Host&) = delete;

  void SetBrowserFactory(std::unique_ptr<BrowserFactory> factory) { browsers_ = std::move(factory); }
  NativeWindow* Find(HWND window);
  NativeControl* FindControl(platform::WindowHandle window, int index);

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
  char PathSeparator() override { return '\\'; }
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

  // --- For the host's parts -------------------------------------------------
  // The window procedure of the program's windows, and of the containers
  // (group boxes, tab pages) whose notifications go up to their window.
  LRESULT HandleMessage(NativeWindow& window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  // Runs the program's reaction to an event of `window` now, or, while the
  // program's events are held, after the hold in the order they came; a
  // timer's ticks (`timer` its index) wait as one.
  void Deliver(HWND window, std::function<void(platform::WindowEvents&)> event, int timer = -1);
  // Runs the message loop until `object` is signalled or `timeout_ms` has
  // passed, with the program's events held: windows paint, take typing and
  // tick their timers while the program waits for a call that cannot block
  // the GUI thread. The held events run once the loop next dispatches after
  // the program's current handler. True when the object was signalled.
  bool WaitWithProgramEventsHeld(HANDLE object, int timeout_ms);
  // The message the host's own window takes to give a hold back.
  static constexpr UINT kReleaseHoldMessage = WM_APP + 1;
  void ReleaseProgramEvents();

 private:
  // The seam's primitives; the entry points above them apply its rules.
  bool DoAddTrayIcon(platform::WindowHandle window, std::uint32_t id, std::uint32_t callback_message,
                     const platform::Bytes& ico, const std::string& tip) override;
  platform::BrowserReport DoReadBrowser(platform::WindowHandle window, int index) override;
  bool DoModifyTrayIcon(platform::WindowHandle window, std::uint32_t id, const platform::Bytes& ico,
                        const std::string& tip) override;
  platform::Bytes DoHttpGet(const platform::HttpRequest& request) override;

  Win32Host() = default;
  void BuildControls(NativeWindow& window);
  HWND CreateControl(NativeWindow& window, int index);
  HWND ParentOf(NativeWindow& window, const platform::ControlDesign& control);
  void BuildMenu(NativeWindow& window);
  void OnCommand(NativeWindow& window, int id, int code, HWND from);
  void OnNotify(NativeWindow& window, const NMHDR& header);
  void ShowSelectedPage(NativeWindow& window, HWND tabs);
  // The top-level window whose message the loop hands to IsDialogMessage.
  bool TranslateDialogKeys(MSG& message);
  // Tab and Shift+Tab: the focus to the next or previous tab stop in the
  // design's order (a browser's keys never come here: its page takes them).
  void MoveFocus(NativeWindow& window, bool backward);
  // Whether `focus` is a browser control of the window or inside one.
  static bool InBrowser(const NativeWindow& window, HWND focus);
  // The focus on activation: where it was, or else the first tab stop.
  void RestoreFocus(NativeWindow& window);
  void DispatchOne(MSG& message);
  bool IsTrayCallback(HWND window, UINT message) const;
  void RemoveTrayIcons(HWND window);

  std::map<HWND, std::unique_ptr<NativeWindow>> windows_;
  std::map<std::pair<HWND, std::uint32_t>, std::uint32_t> tray_;  // (window, id) to its callback message
  std::unique_ptr<BrowserFactory> browsers_;
  HWND taskbar_owner_ = nullptr;  // owns the windows kept out of the taskbar
  HFONT font_ = nullptr;
  HFONT link_font_ = nullptr;
  std::optional<std::string> library_folder_;  // SystemDirectory's choice, made once
  int holds_ = 0;
  std::deque<std::pair<HWND, std::function<void(platform::WindowEvents&)>>> held_;
  std::set<std::pair<HWND, int>> held_timers_;
  bool com_initialised_ = false;
  bool quit_posted_ = false;
  int quit_code_ = 0;
};

}  // namespace jlz::win32
