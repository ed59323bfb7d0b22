#pragma once
// The platform seam: everything the program needs of the windowing system
// and the rest of the operating system. Each operation names the Windows
// call or behaviour it stands for, so that a Windows host is a translation.
// The program's own code reaches the system only through these interfaces
// and the browser seam (src/browser). Where the seam states a rule (a cut,
// a check, a header), a public non-virtual entry point applies it once and
// calls the host's private primitive (Do...), which only makes the system's
// call: every host, the in-memory one included, meets the same rules.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser/dispatch_ref.h"
#include "platform/design.h"
#include "platform/types.h"
#include "platform/vocabulary.h"

#if defined(_WIN32)
#define JLZ_WINAPI __stdcall
#else
#define JLZ_WINAPI
#endif

namespace jlz::platform {

// What a host reports back to a live window. The program's Window implements it.
class WindowEvents {
 public:
  // A button, hyperlink or edit box of the design's control `index` was
  // clicked or changed (WM_COMMAND).
  virtual void OnControlEvent(int index) = 0;
  // The timer control `index` is due (WM_TIMER).
  virtual void OnTimer(int index) = 0;
  // A menu item was chosen; `path` holds the indices from the menu bar down (WM_COMMAND).
  virtual void OnMenu(const std::vector<int>& path) = 0;
  // The close box, Alt+F4 or (where the design says so) Esc (WM_CLOSE).
  virtual void OnCloseRequest() = 0;
  // The notification-area icon's callback message with its event code
  // (WM_LBUTTONUP 1, WM_LBUTTONDBLCLK 2, WM_RBUTTONUP 3).
  virtual void OnTray(int code) = 0;
  // An item of the design's tray menu was chosen (WM_COMMAND from
  // TrackPopupMenu). A window without a tray menu never hears of one.
  virtual void OnTrayMenu(int /*index*/) {}

 protected:
  ~WindowEvents() = default;
};

// How a browser control's last navigation has ended, as the program tells a user.
enum class LoadOutcome {
  Shown,        // a server's answer is shown, whatever its HTTP status
  Loading,      // still loading (IWebBrowser2::get_Busy)
  Refused,      // the server refused the connection
  TimedOut,     // the connection timed out
  Unreachable,  // no server of that name
  Failed,       // another failure of the network
};

// What a browser control shows.
struct BrowserLocation {
  std::string address;  // IWebBrowser2::get_LocationURL
  std::string title;    // IWebBrowser2::get_LocationName: the page's title
  LoadOutcome outcome = LoadOutcome::Shown;
};

// What a host reads of a browser control for BrowserLocation.
struct BrowserReport {
  std::string address;  // get_LocationURL: the failed address after a failure
  std::string title;    // get_LocationName
  bool busy = false;    // get_Busy
  // The status of DWebBrowserEvents2::NavigateError for the page shown
  // (kNavigate... or an HTTP status); 0 when it loaded.
  std::uint32_t navigate_error = 0;
};

enum class ShowCommand {
  Show,      // ShowWindow(SW_SHOW): shows the window in the state it had (a minimised one stays minimised)
  Hide,      // ShowWindow(SW_HIDE)
  Restore,   // ShowWindow(SW_RESTORE) of a minimised window
  Activate,  // SetForegroundWindow / SetActiveWindow
  Minimise,  // ShowWindow(SW_MINIMIZE)
};

// Windows, controls and their properties (CreateWindowExA and the standard controls).
class WindowSystem {
 public:
  // Creates a window with all its controls from a design, not yet shown
  // (CreateWindowExA per control, WM_CREATE). Returns 0 if it cannot be made.
  virtual WindowHandle CreateNativeWindow(const WindowDesign& design, WindowEvents& events) = 0;
  // Destroys a window and its controls (DestroyWindow).
  virtual void DestroyNativeWindow(WindowHandle window) = 0;
  // ShowWindow, SetForegroundWindow.
  virtual void ShowNativeWindow(WindowHandle window, ShowCommand command) = 0;
  // IsWindowVisible, IsIconic.
  virtual bool IsWindowVisible(WindowHandle window) = 0;
  virtual bool IsWindowMinimised(WindowHandle window) = 0;
  // EnableWindow, IsWindowEnabled: a disabled window takes no input.
  virtual void EnableNativeWindow(WindowHandle window, bool enabled) = 0;
  virtual bool IsWindowEnabled(WindowHandle window) = 0;
  // WM_SETICON with an icon made from ICO bytes.
  virtual void SetWindowIcon(WindowHandle window, const Bytes& ico) = 0;

