// Drawing panels: an owner-drawn static control that shows its picture at
// its natural size from the top-left corner, tiled over the rest, or its
// text in the middle when it has no picture; a click notifies (SS_NOTIFY).

#include "platform/win32/picture.h"
#include "platform/win32/win32_host.h"

namespace jlz::win32 {

bool Win32Host::SetPanelPicture(platform::WindowHandle window, int index, const platform::Bytes& picture) {
  NativeControl* control = FindControl(window, index);
  if (control == nullptr || control->design->kind != platform::ControlKind::DrawPanel) return false;
  // The new picture replaces the old at once; one that cannot be shown leaves the panel empty.
  if (control->picture != nullptr) DeleteObject(control->picture);
  control->picture = MakeBitmap(picture, control->picture_size);
  if (control->hwnd != nullptr) InvalidateRect(control->hwnd, nullptr, TRUE);
  return control->picture != nullptr;
}

void DrawPanel(const NativeControl& control, const DRAWITEMSTRUCT& item) {
  const RECT& area = item.rcItem;
  FillRect(item.hDC, &area, GetSysColorBrush(COLOR_BTNFACE));
  if (control.picture == nullptr || control.picture_size.cx <= 0 || control.picture_size.cy <= 0) {
    // Without a picture, the panel's text in its middle.
    char text[64] = {};
    const int length = GetWindowTextA(item.hwndItem, text, sizeof text);
    if (length <= 0) return;
    RECT place = area;
    const int mode = SetBkMode(item.hDC, TRANSPARENT);
    HGDIOBJ font = SelectObject(item.hDC, GetStockObject(DEFAULT_GUI_FONT));
    DrawTextA(item.hDC, text, length, &place, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(item.hDC, font);
    SetBkMode(item.hDC, mode);
    return;
  }
  HDC source = CreateCompatibleDC(item.hDC);
  HGDIOBJ old = SelectObject(source, control.picture);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (LONG y = area.top; y < area.bottom; y += control.picture_size.cy) {
    for (LONG x = area.left; x < area.right; x += control.picture_size.cx) {
      AlphaBlend(item.hDC, x, y, control.picture_size.cx, control.picture_size.cy, source, 0, 0,
                 control.picture_size.cx, control.picture_size.cy, blend);
    }
  }
  SelectObject(source, old);
  DeleteDC(source);
}

}  // namespace jlz::win32
