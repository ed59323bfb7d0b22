// The conformance table on the Windows host: a Windows program that runs
// every case of the table against the real Win32Host, run under Wine by
// conformance_test.cpp beside it. The screen is read from the screen DC
// (under Wine, the X server's pixels), positions from ClientToScreen, the
// focus from GetFocus, input goes in through SendInput, and the servers are
// Winsock sockets on 127.0.0.1.
//
//   win32_conformance FIXTURE_FOLDER [CASE_PREFIX]
//
// It prints a line per case ("case NAME ok", "case NAME FAIL: ...", "case
// NAME not run: REASON") and the table's summary; its exit code is 0 only
// when no case failed.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "conformance.h"
#include "platform/common/seam_rules.h"
#include "platform/win32/mshtml/mshtml_browsers.h"
#include "platform/win32/win32_host.h"

namespace {

using jlz::conformance::Key;
using jlz::conformance::Need;
using jlz::conformance::Pixels;
using jlz::conformance::Point;
using jlz::conformance::Server;
using jlz::conformance::ShownBox;
using jlz::platform::WindowHandle;

// WindowHandle carries the HWND's value, so a reinterpret_cast turns it back into the window it
// names.
HWND ToHwnd(WindowHandle window) {
  return reinterpret_cast<HWND>(window);
}

// --- What the shell is told --------------------------------------------------
// Wine keeps notification-area icons in its explorer process and, without a
// tray on the display, shows none; what the shell holds for an icon is what
// the host handed Shell_NotifyIconA, so the runner listens on that call.

struct ShellIcon {
  // The message the shell posts to the icon's window for mouse actions; it stays 0 until a
  // successful call carries NIF_MESSAGE.
  UINT callback = 0;
  std::string tip;
};
// Keyed by window and icon id, the pair the shell names an icon by; an entry lives from the first
// successful call for that pair until a successful NIM_DELETE.
std::map<std::pair<HWND, UINT>, ShellIcon> g_shell_icons;
using NotifyFunction = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAA);
// Set by ListenToTheShell before the import slot is replaced, so RecordingNotify has the real
// function to forward to.
NotifyFunction g_real_notify = nullptr;

// Forwards first and records only when the real call succeeds, so a refused add or modify leaves
// the map as it was.
BOOL WINAPI RecordingNotify(DWORD what, PNOTIFYICONDATAA data) {
  const BOOL done = g_real_notify(what, data);
  if (done == FALSE) return done;
  const auto key = std::make_pair(data->hWnd, data->uID);
  if (what == NIM_DELETE) {
    g_shell_icons.erase(key);
    return done;
  }
  // operator[] makes an entry for a pair not seen before; each field then changes only when its
  // flag is set, so a modify with NIF_TIP alone keeps the earlier callback.
  ShellIcon& icon = g_shell_icons[key];
  if ((data->uFlags & NIF_MESSAGE) != 0) icon.callback = data->uCallbackMessage;
  // strnlen stops at the first NUL or the array's end, whichever comes first, so an unterminated
  // szTip is still read within bounds.
  if ((data->uFlags & NIF_TIP) != 0) icon.tip.assign(data->szTip, strnlen(data->szTip, sizeof data->szTip));
  return done;
}

// Points the program's import of Shell_NotifyIconA at the recorder.
bool ListenToTheShell() {
  // Walks the program's own import descriptors; each FirstThunk table holds the addresses the
  // loader resolved, so the slot equal to GetProcAddress's answer is the one calls go through.
  auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
  const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  const HMODULE shell = LoadLibraryA("shell32.dll");
  const auto real =
      reinterpret_cast<NotifyFunction>(reinterpret_cast<void*>(GetProcAddress(shell, "Shell_NotifyIconA")));
  // With no import directory or no export there is nothing to patch, and main goes on without tray
  // records.
  if (real == nullptr || imports.VirtualAddress == 0) return false;
  g_real_notify = real;
  for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); module->Name != 0;
       ++module) {
    for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk); thunk->u1.Function != 0;
         ++thunk) {
      // Addresses are compared, not names: the loader has already filled FirstThunk with resolved
      // pointers.
      if (thunk->u1.Function != reinterpret_cast<ULONG_PTR>(real)) continue;
      DWORD old = 0;
      // Import tables may be read-only after loading, so the slot is made writable for the one
      // store and its old protection is restored.
      VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, PAGE_READWRITE, &old);
      thunk->u1.Function = reinterpret_cast<ULONG_PTR>(&RecordingNotify);
      VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, old, &old);
      // Stops at the first slot that matches.
      return true;
    }
  }
  // No slot held the address, and main prints that the shell's icon calls cannot be seen.
  return false;
}

