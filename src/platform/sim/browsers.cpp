// Browser controls: navigation to scripted pages, with the delay a server
// takes, and the document each browser's document window hands out.

#include "platform/sim/sim_host.h"

#include "browser/access.h"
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
  Arrive(*c, address);
}

void SimHost::Arrive(SimControl& browser, const std::string& address) {
  browser.navigate_error = navigate_error_;
  // An HTTP status comes with the server's page; a network failure brings none.
  browser.document = page_server_ && navigate_error_ < 600 ? page_server_(address) : browser::DispatchRef();
}

platform::BrowserReport SimHost::DoReadBrowser(WindowHandle window, int index) {
  const SimControl* c = FindControl(window, index);
  if (c == nullptr || c->design->kind != ControlKind::Browser) return {};
  return {c->url, browser::GetTextProperty(c->document, "title"), c->load_due >= 0, c->navigate_error};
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
