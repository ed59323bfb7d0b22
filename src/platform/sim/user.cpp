// The scripted user and the virtual clock: input as a user gives it, and time
// that moves only when a test says so, firing the timers due on the way.

#include "platform/sim/sim_host.h"

#include <algorithm>

#include "platform/edit_rules.h"

namespace jlz::sim {
using platform::ControlKind;
using platform::WindowHandle;

namespace {

// When a control next acts on its own: a running timer's tick, or the
// arrival of a browser's page; -1 for never.
std::int64_t Due(const SimControl& c) {
  if (c.timer_period > 0) return c.timer_due;
  return c.load_due;
}

}  // namespace

void SimHost::AdvanceBy(std::int64_t ms) {
  const std::int64_t until = now_ + ms;
  // A timer of period p fires at most ms / p times; the bound guards a fault.
  for (int fired = 0; fired < 1000000 && FireNextTimer(until); ++fired) {
  }
  // A handler may have moved the clock further (time passing while its
  // message box was up); time never runs backwards.
  now_ = std::max(now_, until);
}

bool SimHost::FireNextTimer(std::int64_t until) {
  SimWindow* due_window = nullptr;
  int due_index = -1;
  for (auto& window : windows_) {
    for (size_t i = 0; i < window->controls.size(); ++i) {
      const SimControl& c = window->controls[i];
      if (Due(c) < 0 || Due(c) > until) continue;
      if (due_window == nullptr) {
        due_window = window.get();
        due_index = static_cast<int>(i);
        continue;
      }
      const SimControl& best = due_window->controls[due_index];
      if (Due(c) < Due(best) || (Due(c) == Due(best) && c.timer_order < best.timer_order)) {
        due_window = window.get();
        due_index = static_cast<int>(i);
      }
    }
  }
  if (due_window == nullptr) return false;
  SimControl& timer = due_window->controls[due_index];
  now_ = std::max(now_, Due(timer));
  if (timer.load_due >= 0) {
    // A browser's page has arrived.
    timer.load_due = -1;
    Arrive(timer, timer.loading);
    return true;
  }
  timer.timer_due += timer.timer_period;
  due_window->events->OnTimer(due_index);
  return true;
}

void SimHost::RunUserAction(const char* where) {
  if (user_actions_.empty()) throw ScriptExhausted(where);
  auto action = std::move(user_actions_.front());
  user_actions_.pop_front();
  action();
}

bool SimHost::AcceptsInput(SimWindow& window, SimControl* control) const {
  if (boxes_up_ > 0 || !window.enabled || !window.visible) return false;
  return control == nullptr || (control->enabled && control->visible);
}

bool SimHost::Type(SimWindow& window, const std::string& control, const std::string& text) {
  SimControl& box = window[control];
  if (!AcceptsInput(window, &box) || box.design->kind != ControlKind::Edit || box.design->edit.read_only) return false;
  box.text = platform::ApplyEditRules(box.design->edit, box.text + text);
  window.events->OnControlEvent(window.Index(control));
  return true;
}

bool SimHost::LeaveFocus(SimWindow& window, const std::string& control) {
  SimControl& box = window[control];
  if (box.design->edit.whole_number) box.text = platform::WholeNumberText(box.text);
  return true;
}

bool SimHost::Click(SimWindow& window, const std::string& control) {
  SimControl& target = window[control];
  if (!AcceptsInput(window, &target)) return false;
  // A hyperlink label opens its address itself, then reports the click.
  if (target.design->kind == ControlKind::HyperLink && !target.design->address.empty()) {
    ShellOpen("open", target.design->address);
  }
  window.events->OnControlEvent(window.Index(control));
  return true;
}

bool SimHost::PressEscape(SimWindow& window) {
  if (!AcceptsInput(window, nullptr)) return false;
  if (window.design->escape_closes) window.events->OnCloseRequest();
  return true;
}

bool SimHost::PressEnter(SimWindow& window) {
  if (!AcceptsInput(window, nullptr)) return false;
  for (size_t i = 0; i < window.controls.size(); ++i) {
    if (window.controls[i].design->default_button) return Click(window, window.controls[i].design->name);
  }
  return false;
}

bool SimHost::CloseBox(SimWindow& window) {
  if (!AcceptsInput(window, nullptr)) return false;
  window.events->OnCloseRequest();
  return true;
}

bool SimHost::ChooseMenu(SimWindow& window, const std::vector<int>& path) {
  if (!AcceptsInput(window, nullptr)) return false;
  window.events->OnMenu(path);
  return true;
}

bool SimHost::SelectPage(SimWindow& window, const std::string& page_control, int page) {
  SimControl& control = window[page_control];
  if (!AcceptsInput(window, &control) || control.design->kind != ControlKind::PageControl) return false;
  control.selected_page = page;
  return true;
}

bool SimHost::IsShown(SimWindow& window, const std::string& control) {
  const SimControl* c = &window[control];
  if (!window.visible) return false;
  // Bounded by the depth of the design: each step goes one parent up.
  for (size_t depth = 0; depth <= window.controls.size(); ++depth) {
    if (!c->visible) return false;
    if (c->design->parent.empty()) return true;
    const SimControl& parent = window[c->design->parent];
    if (c->design->kind == ControlKind::TabPage) {
      int index = 0;
      for (const SimControl& sibling : window.controls) {
        if (&sibling == c) break;
        if (sibling.design->kind == ControlKind::TabPage && sibling.design->parent == c->design->parent) ++index;
      }
      if (parent.selected_page != index) return false;
    }
    c = &parent;
  }
  return false;
}

void SimHost::TrayMessage(std::uint32_t id, int code) {
  for (const TrayIcon& icon : tray_) {
    if (icon.id != id) continue;
    if (SimWindow* window = Find(icon.window)) window->events->OnTray(code);
    return;
  }
}

void SimHost::Minimise(SimWindow& window) {
  window.minimised = true;
}

}  // namespace jlz::sim