  // The child window of control `index` (GetDlgItem); 0 for a timer.
  virtual WindowHandle ControlHandle(WindowHandle window, int index) = 0;
  // ShowWindow and EnableWindow on a control.
  virtual void SetControlVisible(WindowHandle window, int index, bool visible) = 0;
  virtual void SetControlEnabled(WindowHandle window, int index, bool enabled) = 0;
  // SetWindowTextA and GetWindowTextA: a button's caption, an edit box's text.
  virtual void SetControlText(WindowHandle window, int index, const std::string& text) = 0;
  virtual std::string ControlText(WindowHandle window, int index) = 0;
  // IWebBrowser2::Navigate on a browser control; returns at once.
  virtual void NavigateBrowser(WindowHandle window, int index, const std::string& address) = 0;
  // IWebBrowser2::get_Busy: the browser control is still loading a page
  // (a navigation or a form's submission has not finished).
  virtual bool BrowserBusy(WindowHandle window, int index) = 0;
  // What browser control `index` shows and how its last load ended. The
  // failure's status is read by OutcomeOf, the same on every host.
  BrowserLocation LocateBrowser(WindowHandle window, int index);
  // A drawing panel's picture (bytes of BMP, JPEG, GIF, ICO, CUR or PCX); bytes
  // it cannot recognise or decode leave it empty, and then the panel shows
  // its text (SetControlText) in the middle. Repaints the panel; false when
  // no picture is shown. A click on a panel reaches OnControlEvent
  // (STN_CLICKED of an SS_NOTIFY static).
  virtual bool SetPanelPicture(WindowHandle window, int index, const Bytes& picture) = 0;

  // SetTimer and KillTimer for timer control `index`; a new period restarts the countdown.
  virtual void StartTimer(WindowHandle window, int index, int period_ms) = 0;
  virtual void StopTimer(WindowHandle window, int index) = 0;

  // Shell_NotifyIconA NIM_ADD / NIM_MODIFY / NIM_DELETE: the icon's 16-pixel
  // image from ICO bytes and its tip, cut here by CutTrayTip (szTip holds 63
  // bytes with the terminator). Events reach `window` through WindowEvents::OnTray.
  bool AddTrayIcon(WindowHandle window, std::uint32_t id, std::uint32_t callback_message, const Bytes& ico,
                   std::string_view tip) {
    return DoAddTrayIcon(window, id, callback_message, ico, CutTrayTip(tip));
  }
  bool ModifyTrayIcon(WindowHandle window, std::uint32_t id, const Bytes& ico, std::string_view tip) {
    return DoModifyTrayIcon(window, id, ico, CutTrayTip(tip));
  }
  virtual bool RemoveTrayIcon(WindowHandle window, std::uint32_t id) = 0;
  // TrackPopupMenu at the pointer with the design's tray menu, after
  // SetForegroundWindow as the shell asks of a notification-area menu. The
  // chosen item reaches the window through WindowEvents::OnTrayMenu; a menu
  // dismissed without a choice reports nothing.
  virtual void PopupTrayMenu(WindowHandle window) = 0;

  // A tray tip as the shell keeps it: at most kTrayTipMaxBytes bytes of GBK,
  // cut before a character that would not fit whole.
  static std::string CutTrayTip(std::string_view tip);
  // A browser's report read as the program sees it: busy before all else,
  // then the NavigateError status; an HTTP status is a page shown.
  static LoadOutcome OutcomeOf(const BrowserReport& report);

 protected:
  ~WindowSystem() = default;

