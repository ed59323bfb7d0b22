#pragma once
// A program window's design opened on its own in a test.

#include "platform/design.h"

namespace jlz::testing {

// The design as it is, without the handlers that would need the rest of the
// program (the skin step, the page object, the tray icon, a control's
// reaction) and with its timers stopped, so that the window only shows and
// reports what happens to it.
inline platform::WindowDesign WithoutHandlers(const platform::WindowDesign& design) {
  platform::WindowDesign copy = design;
  copy.on_create = nullptr;
  copy.on_destroy = nullptr;
  copy.on_tray = nullptr;
  for (auto& control : copy.controls) {
    control.on_event = nullptr;
    if (control.kind == platform::ControlKind::Timer) control.period = 0;
  }
  return copy;
}

}  // namespace jlz::testing