// --- Servers on 127.0.0.1 ------------------------------------------------------

class WinsockServer final : public Server {
 public:
  // Binding loopback with port 0 lets the system pick a free port, which getsockname reads back.
  // On any failure port_ stays 0 and no thread starts, so RequestHead waits out its five seconds
  // and returns empty. Only an Answer server accepts; other kinds listen but never accept.
  WinsockServer(Kind kind, std::string answer) : kind_(kind), answer_(std::move(answer)) {
    InitializeCriticalSection(&lock_);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (listener_ == INVALID_SOCKET || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    if (kind_ == Kind::Answer) thread_ = CreateThread(nullptr, 0, &WinsockServer::Serve, this, 0, nullptr);
  }
  ~WinsockServer() override {
    // Closing the listener ends an accept that is still waiting.
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    if (thread_ != nullptr) {
      // Waits at most ten seconds, the same as ServeOne's receive limit.
      WaitForSingleObject(thread_, 10'000);
      CloseHandle(thread_);
    }
    DeleteCriticalSection(&lock_);
  }
  WinsockServer(const WinsockServer&) = delete;
  WinsockServer& operator=(const WinsockServer&) = delete;

  std::string Base() const override { return "http://127.0.0.1:" + std::to_string(port_); }

  // Polls every 20 ms for up to 5,000 ms, 250 looks, copying under the lock so the serving thread
  // can write meanwhile; returns empty if no request was stored in time.
  std::string RequestHead() override {
    for (int waited = 0; waited < 5'000; waited += 20) {
      EnterCriticalSection(&lock_);
      const std::string head = head_;
      const bool complete = head_complete_;
      LeaveCriticalSection(&lock_);
      if (complete) return head;
      Sleep(20);
    }
    return {};
  }

 private:
  // CreateThread needs a plain WINAPI function, so the object arrives through the void* parameter.
  static DWORD WINAPI Serve(void* self) {
    static_cast<WinsockServer*>(self)->ServeOne();
    return 0;
  }

  // Serves exactly one connection, then the thread ends. Whatever arrived before the blank line,
  // 64 KiB, close, error or timeout is stored as complete, which releases RequestHead. The canned
  // answer is sent without looking at the request.
  void ServeOne() {
    const SOCKET peer = accept(listener_, nullptr, nullptr);
    if (peer == INVALID_SOCKET) return;
    DWORD limit = 10'000;
    // On Winsock, SO_RCVTIMEO takes a DWORD of milliseconds, so a silent client frees the thread
    // after 10 s.
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
    std::string head;
    char buffer[4096];
    // Example: a 5,000-byte head arrives as 4,096 and then 904 bytes. Both are appended, and the
    // search runs over the whole string, so a "\r\n\r\n" split across two reads is still found.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65'536) {
      const int got = recv(peer, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<size_t>(got));
    }
    EnterCriticalSection(&lock_);
    // Stored before the answer goes out, so a case that has its response can already read the
    // head.
    head_ = head;
    head_complete_ = true;
    LeaveCriticalSection(&lock_);
    send(peer, answer_.data(), static_cast<int>(answer_.size()), 0);
    // shutdown before closesocket ends the stream, so a client reading until close sees the whole
    // answer.
    shutdown(peer, SD_BOTH);
    closesocket(peer);
  }

  Kind kind_;
  std::string answer_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  HANDLE thread_ = nullptr;
  CRITICAL_SECTION lock_;
  std::string head_;
  bool head_complete_ = false;
};

// --- The rig -----------------------------------------------------------------

// The rig's one-shot actions: thread timers, which every loop of the thread
// dispatches (the main loop, nested ones, a message box's, an HTTP wait's).
std::map<UINT_PTR, std::function<void()>> g_actions;

// The timer is killed first so it does not repeat. The action is moved out and erased before it
// runs, so an action that calls After, or runs a nested loop, finds the map already settled.
void CALLBACK RunAction(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  const auto found = g_actions.find(id);
  if (found == g_actions.end()) return;
  const std::function<void()> action = std::move(found->second);
  g_actions.erase(found);
  action();
}

// Does nothing: the timer message alone makes the nested loop look at its predicate again.
void CALLBACK Nothing(HWND, UINT, UINT_PTR, DWORD) {}

class Win32Rig final : public jlz::conformance::Rig {
 public:
  explicit Win32Rig(jlz::win32::Win32Host& host) : host_(host) {}