 private:
  // Shell_NotifyIconA NIM_ADD and NIM_MODIFY with a tip already cut; false
  // when the bytes give no icon.
  virtual bool DoAddTrayIcon(WindowHandle window, std::uint32_t id, std::uint32_t callback_message, const Bytes& ico,
                             const std::string& tip) = 0;
  virtual bool DoModifyTrayIcon(WindowHandle window, std::uint32_t id, const Bytes& ico, const std::string& tip) = 0;
  // IWebBrowser2's get_LocationURL, get_LocationName and get_Busy, and the
  // last NavigateError's status since the current page began to load.
  virtual BrowserReport DoReadBrowser(WindowHandle window, int index) = 0;
};

enum class MessageIcon { None, Error };

// Waiting on the GUI thread: what a caller that polls needs of the loop.
class MessagePump {
 public:
  // PeekMessage / DispatchMessage until the queue is empty.
  virtual void ProcessPendingMessages() = 0;
  // Sleep: blocks the thread; messages wait.
  virtual void Sleep(int ms) = 0;

 protected:
  ~MessagePump() = default;
};

// The message loop, nested loops, message boxes and the end of the process.
class EventLoop : public MessagePump {
 public:
  // GetMessage / DispatchMessage until PostQuitMessage; returns the quit code.
  virtual int RunMessageLoop() = 0;
  // A nested loop (as a modal window runs one) until `done` holds after a dispatched message.
  virtual void RunNestedLoop(const std::function<bool()>& done) = 0;
  // PostQuitMessage.
  virtual void PostQuit(int code) = 0;
  // MessageBoxA with no owner, MB_OK | MB_TASKMODAL (every window of the
  // program disabled while it is up), and MB_ICONERROR for Error. Returns
  // when the user dismisses it; timers keep firing meanwhile. Its text can
  // be copied (Ctrl+C copies a Windows message box's whole text).
  virtual void ShowMessageBox(const std::string& text, const std::string& title, MessageIcon icon) = 0;
  // ExitProcess: ends the process at once with `code`; never returns.
  [[noreturn]] virtual void ExitProcess(int code) = 0;

 protected:
  ~EventLoop() = default;
};

// The window tree and the message that yields a browser's document.
class WindowTree {
 public:
  // GetClassNameA into a buffer of `max_chars` characters.
  virtual std::string ReadClassName(WindowHandle window, int max_chars) = 0;
  // FindWindowExA(parent, after, NULL, NULL): the next child in creation order, 0 when none.
  virtual WindowHandle FindNextChild(WindowHandle parent, WindowHandle after) = 0;
  // RegisterWindowMessageA: the same number for the same name throughout the run.
  virtual std::uint32_t RegisterMessage(std::string_view name) = 0;
  // SendMessageTimeoutA with SMTO_ABORTIFHUNG: the message result, 0 when the send fails or times out.
  virtual std::intptr_t SendMessageWithTimeout(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                               std::intptr_t lparam, int timeout_ms) = 0;
  // ObjectFromLresult for the HTML document interface: the object with a new
  // reference, empty on failure.
  virtual browser::DispatchRef ObjectFromResult(std::intptr_t result) = 0;

