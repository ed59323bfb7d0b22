// Top-level windows: the window class, creation from a design at its outer
// size and place with a fixed border, the window procedure, showing,
// enabling and icons.

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>
#include <ole2.h>

#include "platform/common/picture.h"
#include "platform/placement.h"
#include "platform/vocabulary.h"
#include "platform/win32/picture.h"
#include "platform/win32/win32_host.h"

namespace jlz::win32 {

using platform::WindowHandle;

namespace {

// Class names registered by RegisterClasses: every top-level window of the host is of
// kWindowClass, and the single hidden taskbar owner is of kOwnerClass.
constexpr char kWindowClass[] = "JlzWindow";
constexpr char kOwnerClass[] = "JlzTaskbarOwner";

// Set at the end of Create and cleared by the destructor. Create refuses a second host while it is
// set, and the static window and owner procedures reach the host only through it; while it is null
// they hand messages straight to DefWindowProcA.
Win32Host* g_host = nullptr;  // the one host of the process

HWND ToHwnd(WindowHandle window) {
  return reinterpret_cast<HWND>(window);
}

// Caption and system menu are always present, and WS_CLIPCHILDREN keeps the parent from painting
// over its controls. Without the resizable flag there is no WS_THICKFRAME, so the user cannot drag
// the edges.
DWORD StyleOf(const platform::WindowDesign& design) {
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (design.minimise_box) style |= WS_MINIMIZEBOX;
  if (design.maximise_box) style |= WS_MAXIMIZEBOX;
  if (design.resizable) style |= WS_THICKFRAME;
  return style;
}

// A resized window's controls of the client area follow their anchors,
// measured from the client size the window had at its design size.
void FollowAnchors(const NativeWindow& window, int client_width, int client_height) {
  // design_client is set only at the end of CreateNativeWindow, after the final SetWindowPos.
  // WM_SIZE messages sent during creation find it zero and are skipped instead of being measured
  // against a zero size.
  if (window.design_client.cx == 0) return;  // still being built
  // Growth beyond the design's client area: a 400x300 design client resized to 500x340 gives dx
  // 100 and dy 40, which AnchoredPlace applies according to each control's anchor.
  const int dx = client_width - window.design_client.cx;
  const int dy = client_height - window.design_client.cy;
  for (const NativeControl& control : window.controls) {
    const platform::ControlDesign& d = *control.design;
    // Skips controls with no window, controls placed inside another control (non-empty parent,
    // positioned relative to it) and top-left anchors, which stay where they were built.
    if (control.hwnd == nullptr || !d.parent.empty() || d.anchor == platform::Anchor::TopLeft) continue;
    const platform::Rect r = platform::AnchoredPlace(d.place, d.anchor, dx, dy);
    MoveWindow(control.hwnd, r.left, r.top, r.width, r.height, TRUE);
  }
}

// The host's own hidden window: it owns the windows kept out of the
// taskbar and gives back the holds of waits that have ended.
LRESULT CALLBACK OwnerProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The host posts this message to its owner window, so ReleaseProgramEvents runs on the GUI
  // thread that owns the windows.
  if (message == Win32Host::kReleaseHoldMessage) {
    if (g_host != nullptr) g_host->ReleaseProgramEvents();
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Create fails unless both classes register.
bool RegisterClasses(HINSTANCE instance) {
  WNDCLASSEXA window{};
  window.cbSize = sizeof window;
  // CS_DBLCLKS lets these windows receive double-click messages at all.
  window.style = CS_DBLCLKS;
  window.lpfnWndProc = &Win32Host::WindowProcedure;
  window.hInstance = instance;
  window.hCursor = LoadCursor(nullptr, IDC_ARROW);
  window.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  // COLOR_BTNFACE + 1 is the Win32 form for a system colour used as a class brush; it matches the
  // brush StaticColours returns, so transparent labels blend with the background.
  window.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window.lpszClassName = kWindowClass;
  WNDCLASSEXA owner{};
  owner.cbSize = sizeof owner;
  owner.lpfnWndProc = &OwnerProcedure;
  owner.hInstance = instance;
  owner.lpszClassName = kOwnerClass;
  return RegisterClassExA(&window) != 0 && RegisterClassExA(&owner) != 0;
}

// The control of a window that a message's id or handle names, or nullptr.
NativeControl* ControlOfId(NativeWindow& window, WPARAM id) {
  // Control ids are kFirstControlId plus the index into controls; id kFirstControlId + 2 gives
  // index 2. The subtraction is done in long long so an id below the first gives a negative index
  // and is rejected instead of wrapping.
  const auto index = static_cast<long long>(id) - kFirstControlId;
  if (index < 0 || index >= static_cast<long long>(window.controls.size())) return nullptr;
  return &window.controls[static_cast<size_t>(index)];
}

// The default button, for Enter in the dialog keys of the loop (DM_GETDEFID).
LRESULT DefaultButton(const NativeWindow& window) {
  for (size_t i = 0; i < window.controls.size(); ++i) {
    // The first control flagged default_button wins. Its id goes in the low word and DC_HASDEFID
    // in the high word, the reply DM_GETDEFID expects; 0 means there is no default button.
    if (window.controls[i].design->default_button) return MAKELRESULT(kFirstControlId + i, DC_HASDEFID);
  }
  return 0;
}

// Labels without a background and hyperlinks (WM_CTLCOLORSTATIC); 0 for
// other statics, which keep the system's colours.
LRESULT StaticColours(const NativeWindow& window, HDC dc, HWND from) {
  for (const NativeControl& control : window.controls) {
    if (control.hwnd != from) continue;
    const auto kind = control.design->kind;
    // Sets the blue text before the kind check so that hyperlinks take it. Both kinds then draw
    // transparently on the button-face brush, a system brush that is never freed.
    if (kind == platform::ControlKind::HyperLink) SetTextColor(dc, RGB(0, 0, 255));
    if (kind != platform::ControlKind::TransLabel && kind != platform::ControlKind::HyperLink) return 0;
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return 0;
}

// A notification-area icon's mouse event as the program numbers it.
int TrayCode(LPARAM mouse) {
  // lparam holds the mouse message the tray callback carries. Anything else, such as mouse moves,
  // maps to 0, and HandleMessage delivers nothing for 0.
  switch (mouse) {
    case WM_LBUTTONUP: return platform::kTrayLeftUp;
    case WM_LBUTTONDBLCLK: return platform::kTrayDoubleClick;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: return platform::kTrayRightUp;
    default: return 0;
  }
}

}  // namespace

std::unique_ptr<Win32Host> Win32Host::Create() {
  // One host per process, because both procedures share g_host.
  if (g_host != nullptr) return nullptr;
  std::unique_ptr<Win32Host> host(new Win32Host());
  // COM and OLE on the GUI thread, for the browser control and automation.
  host->com_initialised_ = SUCCEEDED(OleInitialize(nullptr));
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  // On failure the unique_ptr runs the destructor, which has nothing to undo yet; g_host is still
  // null.
  if (!RegisterClasses(instance)) return nullptr;
  // A zero-size popup that is never shown; it serves as owner for windows kept out of the taskbar.
  host->taskbar_owner_ = CreateWindowExA(0, kOwnerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  // Both fonts come from the system message font; the link font differs only in its underline.
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    host->font_ = CreateFontIndirectA(&metrics.lfMessageFont);
    metrics.lfMessageFont.lfUnderline = TRUE;
    host->link_font_ = CreateFontIndirectA(&metrics.lfMessageFont);
  }
  host->browsers_ = MakePlaceholderBrowsers();
  // Published only once the host is complete, so the procedures never see a half-built host.
  g_host = host.get();
  return host;
}

Win32Host::~Win32Host() {
  while (!windows_.empty()) DestroyNativeWindow(reinterpret_cast<WindowHandle>(windows_.begin()->first));
  browsers_.reset();
  // The owner goes only after the windows it owns are gone, and OLE is uninitialised last, after
  // the browsers.
  if (taskbar_owner_ != nullptr) DestroyWindow(taskbar_owner_);
  if (font_ != nullptr) DeleteObject(font_);
  if (link_font_ != nullptr) DeleteObject(link_font_);
  if (com_initialised_) OleUninitialize();
  g_host = nullptr;
}

NativeWindow* Win32Host::Find(HWND window) {
  const auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : found->second.get();
}

NativeControl* Win32Host::FindControl(WindowHandle window, int index) {
  NativeWindow* w = Find(ToHwnd(window));
  // Returns nullptr for an unknown window or an index outside its controls.
  if (w == nullptr || index < 0 || index >= static_cast<int>(w->controls.size())) return nullptr;
  return &w->controls[static_cast<size_t>(index)];
}

WindowHandle Win32Host::CreateNativeWindow(const platform::WindowDesign& design, platform::WindowEvents& events) {
  auto window = std::make_unique<NativeWindow>();
  // The window keeps pointers to the design and the events, so both must outlive it.
  window->design = &design;
  window->events = &events;
  const platform::Rect place =
      platform::PlaceOnScreen(design, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  // A window kept out of the taskbar is owned by a hidden window of ours.
  HWND owner = design.in_taskbar ? nullptr : taskbar_owner_;
  NativeWindow* w = window.get();
  // WS_EX_APPWINDOW forces a taskbar button. w is the creation parameter: WM_NCCREATE stores it in
  // GWLP_USERDATA, so messages sent during CreateWindowExA already reach HandleMessage.
  HWND hwnd =
      CreateWindowExA(design.in_taskbar ? WS_EX_APPWINDOW : 0, kWindowClass, design.title.c_str(), StyleOf(design),
                      place.left, place.top, design.width, design.height, owner, nullptr, GetModuleHandleA(nullptr), w);
  // On failure the unique_ptr frees the NativeWindow.
  if (hwnd == nullptr) return 0;
  // Stored before the menu, controls and icon are built, so that Find answers for this window from
  // here on.
  windows_[hwnd] = std::move(window);
  BuildMenu(*w);
  // The menu bar takes its height from the client area; the outer size stays as designed.
  SetWindowPos(hwnd, nullptr, place.left, place.top, design.width, design.height, SWP_NOZORDER | SWP_NOACTIVATE);
  BuildControls(*w);
  RECT client{};
  GetClientRect(hwnd, &client);
  // Client size after the menu and the final size: the baseline FollowAnchors measures against,
  // and from here WM_SIZE moves anchored controls.
  w->design_client = {client.right - client.left, client.bottom - client.top};
  // Comes after windows_ holds the window, because SetWindowIcon looks it up there.
  if (!design.icon.empty()) SetWindowIcon(reinterpret_cast<WindowHandle>(hwnd), design.icon);
  return reinterpret_cast<WindowHandle>(hwnd);
}

void Win32Host::DestroyNativeWindow(WindowHandle window) {
  const HWND hwnd = ToHwnd(window);
  NativeWindow* w = Find(hwnd);
  if (w == nullptr) return;
  for (size_t i = 0; i < w->controls.size(); ++i) {
    NativeControl& control = w->controls[i];
    // Timer ids are kFirstControlId + i, the same ids that WM_TIMER maps back through ControlOfId.
    if (control.design->kind == platform::ControlKind::Timer) KillTimer(hwnd, kFirstControlId + i);
    if (control.design->kind == platform::ControlKind::Browser && control.hwnd != nullptr) {
      browsers_->DestroyBrowser(control.hwnd);
    }
    if (control.picture != nullptr) DeleteObject(control.picture);
  }
  // The tray icons of the window go with it, as the system leaves them behind otherwise.
  RemoveTrayIcons(hwnd);
  // The icon handle is read before erase frees the NativeWindow, and it is destroyed only after
  // the window that shows it is gone.
  const HICON icon = w->icon;
  // DestroyWindow ends with WM_NCDESTROY, which clears GWLP_USERDATA before erase frees the
  // NativeWindow the procedure pointed at.
  DestroyWindow(hwnd);
  windows_.erase(hwnd);
  if (icon != nullptr) DestroyIcon(icon);
}

void Win32Host::ShowNativeWindow(WindowHandle window, platform::ShowCommand command) {
  const HWND hwnd = ToHwnd(window);
  // Handles this host does not know are ignored here; the queries below answer false for them.
  if (Find(hwnd) == nullptr) return;
  switch (command) {
    case platform::ShowCommand::Show: ShowWindow(hwnd, SW_SHOW); break;
    case platform::ShowCommand::Hide: ShowWindow(hwnd, SW_HIDE); break;
    case platform::ShowCommand::Restore: ShowWindow(hwnd, SW_RESTORE); break;
    case platform::ShowCommand::Minimise: ShowWindow(hwnd, SW_MINIMIZE); break;
    case platform::ShowCommand::Activate:
      // Foreground brings the window to the front; active gives it keyboard activation.
      SetForegroundWindow(hwnd);
      SetActiveWindow(hwnd);
      break;
  }
}

bool Win32Host::IsWindowVisible(WindowHandle window) {
  return Find(ToHwnd(window)) != nullptr && ::IsWindowVisible(ToHwnd(window));
}

bool Win32Host::IsWindowMinimised(WindowHandle window) {
  return Find(ToHwnd(window)) != nullptr && IsIconic(ToHwnd(window));
}

void Win32Host::EnableNativeWindow(WindowHandle window, bool enabled) {
  if (Find(ToHwnd(window)) != nullptr) EnableWindow(ToHwnd(window), enabled ? TRUE : FALSE);
}

bool Win32Host::IsWindowEnabled(WindowHandle window) {
  return Find(ToHwnd(window)) != nullptr && ::IsWindowEnabled(ToHwnd(window));
}

void Win32Host::SetWindowIcon(WindowHandle window, const platform::Bytes& ico) {
  NativeWindow* w = Find(ToHwnd(window));
  if (w == nullptr) return;
  // One 32-pixel handle serves both the big and the small icon, so a single handle is kept and
  // freed.
  const HICON icon = MakeIcon(ico, 32);
  if (icon == nullptr) return;
  SendMessageA(w->hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageA(w->hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  // The old icon is freed only after the window has been given the new one.
  if (w->icon != nullptr) DestroyIcon(w->icon);
  w->icon = icon;
}

LRESULT CALLBACK Win32Host::WindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_NCCREATE brings the NativeWindow pointer passed to CreateWindowExA. Messages that come
  // before it find no pointer and go to DefWindowProcA.
  if (message == WM_NCCREATE) {
    auto* w = static_cast<NativeWindow*>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams);
    w->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  }
  auto* w = reinterpret_cast<NativeWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  // WM_NCDESTROY is a window's last message; clearing the pointer keeps anything later from
  // reaching the freed NativeWindow.
  if (w == nullptr || g_host == nullptr || message == WM_NCDESTROY) {
    if (message == WM_NCDESTROY) SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcA(hwnd, message, wparam, lparam);
  }
  return g_host->HandleMessage(*w, message, wparam, lparam);
}

LRESULT Win32Host::HandleMessage(NativeWindow& window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // The close box destroys nothing itself; the request goes through the window's events, where
    // the owner decides.
    case WM_CLOSE: Deliver(window.hwnd, [](platform::WindowEvents& events) { events.OnCloseRequest(); }); return 0;
    case WM_COMMAND: OnCommand(window, LOWORD(wparam), HIWORD(wparam), reinterpret_cast<HWND>(lparam)); return 0;
    case WM_NOTIFY: OnNotify(window, *reinterpret_cast<const NMHDR*>(lparam)); return 0;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (NativeControl* control = ControlOfId(window, item.CtlID)) DrawPanel(*control, item);
      // TRUE reports the item as drawn, even when the id names no control.
      return TRUE;
    }
    case WM_TIMER:
      if (ControlOfId(window, wparam) != nullptr) {
        const int index = static_cast<int>(wparam) - kFirstControlId;
        Deliver(
            window.hwnd, [index](platform::WindowEvents& events) { events.OnTimer(index); }, index);
      }
      return 0;
    case DM_GETDEFID: return DefaultButton(window);
    case WM_SIZE:
      // A minimise reports a zero client size; skipping it keeps the controls from being pulled to
      // the corner.
      if (window.design->resizable && wparam != SIZE_MINIMIZED) FollowAnchors(window, LOWORD(lparam), HIWORD(lparam));
      return 0;
    case WM_GETMINMAXINFO:
      // Never smaller than the design.
      if (window.design->resizable) {
        auto& limits = *reinterpret_cast<MINMAXINFO*>(lparam);
        // ptMinTrackSize is an outer size, like the design's width and height.
        limits.ptMinTrackSize = {window.design->width, window.design->height};
      }
      return 0;
    case WM_ACTIVATE:
      // As a dialog box keeps it: the focus leaves with the window and comes
      // back where it was, or on the first tab stop.
      if (LOWORD(wparam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window.hwnd, focus)) window.last_focus = focus;
      } else if (HIWORD(wparam) == 0) {
        RestoreFocus(window);
      }
      return 0;
    case WM_NCHITTEST: {
      // The default hit test runs first; only hits in the client area are turned into caption
      // hits.
      const LRESULT hit = DefWindowProcA(window.hwnd, message, wparam, lparam);
      // Dragging the background moves the window, as dragging its caption does.
      return window.design->drag_by_background && hit == HTCLIENT ? HTCAPTION : hit;
    }
    case WM_CTLCOLORSTATIC:
      // A zero brush falls through to DefWindowProcA, which gives the system's colours.
      if (const LRESULT brush = StaticColours(window, reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam))) {
        return brush;
      }
      break;
    default:
      // The tray callback message is chosen at run time, so it cannot be a case label. Its
      // messages are consumed even when TrayCode maps them to nothing.
      if (IsTrayCallback(window.hwnd, message)) {
        if (const int code = TrayCode(lparam)) {
          Deliver(window.hwnd, [code](platform::WindowEvents& events) { events.OnTray(code); });
        }
        return 0;
      }
      break;
  }
  return DefWindowProcA(window.hwnd, message, wparam, lparam);
}

}  // namespace jlz::win32
