// Browser controls: navigation to scripted pages, with the delay a server
// takes, and the document each browser's document window hands out.

#include "platform/sim/sim_host.h"

#include "platform/sim/browser_document.h"

namespace jlz::sim {
using platform::ControlKind;
using platform::WindowHandle;

void SimHost::NavigateBrowser(WindowHandle window, int index, const std::string& address) {
  SimControl* c = FindControl(window, index);
  if (c == nullptr || c->design->kind != ControlKind::Browser) return;
  c->url = address;
  c->navigations.push_back(address);
  if (page_delay_ms_ > 0) {
    // The page shown stays until the server's answer arrives.
    c->loading = address;
    c->load_due = now_ + page_delay_ms_;
    c->timer_order = ++timer_sequence_;
    return;
  }
  c->document = page_server_ ? page_server_(address) : browser::DispatchRef();
}

bool SimHost::BrowserBusy(WindowHandle window, int index) {
  const SimControl* c = FindControl(window, index);
  return c != nullptr && c->load_due >= 0;
}

SimControl* SimHost::BrowserOfDocumentWindow(WindowHandle window) {
  for (auto& w : windows_) {
    for (auto& c : w->controls) {
      if (c.document_window != 0 && c.document_window == window) return &c;
    }
  }
  return nullptr;
}

}  // namespace jlz::sim