 protected:
  ~WindowTree() = default;
};

using LibraryHandle = void*;

// Files, folders, libraries and the shell.
class SystemServices {
 public:
  // GetModuleFileNameA's folder, with a trailing separator.
  virtual std::string ProgramFolder() = 0;
  // SetCurrentDirectoryA, GetCurrentDirectoryA.
  virtual bool SetCurrentFolder(const std::string& path) = 0;
  virtual std::string CurrentFolder() = 0;
  // GetSystemDirectoryA and GetTempPathA as this host defines them; empty when unknown.
  virtual std::string SystemDirectory() = 0;
  virtual std::string TempDirectory() = 0;
  // The separator between a folder and a name ("\\" on Windows).
  virtual char PathSeparator() = 0;
  // GetFileAttributesA: a file or a directory exists at `path`.
  virtual bool PathExists(const std::string& path) = 0;
  // CreateFileA(CREATE_ALWAYS) + WriteFile + CloseHandle; true when all was
  // written. The bytes go to a new file beside `path` that then takes its
  // name (MoveFileExA with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
  // so `path` holds either what it held before or all of `bytes`, never part.
  virtual bool WriteFile(const std::string& path, const Bytes& bytes) = 0;
  // CreateFileA(GENERIC_READ, OPEN_EXISTING) + GetFileSizeEx + ReadFile +
  // CloseHandle: the bytes of the plain file at `path`; nothing when there is
  // none, it cannot be read, or it holds more than `max_bytes`.
  virtual std::optional<Bytes> ReadFile(const std::string& path, std::size_t max_bytes) = 0;
  // MultiByteToWideChar(MB_ERR_INVALID_CHARS) and WideCharToMultiByte with a
  // default character that counts as a failure, between code page 936 and
  // CP_UTF8: the text in the other encoding, or nothing when a character is
  // invalid in its own or has no form in the other (never a "?").
  virtual std::optional<std::string> GbkToUtf8(std::string_view gbk) = 0;
  virtual std::optional<std::string> Utf8ToGbk(std::string_view utf8) = 0;
  // LoadLibraryA: the program's folder first, then the system's standard
  // search (which covers the system directory); nullptr when not found.
  virtual LibraryHandle LoadLibraryByName(const std::string& name) = 0;
  // GetProcAddress; nullptr when the library has no such entry point.
  virtual void* FindEntryPoint(LibraryHandle library, const std::string& name) = 0;
  // FreeLibrary.
  virtual void FreeLibrary(LibraryHandle library) = 0;
  // ShellExecuteA(NULL, verb, address, NULL, NULL, SW_SHOWNORMAL): the user's default browser.
  virtual void ShellOpen(const std::string& verb, const std::string& address) = 0;
  // OutputDebugStringA: a failure worth a trace for whoever follows the run
  // (on Linux the desktop's log). `kind` is a short fixed word, `message`
  // names addresses, titles and counts: never a password, a form's values
  // or a cookie.
  virtual void LogFailure(std::string_view kind, const std::string& message) = 0;

 protected:
  ~SystemServices() = default;
};

// The HTTP read as the seam hands it to a host, its rules applied: an http
// or https address without its fragment, the agent and header lines of
// vocabulary.h, and the read's bounds.
struct HttpRequest {
  std::string address;
  std::string_view user_agent = kHttpUserAgent;
  std::span<const HttpHeader> headers = kHttpRequestHeaders;
  int connect_timeout_ms = kHttpConnectTimeoutMs;
  int total_timeout_ms = kHttpTotalTimeoutMs;
  std::size_t max_body_bytes = kHttpMaxBodyBytes;

  // The request for `address`: "#" and what follows cut off; nothing unless
  // its scheme is http or https (in any case), since WinINet and curl would
  // open ftp and file addresses too. A host that follows a redirect itself
  // reads the new address through this as well.
  static std::optional<HttpRequest> For(std::string_view address);
};

// The HTTP read of the captcha picture (WinINet with the process's cookie store).
class HttpClient {
 public:
  // GET over HTTP/1.0 of HttpRequest::For(address), nothing read when that
  // refuses it; no proxy, the browsers' cookies sent and taken back. The
  // body of any answer, whatever its status, at most kHttpMaxBodyBytes; the
  // bytes received so far when the transfer breaks; empty when nothing
  // arrives.
  Bytes HttpGet(std::string_view address);

 protected:
  ~HttpClient() = default;

 private:
  // InternetOpenA (the agent) + InternetConnectA + HttpOpenRequestA +
  // HttpSendRequestA (the header lines) + InternetReadFile, within the
  // request's bounds, keeping the windows painting while it waits.
  virtual Bytes DoHttpGet(const HttpRequest& request) = 0;
};

// A host provides every seam; one is chosen when the program is built.
class Host : public WindowSystem, public EventLoop, public WindowTree, public SystemServices, public HttpClient {
 public:
  virtual ~Host() = default;
};

}  // namespace jlz::platform
