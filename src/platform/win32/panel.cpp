// Drawing panels: an owner-drawn static control that shows its picture at
// its natural size from the top-left corner, tiled over the rest.

#include "platform/win32/picture.h"
#include "platform/win32/win32_host.h"

namespace jlz::win32 {

void Win32Host::SetPanelPicture(platform::WindowHandle window, int index, const platform::Bytes& picture) {
  NativeControl* control = FindControl(window, index);
  if (control == nullptr || control->design->kind != platform::ControlKind::DrawPanel) return;
  // The new picture replaces the old at once; one that cannot be shown leaves the panel empty.
  if (control->picture != nullptr) DeleteObject(control->picture);
  control->picture = MakeBitmap(picture, control->picture_size);
  if (control->hwnd != nullptr) InvalidateRect(control->hwnd, nullptr, TRUE);
}

void DrawPanel(const NativeControl& control, const DRAWITEMSTRUCT& item) {
  const RECT& area = item.rcItem;
  FillRect(item.hDC, &area, GetSysColorBrush(COLOR_BTNFACE));
  if (control.picture == nullptr || control.picture_size.cx <= 0 || control.picture_size.cy <= 0) return;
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