  const char* HostName() const override { return "win32"; }
  jlz::platform::Host& host() override { return host_; }
  // Returns an empty string for every Need.
  std::string Lacks(Need) override { return {}; }

  // GetTickCount64 counts milliseconds and does not wrap the way GetTickCount does after about 49
  // days.
  std::int64_t NowMs() override { return static_cast<std::int64_t>(GetTickCount64()); }

  // The predicate never holds, so messages are pumped for the full ms.
  void Pass(int ms) override {
    WaitUntil([] { return false; }, ms);
  }

  // Each round pumps pending messages, checks done, and then sleeps up to 10 ms or until input
  // arrives. Because the pump comes first, a limit of 0 still checks done once.
  bool WaitUntil(const std::function<bool()>& done, int limit_ms) override {
    const std::int64_t end = NowMs() + limit_ms;
    for (;;) {
      host_.ProcessPendingMessages();
      if (done()) return true;
      if (NowMs() >= end) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }

  // Returns done's final value, so success is judged by the condition and not by whether the loop
  // or the deadline ended first.
  bool RunNested(const std::function<bool()>& done, int limit_ms) override {
    // Shared with the deadline's action, which may come after the loop ended.
    auto expired = std::make_shared<bool>(false);
    // If the loop ends first, the deadline action still fires later; it writes only to this shared
    // flag, which it keeps alive.
    After(limit_ms, [expired] { *expired = true; });
    // A tick every 20 ms makes the loop look at `done` again.
    const UINT_PTR tick = SetTimer(nullptr, 0, 20, &Nothing);
    host_.RunNestedLoop([&] { return *expired || done(); });
    KillTimer(nullptr, tick);
    // Asked again rather than remembered, so a condition that came true just as the deadline fired
    // still counts.
    return done();
  }

  void After(int ms, std::function<void()> action) override {
    // A zero or negative delay becomes 1 ms, so the action always runs from a later dispatch,
    // never inside this call. If SetTimer fails, the action is dropped.
    const UINT_PTR id = SetTimer(nullptr, 0, static_cast<UINT>(ms > 0 ? ms : 1), &RunAction);
    if (id != 0) g_actions[id] = std::move(action);
  }

  Pixels ClientPixels(WindowHandle window) override {
    const HWND hwnd = ToHwnd(window);
    // Raised to the top without activating it, so the screen DC shows this window's pixels. The
    // redraw and the 300 ms pump let its children paint before the copy.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pass(300);
    RECT client{};
    GetClientRect(hwnd, &client);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    // A client rect starts at 0,0, so right and bottom are the width and height; an empty area
    // gives an empty Pixels.
    Pixels pixels{client.right, client.bottom, {}};
    if (pixels.width <= 0 || pixels.height <= 0) return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pixels.width;
    // With a top-down DIB, rgb[y * width + x] is the pixel at (x, y).
    info.bmiHeader.biHeight = -pixels.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    // Copied from the screen at the client origin, so what is read is what is shown; GdiFlush
    // finishes the batched blit before bits is read.
    BitBlt(memory, 0, 0, pixels.width, pixels.height, screen, origin.x, origin.y, SRCCOPY);
    GdiFlush();
    const auto* words = static_cast<const std::uint32_t*>(bits);
    pixels.rgb.assign(words, words + static_cast<size_t>(pixels.width) * pixels.height);
    // A 32-bit BI_RGB DIB keeps blue in the low byte, and its top byte carries no colour. Masking
    // leaves 0x00RRGGBB, so 0xFF336699 becomes 0x336699, with red 0x33.
    for (std::uint32_t& pixel : pixels.rgb) pixel &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    SaveShot(pixels);
    return pixels;
  }

  Point ClientOrigin(WindowHandle window) override {
    POINT origin{0, 0};
    ClientToScreen(ToHwnd(window), &origin);
    return {origin.x, origin.y};
  }

  // Returns the index in the window's controls, or -1 when nothing has focus, the host does not
  // know the window, or the focus lies outside every listed control.
  int FocusedControl(WindowHandle window) override {
    const HWND focus = GetFocus();
    jlz::win32::NativeWindow* w = host_.Find(ToHwnd(window));
    if (focus == nullptr || w == nullptr) return -1;
    // The control itself first: a group box holds controls of its own. Then
    // the control the focus lies inside (a browser's inner windows).
    for (size_t i = 0; i < w->controls.size(); ++i) {
      if (w->controls[i].hwnd == focus) return static_cast<int>(i);
    }
    // Focus in a browser sits on a descendant window, which IsChild finds at any depth.
    for (size_t i = 0; i < w->controls.size(); ++i) {
      const HWND control = w->controls[i].hwnd;
      if (control != nullptr && w->controls[i].design->kind == jlz::platform::ControlKind::Browser &&
          IsChild(control, focus)) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  void Activate(WindowHandle window) override {
    const HWND hwnd = ToHwnd(window);
    SetForegroundWindow(hwnd);
    SetActiveWindow(hwnd);
    // Gives up to 3 s of pumping for the window to become active, and returns either way.
    WaitUntil([hwnd] { return GetActiveWindow() == hwnd; }, 3'000);
  }

  // The window is not used: the keys go to whatever has focus. Any key other than Enter or Escape
  // is sent as Tab. Example: ShiftTab sends Shift down, Tab down, Tab up, Shift up in one
  // SendInput of four events.
  void Press(WindowHandle, Key key) override {
    std::vector<INPUT> inputs;
    const auto add = [&inputs](WORD vk, bool up) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wVk = vk;
      input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
      inputs.push_back(input);
    };
    const WORD vk = key == Key::Enter ? VK_RETURN : key == Key::Escape ? VK_ESCAPE : VK_TAB;
    if (key == Key::ShiftTab) add(VK_SHIFT, false);
    add(vk, false);
    add(vk, true);
    if (key == Key::ShiftTab) add(VK_SHIFT, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Pass(100);
  }

  void Type(WindowHandle window, int index, const std::string& text) override {
    const HWND control = ToHwnd(host_.ControlHandle(window, index));
    if (control == nullptr) return;
    RECT place{};
    GetWindowRect(control, &place);
    POINT centre{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    // Click expects client points, so the control's screen centre is mapped into the window first.
    // Clicking gives the control the focus the characters then go to.
    ScreenToClient(ToHwnd(window), &centre);
    Click(window, {centre.x, centre.y});
    // ASCII as the keyboard gives it (Unicode packets); a Chinese character
    // as an input method gives it to an ANSI window: WM_IME_CHAR with the
    // character's two GBK bytes.
    for (size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      // A byte of 0x80 or more followed by another byte is sent as one character with the lead
      // byte high, so bytes 0xC4 0xE3 give wParam 0xC4E3. A high byte at the very end goes by the
      // Unicode path alone.
      if (byte >= 0x80 && i + 1 < text.size()) {
        const auto trail = static_cast<unsigned char>(text[++i]);
        PostMessageA(GetFocus(), WM_IME_CHAR, static_cast<WPARAM>(byte << 8 | trail), 1);
      } else {
        INPUT keys[2]{};
        for (int up = 0; up < 2; ++up) {
          keys[up].type = INPUT_KEYBOARD;
          // With KEYEVENTF_UNICODE the character travels in wScan and wVk stays 0, so no keyboard
          // layout is consulted.
          keys[up].ki.wScan = byte;
          keys[up].ki.dwFlags = KEYEVENTF_UNICODE | (up != 0 ? KEYEVENTF_KEYUP : 0);
        }
        SendInput(2, keys, sizeof(INPUT));
      }
      // The pump after each character lets the control take it in before the next arrives.
      Pass(15);
    }
    Pass(100);
  }

  void Click(WindowHandle window, Point at) override {
    POINT point{at.x, at.y};
    ClientToScreen(ToHwnd(window), &point);
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3]{};
    for (INPUT& input : inputs) {
      input.type = INPUT_MOUSE;
      // Absolute coordinates span 0 to 65,535 across the primary screen and are scaled with
      // rounding. Example: x 400 on a 1,024-pixel-wide screen gives (400 × 65,536 + 512) / 1,024 =
      // 25,600.
      input.mi.dx = (point.x * 65'536 + width / 2) / width;
      input.mi.dy = (point.y * 65'536 + height / 2) / height;
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // The move goes alone and gets 30 ms, so the window under the pointer sees it before the
    // press. Down and up then go together at the same spot.
    SendInput(1, &inputs[0], sizeof(INPUT));
    Pass(30);
    SendInput(2, &inputs[1], sizeof(INPUT));
    Pass(150);
  }

  void SelectPage(WindowHandle window, int index, int page) override {
    const HWND tabs = ToHwnd(host_.ControlHandle(window, index));
    RECT item{};
    // Nothing happens when the control has no window or the page index has no tab.
    if (tabs == nullptr || TabCtrl_GetItemRect(tabs, page, &item) == FALSE) return;
    POINT centre{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    // The tab's rectangle is in the tab control's client coordinates and is mapped into the parent
    // window's for Click.
    MapWindowPoints(tabs, ToHwnd(window), &centre, 1);
    Click(window, {centre.x, centre.y});
  }

  void TrayAction(WindowHandle window, std::uint32_t id, jlz::platform::TrayEvent code) override {
    const auto found = g_shell_icons.find({ToHwnd(window), id});
    if (found == g_shell_icons.end()) return;
    // kTrayLeftUp maps to WM_LBUTTONUP, kTrayDoubleClick to WM_LBUTTONDBLCLK, and any other event
    // to WM_RBUTTONUP.
    const LPARAM mouse = code == jlz::platform::kTrayLeftUp        ? WM_LBUTTONUP
                         : code == jlz::platform::kTrayDoubleClick ? WM_LBUTTONDBLCLK
                                                                   : WM_RBUTTONUP;
    // What the shell posts to the icon's window for a mouse action on it.
    PostMessageA(ToHwnd(window), found->second.callback, id, mouse);
    Pass(50);
  }

  std::string TrayTip(WindowHandle window, std::uint32_t id) override {
    const auto found = g_shell_icons.find({ToHwnd(window), id});
    // The tip last handed over with NIF_TIP; empty for an icon the recorder never saw.
    return found == g_shell_icons.end() ? std::string() : found->second.tip;
  }

  std::optional<ShownBox> MessageBoxUp() override {
    const HWND box = ShownMessageBox();
    if (box == nullptr) return std::nullopt;
    // If the box has no item 0xFFFF, GetDlgItem gives null and WindowText returns an empty string.
    return ShownBox{WindowText(box), WindowText(GetDlgItem(box, 0xFFFF))};
  }

  bool AnswerMessageBox() override {
    const HWND box = ShownMessageBox();
    if (box == nullptr) return false;
    // The message is posted, so the box closes when its own loop takes it, not inside this call.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    return true;
  }

  std::unique_ptr<Server> Serve(Server::Kind kind, std::string answer) override {
    return std::make_unique<WinsockServer>(kind, std::move(answer));
  }

 private:
  static std::string WindowText(HWND window) {
    if (window == nullptr) return {};
    // Zeroed so a failed read gives an empty string; text beyond 1,023 characters is cut.
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
  }

  // With JLZ_CONFORMANCE_SHOTS naming a folder, every screen read is kept
  // there as a numbered PPM picture, to look at when a case fails.
  static void SaveShot(const Pixels& pixels) {
    char folder[MAX_PATH] = {};
    if (GetEnvironmentVariableA("JLZ_CONFORMANCE_SHOTS", folder, sizeof folder) == 0) return;
    // The count runs across the whole process: shot1.ppm, shot2.ppm and so on, in the order
    // screens were read.
    static int count = 0;
    const std::string path = std::string(folder) + "\\shot" + std::to_string(++count) + ".ppm";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) return;
    std::fprintf(out, "P6\n%d %d\n255\n", pixels.width, pixels.height);
    for (std::uint32_t pixel : pixels.rgb) {
      const unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16), static_cast<unsigned char>(pixel >> 8),
                                    static_cast<unsigned char>(pixel)};
      std::fwrite(rgb, 1, 3, out);
    }
    std::fclose(out);
  }

  // The visible dialog of this thread that a message box is.
  static HWND ShownMessageBox() {
    HWND found = nullptr;
    // Looks only at this thread's top-level windows and stops at the first visible dialog-class
    // window.
    EnumThreadWindows(GetCurrentThreadId(), KeepMessageBox, reinterpret_cast<LPARAM>(&found));
    return found;
  }
  // A callback of the system's calling convention (stdcall on 32 bits,
  // which a lambda cannot take).
  static BOOL CALLBACK KeepMessageBox(HWND window, LPARAM out) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    // "#32770" is the system dialog class; returning TRUE continues the enumeration, and FALSE
    // stops it at this window.
    if (std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
  }

  jlz::win32::Win32Host& host_;
};

}  // namespace

int main(int argc, char** argv) {
  // Exit 2 means bad usage or setup; otherwise the exit code is 1 when any case recorded a
  // failure. A case that was not run counts as no failure.
  if (argc < 2) {
    std::fprintf(stderr, "usage: win32_conformance FIXTURE_FOLDER [CASE_PREFIX]\n");
    return 2;
  }
  // An empty prefix matches every name, because rfind(prefix, 0) returns 0 exactly when the name
  // begins with the prefix.
  const std::string prefix = argc > 2 ? argv[2] : "";
  WSADATA winsock;
  if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0) return 2;
  // Hooked before the host is created, so every icon the host adds goes through the recorder.
  if (!ListenToTheShell()) std::printf("note: the shell's icon calls cannot be seen\n");
  auto host = jlz::win32::Win32Host::Create();
  if (host == nullptr) return 2;
  host->SetBrowserFactory(jlz::mshtml::MakeMshtmlBrowsers());
  jlz::conformance::SetFixtureFolder(argv[1]);
  Win32Rig rig(*host);
  std::vector<jlz::conformance::Outcome> outcomes;
  for (const jlz::conformance::Case& c : jlz::conformance::Cases()) {
    if (std::string(c.name).rfind(prefix, 0) != 0) continue;
    outcomes.push_back(jlz::conformance::RunCase(rig, c));
    const auto& outcome = outcomes.back();
    if (!outcome.not_run.empty()) {
      std::printf("case %s not run: %s\n", std::string(c.name).c_str(), outcome.not_run.c_str());
    } else if (outcome.failures.empty()) {
      std::printf("case %s ok\n", std::string(c.name).c_str());
    } else {
      for (const std::string& failure : outcome.failures)
        std::printf("case %s FAIL: %s\n", std::string(c.name).c_str(), failure.c_str());
    }
    // Flushed after each case, so a runner that dies midway still leaves every finished case's
    // line.
    std::fflush(stdout);
  }
  std::printf("%s", jlz::conformance::Summary(rig.HostName(), outcomes).c_str());
  bool failed = false;
  for (const auto& outcome : outcomes) failed = failed || !outcome.failures.empty();
  host.reset();
  WSACleanup();
  return failed ? 1 : 0;
}
