// Our skin library for Windows, built as "SkinH_EL.dll" for the program to
// load by name. SkinH_Attach_Ex(skin file, password), with the standard
// calling convention and an undecorated name, reads a skin file and from
// then on draws the windows of the calling thread in the skin's colours and
// font, as the GTK library draws them from the same file: window and dialog
// backgrounds and their text, edit boxes, push buttons (a gradient face and
// a rounded border), group boxes, tab controls, the frames and captions of
// top-level windows, and message boxes, which are dialogs of the thread.
//
// The skin file's format is in skin_file.h, the colours and the font taken
// from its stylesheet in skin_look.h. A file that is missing, truncated or
// malformed applies nothing.
//
// A thread-local CBT hook sees every window as it is created and subclasses
// it by its role; windows that exist at the attach are subclassed then.

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <string>

#include "skin_library/skin_file.h"
#include "skin_library/skin_look.h"

namespace {

constexpr UINT_PTR kSubclassId = 0x534B494E;  // "SKIN"
constexpr char kHotProperty[] = "jlz.skin.hot";
// DwmSetWindowAttribute's caption, caption text and border colours (Windows 11).
constexpr DWORD kDwmBorderColour = 34, kDwmCaptionColour = 35, kDwmTextColour = 36;

enum class Role : DWORD_PTR { Frame, PushButton, GroupBox, Tabs, Edit, Control };

struct Colours {
  COLORREF window_bg, window_fg, button_top, button_bottom, button_fg, border, entry_bg, entry_fg, accent, header_bg;
};

struct Skin {
  Colours c{};
  HBRUSH window_brush = nullptr, entry_brush = nullptr, header_brush = nullptr, border_brush = nullptr;
  HFONT font = nullptr, underlined = nullptr, caption_font = nullptr;
  HHOOK hook = nullptr;
};
Skin g_skin;

// Handles and pointers travel in a message's words; here alone they are
// taken back out.
template <typename T>
T FromWord(std::uintptr_t word) {
  return reinterpret_cast<T>(word);  // NOLINT(performance-no-int-to-ptr)
}

COLORREF Ref(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// `a` and `b` mixed, `weight` of 256 parts taken from `b`.
COLORREF Mix(COLORREF a, COLORREF b, int weight) {
  const auto channel = [&](int shift) {
    const int x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
    return static_cast<COLORREF>((x * (256 - weight) + y * weight) / 256) << shift;
  };
  return channel(0) | channel(8) | channel(16);
}

// GTK's shade(): each channel scaled by `percent` / 100, within 0..255.
COLORREF Shade(COLORREF colour, int percent) {
  const auto channel = [&](int shift) {
    const int value = static_cast<int>((colour >> shift) & 0xFF) * percent / 100;
    return static_cast<COLORREF>(value > 255 ? 255 : value) << shift;
  };
  return channel(0) | channel(8) | channel(16);
}

Colours ColoursOf(const skinlib::SkinLook& look) {
  return {Ref(look.window_bg), Ref(look.window_fg), Ref(look.button_top), Ref(look.button_bottom), Ref(look.button_fg),
          Ref(look.border),    Ref(look.entry_bg),  Ref(look.entry_fg),   Ref(look.accent),        Ref(look.header_bg)};
}

// ---- The font ----

int CALLBACK OnFontFamily(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
  *FromWord<bool*>(found) = true;
  return 0;
}

bool FamilyInstalled(const std::string& family) {
  if (family.empty() || family.size() >= LF_FACESIZE) return false;
  LOGFONTA wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  family.copy(wanted.lfFaceName, family.size());
  bool found = false;
  HDC screen = GetDC(nullptr);
  EnumFontFamiliesExA(screen, &wanted, &OnFontFamily, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

// The skin's font: its first installed family at its size, on the system's
// message font where the skin names none (or only generic families).
LOGFONTA FontOf(const skinlib::SkinLook& look) {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  LOGFONTA font = metrics.lfMessageFont;
  if (look.font_points > 0) {
    HDC screen = GetDC(nullptr);
    font.lfHeight = -MulDiv(look.font_points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
  }
  for (const std::string& family : look.font_families) {
    if (!FamilyInstalled(family)) continue;
    ZeroMemory(font.lfFaceName, sizeof font.lfFaceName);
    family.copy(font.lfFaceName, family.size());
    font.lfCharSet = DEFAULT_CHARSET;
    break;
  }
  return font;
}

// The skin's font in place of one a control is given, underlined as that one was.
WPARAM SkinFontFor(WPARAM given) {
  LOGFONTA requested{};
  const bool underlined =
      given != 0 && GetObjectA(FromWord<HFONT>(given), sizeof requested, &requested) != 0 && requested.lfUnderline != 0;
  return reinterpret_cast<WPARAM>(underlined ? g_skin.underlined : g_skin.font);
}

// ---- Drawing ----

void FillWith(HDC dc, const RECT& area, COLORREF colour) {
  SetBkColor(dc, colour);
  ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

// A top-to-bottom gradient, as "linear-gradient(to bottom, top, bottom)".
void Gradient(HDC dc, const RECT& area, COLORREF top, COLORREF bottom) {
  const int height = area.bottom - area.top;
  for (int y = 0; y < height; ++y) {
    const RECT row{area.left, area.top + y, area.right, area.top + y + 1};
    FillWith(dc, row, Mix(top, bottom, height > 1 ? y * 256 / (height - 1) : 0));
  }
}

void RoundedBorder(HDC dc, const RECT& area, COLORREF colour, int radius) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  RoundRect(dc, area.left, area.top, area.right, area.bottom, radius, radius);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

std::string TextOf(HWND hwnd) {
  char text[512];
  const int length = GetWindowTextA(hwnd, text, sizeof text);
  return std::string(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

void Text(HDC dc, const std::string& text, RECT area, COLORREF colour, HFONT font, UINT format) {
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area, format | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
}

HFONT FontOfControl(HWND hwnd) {
  const auto font = FromWord<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
  return font != nullptr ? font : g_skin.font;
}

bool UnderCursor(HWND hwnd) {
  POINT cursor;
  return GetCursorPos(&cursor) != FALSE && WindowFromPoint(cursor) == hwnd;
}

// A push button: the skin's gradient face in a rounded border, lighter under
// the mouse, reversed while pressed, faded when disabled; the default
// button's and the hot button's border in the accent colour.
void DrawPushButton(HWND hwnd, HDC dc) {
  const Colours& c = g_skin.c;
  RECT area;
  GetClientRect(hwnd, &area);
  const auto state = static_cast<UINT>(SendMessageA(hwnd, BM_GETSTATE, 0, 0));
  const bool pushed = (state & BST_PUSHED) != 0;
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  const bool hot = enabled && UnderCursor(hwnd);
  const bool is_default = (GetWindowLongA(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
  const int shade = !enabled ? 95 : hot ? 108 : 100;
  COLORREF top = Shade(c.button_top, shade), bottom = Shade(c.button_bottom, shade);
  if (pushed) std::swap(top, bottom);
  FillWith(dc, area, c.window_bg);
  RECT face{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
  Gradient(dc, face, top, bottom);
  RoundedBorder(dc, area, hot || is_default ? c.accent : c.border, 6);
  RECT label = area;
  if (pushed) OffsetRect(&label, 1, 1);
  Text(dc, TextOf(hwnd), label, enabled ? c.button_fg : Mix(c.button_fg, bottom, 128), FontOfControl(hwnd),
       DT_CENTER | DT_VCENTER);
  if ((state & BST_FOCUS) != 0 && enabled && (SendMessageA(hwnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0) {
    RECT focus{area.left + 3, area.top + 3, area.right - 3, area.bottom - 3};
    SetTextColor(dc, c.button_fg);
    DrawFocusRect(dc, &focus);
  }
}

// A group box: a rounded frame in the border colour and its caption in the
// accent colour, over the window's background; its inside stays untouched.
void DrawGroupBox(HWND hwnd, HDC dc) {
  const Colours& c = g_skin.c;
  RECT area;
  GetClientRect(hwnd, &area);
  const std::string caption = TextOf(hwnd);
  HFONT font = FontOfControl(hwnd);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, caption.empty() ? " " : caption.c_str(),
                        caption.empty() ? 1 : static_cast<int>(caption.size()), &size);
  SelectObject(dc, old);
  RECT frame{area.left, area.top + size.cy / 2, area.right, area.bottom};
  // Over the two lines of the system's etched frame, should it have drawn one.
  RECT inner{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
  FrameRect(dc, &inner, g_skin.window_brush);
  RoundedBorder(dc, frame, c.border, 6);
  if (caption.empty()) return;
  RECT label{area.left + 7, area.top, area.left + 7 + size.cx + 4, area.top + size.cy};
  FillWith(dc, label, c.window_bg);
  Text(dc, caption, label, IsWindowEnabled(hwnd) ? c.accent : Mix(c.accent, c.window_bg, 128), font,
       DT_CENTER | DT_VCENTER);
}

// A tab control: the header strip in the header colour, the chosen tab in
// the window's background with its caption in the accent colour, the others
// in the window's text colour, framed in the border colour.
void DrawTabs(HWND hwnd, HDC dc) {
  const Colours& c = g_skin.c;
  RECT area;
  GetClientRect(hwnd, &area);
  RECT display = area;
  TabCtrl_AdjustRect(hwnd, FALSE, &display);
  const int body_top = display.top > 2 ? display.top - 2 : 0;
  FillWith(dc, RECT{area.left, area.top, area.right, body_top}, c.header_bg);
  RECT body{area.left, body_top, area.right, area.bottom};
  FrameRect(dc, &body, g_skin.border_brush);
  const int selected = TabCtrl_GetCurSel(hwnd);
  const int count = TabCtrl_GetItemCount(hwnd);
  for (int i = 0; i < count && i < 256; ++i) {
    RECT tab;
    if (!TabCtrl_GetItemRect(hwnd, i, &tab)) continue;
    char text[256] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(hwnd, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    const bool chosen = i == selected;
    if (chosen) tab.top -= 2, tab.bottom = body_top + 1;
    FillWith(dc, tab, chosen ? c.window_bg : c.header_bg);
    FrameRect(dc, &tab, g_skin.border_brush);
    if (chosen) FillWith(dc, RECT{tab.left + 1, body_top, tab.right - 1, body_top + 1}, c.window_bg);
    Text(dc, text, tab, chosen ? c.accent : c.window_fg, FontOfControl(hwnd), DT_CENTER | DT_VCENTER);
  }
}

// An edit box's frame, as the GTK skin draws an entry: one line in the
// border colour around the entry's background.
void DrawEditFrame(HWND hwnd) {
  RECT outer, client;
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -outer.left, -outer.top);
  OffsetRect(&outer, -outer.left, -outer.top);
  HDC dc = GetWindowDC(hwnd);
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  FillRect(dc, &outer, g_skin.entry_brush);
  FrameRect(dc, &outer, g_skin.border_brush);
  ReleaseDC(hwnd, dc);
}

// The caption's buttons as marks in the button's text colour, right to
// left in the system's slots: close, then maximise and minimise where the
// window has them. The system still answers the clicks on them.
void DrawCaptionMarks(HDC dc, const RECT& caption, LONG style) {
  const int slot = GetSystemMetrics(SM_CXSIZE), half = (caption.bottom - caption.top) / 5;
  const int y = (caption.top + caption.bottom) / 2;
  HPEN pen = CreatePen(PS_SOLID, 2, g_skin.c.button_fg);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  int x = caption.right - slot / 2 - 2;
  MoveToEx(dc, x - half, y - half, nullptr);
  LineTo(dc, x + half, y + half);
  MoveToEx(dc, x + half, y - half, nullptr);
  LineTo(dc, x - half, y + half);
  if ((style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) != 0) {
    x -= slot + 2;
    Rectangle(dc, x - half, y - half, x + half + 1, y + half + 1);
    x -= slot;
    MoveToEx(dc, x - half, y + half, nullptr);
    LineTo(dc, x + half + 1, y + half);
  }
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

// A top-level window's frame: the caption as a button face with the title
// in the button's text colour and the caption's marks, the rest of the frame
// in the header colour, and a one-pixel outline in the border colour. A
// menu bar is left as the system drew it.
void DrawFrame(HWND hwnd) {
  const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
  if ((style & WS_CAPTION) != WS_CAPTION) return;
  RECT outer, client;
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  const POINT corner{outer.left, outer.top};
  OffsetRect(&client, -corner.x, -corner.y);
  OffsetRect(&outer, -corner.x, -corner.y);
  int caption_bottom = client.top;
  HDC dc = GetWindowDC(hwnd);
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  MENUBARINFO menu{};
  menu.cbSize = sizeof menu;
  if (GetMenu(hwnd) != nullptr && GetMenuBarInfo(hwnd, static_cast<LONG>(OBJID_MENU), 0, &menu) != FALSE) {
    OffsetRect(&menu.rcBar, -corner.x, -corner.y);
    ExcludeClipRect(dc, menu.rcBar.left, menu.rcBar.top, menu.rcBar.right, menu.rcBar.bottom);
    caption_bottom = menu.rcBar.top;
  }
  FillWith(dc, outer, g_skin.c.header_bg);
  const int border = (outer.right - outer.left - (client.right - client.left)) / 2;
  RECT caption{outer.left + 1, outer.top + 1, outer.right - 1, caption_bottom};
  Gradient(dc, caption, g_skin.c.button_top, g_skin.c.button_bottom);
  FrameRect(dc, &outer, g_skin.border_brush);
  caption.left += border;
  caption.right -= border;
  RECT title{caption.left + 4, caption.top, caption.right - 3 * GetSystemMetrics(SM_CXSIZE), caption.bottom};
  Text(dc, TextOf(hwnd), title, g_skin.c.button_fg, g_skin.caption_font, DT_LEFT | DT_VCENTER | DT_END_ELLIPSIS);
  if ((style & WS_SYSMENU) != 0) DrawCaptionMarks(dc, caption, style);
  ReleaseDC(hwnd, dc);
}

// Where the desktop composes the frame (Windows 11), its caption colours.
void ColourComposedFrame(HWND hwnd) {
  using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  static const SetAttribute set = [] {
    char system[MAX_PATH];
    const UINT length = GetSystemDirectoryA(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - 12) return SetAttribute{};
    HMODULE dwm = LoadLibraryA((std::string(system, length) + "\\dwmapi.dll").c_str());
    return dwm != nullptr
               ? reinterpret_cast<SetAttribute>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")))
               : SetAttribute{};
  }();
  if (set == nullptr) return;
  const COLORREF caption = g_skin.c.button_bottom, text = g_skin.c.button_fg, border = g_skin.c.border;
  set(hwnd, kDwmCaptionColour, &caption, sizeof caption);
  set(hwnd, kDwmTextColour, &text, sizeof text);
  set(hwnd, kDwmBorderColour, &border, sizeof border);
}

// ---- The windows' procedures ----

bool IsClass(HWND hwnd, const char* name) {
  char found[64];
  return GetClassNameA(hwnd, found, sizeof found) > 0 && lstrcmpiA(found, name) == 0;
}

// The colours a control asks its parent for (WM_CTLCOLOR*): edit boxes and
// lists in the entry's, everything else in the window's. A text colour the
// window's own procedure chooses (a link's blue) is kept; the system's
// default text colour is not.
LRESULT ControlColours(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto dc = FromWord<HDC>(wparam);
  const bool entry = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX ||
                     (message == WM_CTLCOLORSTATIC && IsClass(FromWord<HWND>(lparam), "Edit"));
  if (entry) {
    SetTextColor(dc, g_skin.c.entry_fg);
    SetBkColor(dc, g_skin.c.entry_bg);
    return reinterpret_cast<LRESULT>(g_skin.entry_brush);
  }
  DefSubclassProc(hwnd, message, wparam, lparam);
  const COLORREF chosen = GetTextColor(dc);
  if (chosen == GetSysColor(COLOR_WINDOWTEXT) || chosen == GetSysColor(COLOR_BTNTEXT)) {
    SetTextColor(dc, g_skin.c.window_fg);
  }
  SetBkColor(dc, g_skin.c.window_bg);
  SetBkMode(dc, TRANSPARENT);
  return reinterpret_cast<LRESULT>(g_skin.window_brush);
}

// A window's background or a tab control's page area in the skin's window colour.
LRESULT EraseWithWindowColour(HWND hwnd, HDC dc) {
  RECT area;
  GetClientRect(hwnd, &area);
  FillRect(dc, &area, g_skin.window_brush);
  return TRUE;
}

LRESULT FrameProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: return EraseWithWindowColour(hwnd, FromWord<HDC>(wparam));
    case WM_NCPAINT:
      if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_CAPTION) != WS_CAPTION) break;
      // A window with a menu bar has it drawn by the system first.
      if (GetMenu(hwnd) != nullptr) DefSubclassProc(hwnd, message, wparam, lparam);
      DrawFrame(hwnd);
      return 0;
    case WM_NCACTIVATE: {
      // -1: the default procedure keeps the state but draws no frame of its own.
      const LRESULT result = DefSubclassProc(hwnd, message, wparam, -1);
      DrawFrame(hwnd);
      return result;
    }
    case WM_SETTEXT: {
      const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
      DrawFrame(hwnd);
      return result;
    }
    default: break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// Messages after which the system's button procedure has drawn the button
// itself, at once: the skin's drawing goes over it.
bool ButtonDrewItself(UINT message) {
  switch (message) {
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SETTEXT:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CAPTURECHANGED:
    case WM_UPDATEUISTATE:
    case BM_SETSTATE:
    case BM_SETSTYLE:
    case BM_SETCHECK: return true;
    default: return false;
  }
}

void DrawButton(HWND hwnd, HDC dc, Role role) {
  if (role == Role::PushButton) DrawPushButton(hwnd, dc);
  if (role == Role::GroupBox) DrawGroupBox(hwnd, dc);
}

LRESULT ButtonProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, Role role) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      DrawButton(hwnd, dc, role);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_PRINTCLIENT: DrawButton(hwnd, FromWord<HDC>(wparam), role); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_MOUSEMOVE:
      // Lit on entering; WM_MOUSELEAVE puts it out.
      if (role == Role::PushButton && GetPropA(hwnd, kHotProperty) == nullptr) {
        SetPropA(hwnd, kHotProperty, reinterpret_cast<HANDLE>(1));
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      RemovePropA(hwnd, kHotProperty);
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    default: break;
  }
  const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
  if (ButtonDrewItself(message) && IsWindowVisible(hwnd)) {
    HDC dc = GetDC(hwnd);
    DrawButton(hwnd, dc, role);
    ReleaseDC(hwnd, dc);
  }
  return result;
}

LRESULT TabsProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: return EraseWithWindowColour(hwnd, FromWord<HDC>(wparam));
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      DrawTabs(hwnd, dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_PRINTCLIENT: DrawTabs(hwnd, FromWord<HDC>(wparam)); return 0;
    default: return DefSubclassProc(hwnd, message, wparam, lparam);
  }
}

LRESULT CALLBACK SkinnedProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR data) {
  const auto role = static_cast<Role>(data);
  if (message == WM_NCDESTROY) {
    RemovePropA(hwnd, kHotProperty);
    RemoveWindowSubclass(hwnd, &SkinnedProcedure, kSubclassId);
    return DefSubclassProc(hwnd, message, wparam, lparam);
  }
  if (message == WM_SETFONT) return DefSubclassProc(hwnd, message, SkinFontFor(wparam), lparam);
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC)
    return ControlColours(hwnd, message, wparam, lparam);
  switch (role) {
    case Role::Frame: return FrameProcedure(hwnd, message, wparam, lparam);
    case Role::PushButton:
    case Role::GroupBox: return ButtonProcedure(hwnd, message, wparam, lparam, role);
    case Role::Tabs: return TabsProcedure(hwnd, message, wparam, lparam);
    case Role::Edit:
      if (message == WM_NCPAINT && (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0) {
        DrawEditFrame(hwnd);
        return 0;
      }
      break;
    case Role::Control: break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// ---- Attaching ----

// What the skin makes of a window; false for windows it leaves alone (the
// browser control's, and any class it does not know).
bool RoleOf(HWND hwnd, LONG style, Role& role) {
  if ((style & WS_CHILD) == 0) {
    role = Role::Frame;
    return true;
  }
  if (IsClass(hwnd, "Button")) {
    const LONG type = style & BS_TYPEMASK;
    role = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? Role::PushButton
           : type == BS_GROUPBOX                             ? Role::GroupBox
                                                             : Role::Control;
    return true;
  }
  if (IsClass(hwnd, WC_TABCONTROLA)) return role = Role::Tabs, true;
  if (IsClass(hwnd, "Edit")) return role = Role::Edit, true;
  if (IsClass(hwnd, "Static") || IsClass(hwnd, "ComboBox") || IsClass(hwnd, "ListBox"))
    return role = Role::Control, true;
  return false;
}

void Attach(HWND hwnd, LONG style) {
  Role role;
  if (!RoleOf(hwnd, style, role)) return;
  SetWindowSubclass(hwnd, &SkinnedProcedure, kSubclassId, static_cast<DWORD_PTR>(role));
  if (role == Role::Frame) ColourComposedFrame(hwnd);
}

LRESULT CALLBACK OnWindowEvent(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_CREATEWND) {
    const auto* create = FromWord<CBT_CREATEWNDA*>(lparam);
    Attach(FromWord<HWND>(wparam), create->lpcs->style);
  }
  return CallNextHookEx(g_skin.hook, code, wparam, lparam);
}

// A window that existed before the attach: subclassed, given the skin's
// font in place of its own, and drawn again with its frame.
BOOL CALLBACK SkinExistingChild(HWND hwnd, LPARAM) {
  Attach(hwnd, GetWindowLongA(hwnd, GWL_STYLE));
  SendMessageA(hwnd, WM_SETFONT, static_cast<WPARAM>(SendMessageA(hwnd, WM_GETFONT, 0, 0)), FALSE);
  return TRUE;
}

BOOL CALLBACK SkinExisting(HWND hwnd, LPARAM) {
  Attach(hwnd, GetWindowLongA(hwnd, GWL_STYLE));
  EnumChildWindows(hwnd, &SkinExistingChild, 0);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  return TRUE;
}

template <typename Handle>
void Replace(Handle& handle, Handle with) {
  if (handle != nullptr) DeleteObject(handle);
  handle = with;
}

void MakeTools(const skinlib::SkinLook& look) {
  g_skin.c = ColoursOf(look);
  Replace(g_skin.window_brush, CreateSolidBrush(g_skin.c.window_bg));
  Replace(g_skin.entry_brush, CreateSolidBrush(g_skin.c.entry_bg));
  Replace(g_skin.header_brush, CreateSolidBrush(g_skin.c.header_bg));
  Replace(g_skin.border_brush, CreateSolidBrush(g_skin.c.border));
  LOGFONTA font = FontOf(look);
  Replace(g_skin.font, CreateFontIndirectA(&font));
  font.lfUnderline = TRUE;
  Replace(g_skin.underlined, CreateFontIndirectA(&font));
  font.lfUnderline = FALSE;
  font.lfWeight = FW_BOLD;
  Replace(g_skin.caption_font, CreateFontIndirectA(&font));
}

}  // namespace

extern "C" __declspec(dllexport) int __stdcall SkinH_Attach_Ex(const char* skin_file, const char* password) {
  (void)password;  // our skins are not protected
  const std::optional<std::string> file = skinlib::ReadSkinFile(skin_file);
  const std::optional<std::string> css = file ? skinlib::StylesheetOf(*file) : std::nullopt;
  const std::optional<skinlib::SkinLook> look = css ? skinlib::LookOf(*css) : std::nullopt;
  if (!look) return 0;
  MakeTools(*look);
  if (g_skin.hook == nullptr) g_skin.hook = SetWindowsHookExA(WH_CBT, &OnWindowEvent, nullptr, GetCurrentThreadId());
  EnumThreadWindows(GetCurrentThreadId(), &SkinExisting, 0);
  return 1;
}
