// Windows from designs: creation with every control, showing, enabling, the icon.

#include "platform/sim/sim_host.h"

#include <map>
#include <memory>

#include "platform/placement.h"
#include "platform/sim/browser_document.h"
#include "platform/vocabulary.h"

namespace jlz::sim {
using platform::ControlKind;
using platform::WindowHandle;

namespace {

// The screen the in-memory host places windows on.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

const char* ClassOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Label:
    case ControlKind::TransLabel:
    case ControlKind::HyperLink: return "Static";
    case ControlKind::Edit: return "Edit";
    case ControlKind::Button:
    case ControlKind::GroupBox: return "Button";
    case ControlKind::PageControl: return "SysTabControl32";
    case ControlKind::TabPage: return "JlzTabPage";
    case ControlKind::DrawPanel: return "JlzDrawPanel";
    case ControlKind::Browser: return "JlzHtmlViewer";
    // Timers get no tree window, so this empty name is never used for one.
    case ControlKind::Timer: return "";
  }
  return "";
}

}  // namespace

WindowHandle SimHost::CreateNativeWindow(const platform::WindowDesign& design, platform::WindowEvents& events) {
  // While windows are refused, creation returns 0 and adds nothing anywhere.
  if (refuse_windows_) return 0;
  auto window = std::make_unique<SimWindow>();
  window->design = &design;
  window->events = &events;
  // The top-level window is a root of the tree, since its parent is 0.
  window->handle = NewTreeWindow(0, "JlzWindow");
  window->place = platform::PlaceOnScreen(design, kScreenWidth, kScreenHeight);
  window->icon = design.icon;
  // Controls are children of their group box or page, in design order.
  std::map<std::string, WindowHandle> by_name;
  for (const auto& control_design : design.controls) {
    SimControl control;
    control.design = &control_design;
    control.visible = control_design.visible;
    control.enabled = control_design.enabled;
    if (control_design.kind != ControlKind::Timer) {
      // The parent is looked up only among controls placed earlier. An empty parent name, or a
      // parent that comes later in the design, falls back to the window itself.
      const auto parent = by_name.find(control_design.parent);
      control.handle =
          NewTreeWindow(parent != by_name.end() ? parent->second : window->handle, ClassOf(control_design.kind));
      // If a later control reuses a name, it replaces the earlier one as the parent that following
      // controls find.
      by_name[control_design.name] = control.handle;
    }
    if (control_design.kind == ControlKind::Browser) {
      // A browser's document window sits two levels down, beneath a view window.
      // SendMessageWithTimeout answers the document message only from windows of this class.
      const WindowHandle view = NewTreeWindow(control.handle, "Shell DocObject View");
      control.document_window = NewTreeWindow(view, platform::kDocumentWindowClass);
      browser_documents_.push_back(std::make_unique<BrowserDocument>());
      // browser_documents_ owns the document, and the control keeps only a raw pointer to it.
      control.live_document = browser_documents_.back().get();
    } else if (control_design.kind != ControlKind::Timer) {
      // A browser's caption is its starting address, not its text; a timer has neither.
      control.text = control_design.caption;
    }
    window->controls.push_back(std::move(control));
  }
  const WindowHandle handle = window->handle;
  windows_.push_back(std::move(window));
  for (SimControl& control : windows_.back()->controls) {
    // Documents are attached only after the window is stored in windows_. Until then each control
    // is still being moved, so an earlier pointer would not stay valid.
    if (control.live_document != nullptr) control.live_document->Attach(&control);
  }
  // A browser starts loading its initial address as soon as it exists.
  SimWindow& created = *windows_.back();
  for (size_t i = 0; i < created.controls.size(); ++i) {
    if (created.controls[i].design->kind == ControlKind::Browser && !created.controls[i].design->caption.empty()) {
      // Navigation starts once the window can be found by its handle, because NavigateBrowser
      // takes the handle and a control index.
      NavigateBrowser(handle, static_cast<int>(i), created.controls[i].design->caption);
    }
  }
  return handle;
}

void SimHost::DestroyNativeWindow(WindowHandle window) {
  // The window's tray icons are removed first.
  std::erase_if(tray_, [window](const TrayIcon& icon) { return icon.window == window; });
  if (SimWindow* w = Find(window)) {
    for (SimControl& control : w->controls) {
      // Documents are detached before the controls they point at are freed below.
      if (control.live_document != nullptr) control.live_document->Detach();
    }
  }
  // This also removes every control's tree node, including a browser's view and document windows.
  RemoveTreeWindow(window);
  std::erase_if(windows_, [window](const auto& w) { return w->handle == window; });
}

void SimHost::ShowNativeWindow(WindowHandle window, platform::ShowCommand command) {
  SimWindow* w = Find(window);
  if (w == nullptr) return;
  // Show does not clear the minimised state; only Restore does. Activate changes nothing here.
  switch (command) {
    case platform::ShowCommand::Show: w->visible = true; break;
    case platform::ShowCommand::Hide: w->visible = false; break;
    case platform::ShowCommand::Restore:
      w->visible = true;
      w->minimised = false;
      break;
    case platform::ShowCommand::Activate: break;
    case platform::ShowCommand::Minimise: w->minimised = true; break;
  }
}

bool SimHost::IsWindowVisible(WindowHandle window) {
  SimWindow* w = Find(window);
  // An unknown handle reads as not visible, and the same holds for the minimised and enabled
  // queries below.
  return w != nullptr && w->visible;
}

bool SimHost::IsWindowMinimised(WindowHandle window) {
  SimWindow* w = Find(window);
  return w != nullptr && w->minimised;
}

void SimHost::EnableNativeWindow(WindowHandle window, bool enabled) {
  if (SimWindow* w = Find(window)) w->enabled = enabled;
}

bool SimHost::IsWindowEnabled(WindowHandle window) {
  SimWindow* w = Find(window);
  return w != nullptr && w->enabled;
}

void SimHost::SetWindowIcon(WindowHandle window, const platform::Bytes& ico) {
  if (SimWindow* w = Find(window)) w->icon = ico;
}

}  // namespace jlz::sim
