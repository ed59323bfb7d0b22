// Our skin library for Windows, built as "SkinH_EL.dll" for the program to
// load by name. SkinH_Attach_Ex(skin file, password), with the standard
// calling convention and an undecorated name, reads a skin file and from
// then on draws the windows of the calling thread in the skin's colours:
// window and dialog backgrounds, their text, and edit boxes.
//
// Skin file: the four bytes ".SHE", a 16-bit little-endian version (1), a
// 32-bit little-endian length, and that many bytes of stylesheet, whose
// rules for windows and for entries name the colours used here. A file that
// is missing, truncated or malformed applies nothing.

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kHeaderSize = 10;
constexpr std::size_t kMaxSkinSize = 4 * 1024 * 1024;
constexpr UINT_PTR kSubclassId = 0x534B494E;  // "SKIN"

struct Palette {
  COLORREF window_bg, window_fg, entry_bg, entry_fg;
};

struct Skin {
  Palette colours{};
  HBRUSH window_brush = nullptr;
  HBRUSH entry_brush = nullptr;
  HHOOK hook = nullptr;
};
Skin g_skin;

bool ReadSkinFile(const char* path, std::string& bytes) {
  if (path == nullptr || *path == '\0') return false;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() <= kMaxSkinSize) {
    bytes.append(buffer, got);
  }
  std::fclose(file);
  return bytes.size() <= kMaxSkinSize;
}

std::uint32_t Read32(std::string_view b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

// The "#rrggbb" value of `property` in the rule that starts with `selector`.
bool ColourIn(std::string_view css, std::string_view selector, std::string_view property, COLORREF& out) {
  const std::size_t rule = css.find(selector);
  if (rule == std::string_view::npos) return false;
  const std::size_t end = css.find('}', rule);
  std::size_t at = rule;
  while ((at = css.find(property, at)) != std::string_view::npos && at < end) {
    // "color" must not match the end of "background-color".
    const bool whole = at == 0 || css[at - 1] == ' ' || css[at - 1] == '\n' || css[at - 1] == '{' || css[at - 1] == ';';
    const std::size_t hash = css.find('#', at);
    if (whole && hash != std::string_view::npos && hash + 7 <= css.size() && hash < end) {
      unsigned rgb = 0;
      if (std::sscanf(std::string(css.substr(hash + 1, 6)).c_str(), "%6x", &rgb) != 1) return false;
      out = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
      return true;
    }
    at += property.size();
  }
  return false;
}

bool PaletteOf(std::string_view bytes, Palette& palette) {
  if (bytes.size() < kHeaderSize || bytes.substr(0, 4) != ".SHE") return false;
  if ((static_cast<std::uint8_t>(bytes[4]) | static_cast<std::uint8_t>(bytes[5]) << 8) != 1) return false;
  if (Read32(bytes, 6) != bytes.size() - kHeaderSize) return false;
  const std::string_view css = bytes.substr(kHeaderSize);
  return ColourIn(css, "window,", "background-color", palette.window_bg) &&
         ColourIn(css, "window,", "color", palette.window_fg) &&
         ColourIn(css, "entry {", "background-color", palette.entry_bg) &&
         ColourIn(css, "entry {", "color", palette.entry_fg);
}

LRESULT CALLBACK SkinnedProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  const Palette& c = g_skin.colours;
  switch (message) {
    case WM_ERASEBKGND: {
      RECT area;
      GetClientRect(hwnd, &area);
      FillRect(reinterpret_cast<HDC>(wparam), &area, g_skin.window_brush);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORBTN: {
      const auto dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, c.window_fg);
      SetBkColor(dc, c.window_bg);
      SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(g_skin.window_brush);
    }
    case WM_CTLCOLOREDIT: {
      const auto dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, c.entry_fg);
      SetBkColor(dc, c.entry_bg);
      return reinterpret_cast<LRESULT>(g_skin.entry_brush);
    }
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, &SkinnedProcedure, kSubclassId); break;
    default: break;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// Top-level windows and dialogs (message boxes among them) take the skin.
void Skin(HWND hwnd) {
  if (GetAncestor(hwnd, GA_ROOT) != hwnd) return;
  SetWindowSubclass(hwnd, &SkinnedProcedure, kSubclassId, 0);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

LRESULT CALLBACK OnWindowEvent(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE || code == HCBT_CREATEWND) Skin(reinterpret_cast<HWND>(wparam));
  return CallNextHookEx(g_skin.hook, code, wparam, lparam);
}

BOOL CALLBACK SkinExisting(HWND hwnd, LPARAM) {
  Skin(hwnd);
  return TRUE;
}

}  // namespace

extern "C" __declspec(dllexport) int __stdcall SkinH_Attach_Ex(const char* skin_file, const char* password) {
  (void)password;  // our skins are not protected
  std::string bytes;
  Palette palette{};
  if (!ReadSkinFile(skin_file, bytes) || !PaletteOf(bytes, palette)) return 0;
  if (g_skin.window_brush != nullptr) DeleteObject(g_skin.window_brush);
  if (g_skin.entry_brush != nullptr) DeleteObject(g_skin.entry_brush);
  g_skin.colours = palette;
  g_skin.window_brush = CreateSolidBrush(palette.window_bg);
  g_skin.entry_brush = CreateSolidBrush(palette.entry_bg);
  if (g_skin.hook == nullptr) g_skin.hook = SetWindowsHookExA(WH_CBT, &OnWindowEvent, nullptr, GetCurrentThreadId());
  EnumThreadWindows(GetCurrentThreadId(), &SkinExisting, 0);
  return 1;
}
