// Controls: handles, visibility, enabling, texts, the drawing panel, timers.

#include "platform/common/picture.h"
#include "platform/sim/sim_host.h"

namespace jlz::sim {
using platform::ControlKind;
using platform::WindowHandle;

// An unknown window or an index outside its controls gives 0, the same value a timer's own handle
// holds.
WindowHandle SimHost::ControlHandle(WindowHandle window, int index) {
  SimControl* c = FindControl(window, index);
  return c != nullptr ? c->handle : 0;
}

void SimHost::SetControlVisible(WindowHandle window, int index, bool visible) {
  if (SimControl* c = FindControl(window, index)) c->visible = visible;
}

void SimHost::SetControlEnabled(WindowHandle window, int index, bool enabled) {
  if (SimControl* c = FindControl(window, index)) c->enabled = enabled;
}

void SimHost::SetControlText(WindowHandle window, int index, const std::string& text) {
  if (SimControl* c = FindControl(window, index)) c->text = text;
}

std::string SimHost::ControlText(WindowHandle window, int index) {
  SimControl* c = FindControl(window, index);
  return c != nullptr ? c->text : std::string();
}

// The bytes are kept as given; a picture is "shown" when its first bytes name a format.
bool SimHost::SetPanelPicture(WindowHandle window, int index, const platform::Bytes& picture) {
  SimControl* c = FindControl(window, index);
  if (c == nullptr) return false;
  // The bytes replace the old picture before sniffing, so unrecognised bytes are kept too and the
  // call still reports false.
  c->picture = picture;
  return common::SniffPicture(picture) != common::PictureFormat::None;
}

void SimHost::StartTimer(WindowHandle window, int index, int period_ms) {
  SimControl* c = FindControl(window, index);
  // A period of zero or less is ignored, leaving a running timer as it was.
  if (c == nullptr || period_ms <= 0) return;
  c->timer_period = period_ms;
  c->timer_due = now_ + period_ms;
  // The sequence, shared with browser loads, breaks ties between timers due at once by start
  // order.
  c->timer_order = ++timer_sequence_;
}

void SimHost::StopTimer(WindowHandle window, int index) {
  // Clears only the period, which marks the timer stopped; the old due time stays.
  if (SimControl* c = FindControl(window, index)) c->timer_period = 0;
}

}  // namespace jlz::sim
