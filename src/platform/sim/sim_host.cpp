#include "platform/sim/sim_host.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "browser/dispatch.h"
#include "platform/edit_rules.h"

namespace jlz::sim {
namespace fs = std::filesystem;
using platform::ControlKind;
using platform::WindowHandle;

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr char kDocumentClass[] = "Internet Explorer_Server";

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
    case ControlKind::Timer: return "";
  }
  return "";
}

std::string WithSeparator(const fs::path& path) {
  return path.string() + "/";
}

}  // namespace

// The document a browser's document window hands out. Like the document
// reference of the original platform, it follows the browser: every call
// goes to the page the browser shows at that moment, and fails softly once
// the browser is gone.
class BrowserDocument final : public browser::Dispatch {
 public:
  void AddRef() override { ++refs_; }
  void Release() override { --refs_; }
  void Detach() { browser_ = nullptr; }
  void Attach(SimControl* browser) { browser_ = browser; }

 private:
  browser::DispatchRef Current() const { return browser_ != nullptr ? browser_->document : browser::DispatchRef(); }
  std::optional<browser::Variant> DoGet(std::string_view member) override {
    const auto current = Current();
    return current ? current->Get(member) : std::nullopt;
  }
  bool DoPut(std::string_view member, const browser::Variant& value) override {
    const auto current = Current();
    return current && current->Put(member, value);
  }
  std::optional<browser::Variant> DoCall(std::string_view member, std::span<const browser::Variant> args) override {
    const auto current = Current();
    return current ? current->Call(member, args) : std::nullopt;
  }

  SimControl* browser_ = nullptr;
  int refs_ = 0;
};

int SimWindow::Index(const std::string& control_name) const {
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].design->name == control_name) return static_cast<int>(i);
  }
  return -1;
}

SimControl& SimWindow::operator[](const std::string& control_name) {
  const int index = Index(control_name);
  if (index < 0) throw std::out_of_range("no control " + control_name + " in " + design->name);
  return controls[index];
}

SimHost::SimHost() {
  std::string pattern = (fs::temp_directory_path() / "jlz-sim-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make the sim host's folder");
  root_ = pattern;
  for (const char* folder : {"program", "system", "temp", "elsewhere"}) fs::create_directories(root_ / folder);
  system_directory_ = WithSeparator(root_ / "system");
  temp_directory_ = WithSeparator(root_ / "temp");
  current_folder_ = WithSeparator(root_ / "elsewhere");
}

SimHost::~SimHost() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

// --- The scripted user ------------------------------------------------------

void SimHost::AdvanceBy(std::int64_t ms) {
  const std::int64_t until = now_ + ms;
  // A timer of period p fires at most ms / p times; the bound guards a fault.
  for (int fired = 0; fired < 1000000 && FireNextTimer(until); ++fired) {
  }
  // A handler may have moved the clock further (time passing while its
  // message box was up); time never runs backwards.
  now_ = std::max(now_, until);
}

namespace {

// When a control next acts on its own: a running timer's tick, or the
// arrival of a browser's page; -1 for never.
std::int64_t Due(const SimControl& c) {
  if (c.timer_period > 0) return c.timer_due;
  return c.load_due;
}

}  // namespace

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
    timer.document = page_server_ ? page_server_(timer.loading) : browser::DispatchRef();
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

std::vector<SimWindow*> SimHost::LiveWindows() {
  std::vector<SimWindow*> live;
  for (auto& window : windows_) live.push_back(window.get());
  return live;
}

SimWindow* SimHost::FindWindow(const std::string& design_name) {
  for (auto& window : windows_) {
    if (window->design->name == design_name) return window.get();
  }
  return nullptr;
}

WindowHandle SimHost::AddLooseWindow(WindowHandle parent, const std::string& class_name) {
  return NewTreeWindow(parent, class_name);
}

void SimHost::SetLooseDocument(WindowHandle window, browser::DispatchRef document) {
  tree_[window].loose_document = std::move(document);
}

void SimHost::ProvideLibrary(const std::string& name, std::map<std::string, void*> entry_points) {
  libraries_[name] = std::move(entry_points);
}

// --- Windows and controls -----------------------------------------------------

WindowHandle SimHost::NewTreeWindow(WindowHandle parent, const std::string& class_name) {
  const WindowHandle handle = next_handle_;
  next_handle_ += 2;
  tree_[handle] = TreeNode{parent, class_name, {}, {}};
  if (parent != 0) tree_[parent].children.push_back(handle);
  return handle;
}

void SimHost::RemoveTreeWindow(WindowHandle window) {
  const auto node = tree_.find(window);
  if (node == tree_.end()) return;
  for (WindowHandle child : std::vector<WindowHandle>(node->second.children)) RemoveTreeWindow(child);
  const WindowHandle parent = node->second.parent;
  tree_.erase(window);
  if (const auto up = tree_.find(parent); up != tree_.end()) std::erase(up->second.children, window);
}

WindowHandle SimHost::CreateNativeWindow(const platform::WindowDesign& design, platform::WindowEvents& events) {
  if (refuse_windows_) return 0;
  auto window = std::make_unique<SimWindow>();
  window->design = &design;
  window->events = &events;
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
      const auto parent = by_name.find(control_design.parent);
      control.handle =
          NewTreeWindow(parent != by_name.end() ? parent->second : window->handle, ClassOf(control_design.kind));
      by_name[control_design.name] = control.handle;
    }
    if (control_design.kind == ControlKind::Browser) {
      const WindowHandle view = NewTreeWindow(control.handle, "Shell DocObject View");
      control.document_window = NewTreeWindow(view, kDocumentClass);
      browser_documents_.push_back(std::make_unique<BrowserDocument>());
      control.live_document = browser_documents_.back().get();
    } else if (control_design.kind != ControlKind::Timer) {
      control.text = control_design.caption;
    }
    window->controls.push_back(std::move(control));
  }
  const WindowHandle handle = window->handle;
  windows_.push_back(std::move(window));
  for (SimControl& control : windows_.back()->controls) {
    if (control.live_document != nullptr) control.live_document->Attach(&control);
  }
  // A browser starts loading its initial address as soon as it exists.
  SimWindow& created = *windows_.back();
  for (size_t i = 0; i < created.controls.size(); ++i) {
    if (created.controls[i].design->kind == ControlKind::Browser && !created.controls[i].design->caption.empty()) {
      NavigateBrowser(handle, static_cast<int>(i), created.controls[i].design->caption);
    }
  }
  return handle;
}

void SimHost::DestroyNativeWindow(WindowHandle window) {
  std::erase_if(tray_, [window](const TrayIcon& icon) { return icon.window == window; });
  if (SimWindow* w = Find(window)) {
    for (SimControl& control : w->controls) {
      if (control.live_document != nullptr) control.live_document->Detach();
    }
  }
  RemoveTreeWindow(window);
  std::erase_if(windows_, [window](const auto& w) { return w->handle == window; });
}

SimWindow* SimHost::Find(WindowHandle window) {
  for (auto& w : windows_) {
    if (w->handle == window) return w.get();
  }
  return nullptr;
}

SimControl* SimHost::FindControl(WindowHandle window, int index) {
  SimWindow* w = Find(window);
  if (w == nullptr || index < 0 || static_cast<size_t>(index) >= w->controls.size()) return nullptr;
  return &w->controls[index];
}

void SimHost::ShowNativeWindow(WindowHandle window, platform::ShowCommand command) {
  SimWindow* w = Find(window);
  if (w == nullptr) return;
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

void SimHost::SetPanelPicture(WindowHandle window, int index, const platform::Bytes& picture) {
  if (SimControl* c = FindControl(window, index)) c->picture = picture;
}

void SimHost::StartTimer(WindowHandle window, int index, int period_ms) {
  SimControl* c = FindControl(window, index);
  if (c == nullptr || period_ms <= 0) return;
  c->timer_period = period_ms;
  c->timer_due = now_ + period_ms;
  c->timer_order = ++timer_sequence_;
}

void SimHost::StopTimer(WindowHandle window, int index) {
  if (SimControl* c = FindControl(window, index)) c->timer_period = 0;
}

namespace {

// An icon file starts with a reserved 0, type 1 and at least one image.
bool LooksLikeIcon(const platform::Bytes& ico) {
  return ico.size() >= 6 && ico[0] == 0 && ico[1] == 0 && ico[2] == 1 && ico[3] == 0 && (ico[4] | ico[5]) != 0;
}

}  // namespace

bool SimHost::AddTrayIcon(WindowHandle window, std::uint32_t id, std::uint32_t callback_message,
                          const platform::Bytes& ico, const std::string& tip) {
  if (!LooksLikeIcon(ico)) return false;
  for (const TrayIcon& icon : tray_) {
    if (icon.window == window && icon.id == id) return false;
  }
  tray_.push_back({window, id, callback_message, ico, platform::LimitToBytes(tip, 62)});
  return true;
}

bool SimHost::ModifyTrayIcon(WindowHandle window, std::uint32_t id, const platform::Bytes& ico,
                             const std::string& tip) {
  if (!LooksLikeIcon(ico)) return false;
  for (TrayIcon& icon : tray_) {
    if (icon.window == window && icon.id == id) {
      icon.ico = ico;
      icon.tip = platform::LimitToBytes(tip, 62);
      return true;
    }
  }
  return false;
}

bool SimHost::RemoveTrayIcon(WindowHandle window, std::uint32_t id) {
  return std::erase_if(tray_, [&](const TrayIcon& icon) { return icon.window == window && icon.id == id; }) > 0;
}

// --- Loops, boxes and the end ----------------------------------------------

int SimHost::RunMessageLoop() {
  while (!quit_posted_) RunUserAction("the message loop");
  return quit_code_;
}

void SimHost::RunNestedLoop(const std::function<bool()>& done) {
  while (!done() && !quit_posted_) RunUserAction("a modal window's loop");
}

void SimHost::ProcessPendingMessages() {
  ++processed_rounds_;
  for (int fired = 0; fired < 100000 && FireNextTimer(now_); ++fired) {
  }
}

void SimHost::PostQuit(int code) {
  quit_posted_ = true;
  quit_code_ = code;
}

void SimHost::Sleep(int ms) {
  now_ += ms;
}

void SimHost::ShowMessageBox(const std::string& text, const std::string& title, platform::MessageIcon icon) {
  boxes_.push_back({title, text, icon, now_});
  ++boxes_up_;
  if (!box_actions_.empty()) {
    auto action = std::move(box_actions_.front());
    box_actions_.pop_front();
    action();
  }
  --boxes_up_;
}

void SimHost::ExitProcess(int code) {
  throw ProcessExit{code};
}

// --- The window tree ------------------------------------------------------------

std::string SimHost::ReadClassName(WindowHandle window, int max_chars) {
  class_name_buffers_.push_back(max_chars);
  const auto node = tree_.find(window);
  if (node == tree_.end() || max_chars <= 0) return {};
  return node->second.class_name.substr(0, static_cast<size_t>(max_chars - 1));
}

WindowHandle SimHost::FindNextChild(WindowHandle parent, WindowHandle after) {
  const auto node = tree_.find(parent);
  if (node == tree_.end()) return 0;
  const auto& children = node->second.children;
  if (after == 0) return children.empty() ? 0 : children.front();
  const auto at = std::find(children.begin(), children.end(), after);
  if (at == children.end() || at + 1 == children.end()) return 0;
  return *(at + 1);
}

std::uint32_t SimHost::RegisterMessage(std::string_view name) {
  const auto [entry, added] = registered_messages_.try_emplace(
      std::string(name), 0xC000u + static_cast<std::uint32_t>(registered_messages_.size()));
  return entry->second;
}

SimControl* SimHost::BrowserOfDocumentWindow(WindowHandle window) {
  for (auto& w : windows_) {
    for (auto& c : w->controls) {
      if (c.document_window != 0 && c.document_window == window) return &c;
    }
  }
  return nullptr;
}

std::intptr_t SimHost::SendMessageWithTimeout(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                              std::intptr_t lparam, int timeout_ms) {
  sent_.push_back({window, message, timeout_ms, wparam, lparam});
  if (documents_mute_ || message != RegisterMessage("WM_HTML_GETOBJECT")) return 0;
  const auto node = tree_.find(window);
  if (node == tree_.end() || node->second.class_name != kDocumentClass) return 0;
  if (SimControl* browser = BrowserOfDocumentWindow(window)) return browser->document ? window : 0;
  return node->second.loose_document ? window : 0;
}

browser::DispatchRef SimHost::ObjectFromResult(std::intptr_t result) {
  // A result names the document window that answered; the object is its
  // current document, with a new reference.
  const auto window = static_cast<WindowHandle>(result);
  if (result == 0) return {};
  if (SimControl* browser = BrowserOfDocumentWindow(window)) {
    return browser->document ? browser::DispatchRef::Share(browser->live_document) : browser::DispatchRef();
  }
  const auto node = tree_.find(window);
  return node != tree_.end() ? node->second.loose_document : browser::DispatchRef();
}

// --- Files, libraries, the shell, HTTP -----------------------------------------

std::string SimHost::ProgramFolder() {
  return WithSeparator(root_ / "program");
}

bool SimHost::SetCurrentFolder(const std::string& path) {
  if (!fs::is_directory(path)) return false;
  current_folder_ = path;
  return true;
}

std::string SimHost::Resolve(const std::string& path) const {
  // A relative path is relative to the program's current folder, never to the test's.
  return path.empty() || path[0] == '/' ? path : current_folder_ + path;
}

bool SimHost::PathExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::exists(Resolve(path), error);
}

bool SimHost::WriteFile(const std::string& path, const platform::Bytes& bytes) {
  std::ofstream out(Resolve(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

platform::LibraryHandle SimHost::LoadLibraryByName(const std::string& name) {
  const auto library = libraries_.find(name);
  if (library == libraries_.end()) return nullptr;
  // The program's folder first, then the system directory, as a standard search would.
  const bool found = PathExists(ProgramFolder() + name) ||
                     (!SystemDirectory().empty() && PathExists((fs::path(SystemDirectory()) / name).string()));
  if (!found) return nullptr;
  library_handles_.push_back(std::make_unique<std::string>(name));
  return library_handles_.back().get();
}

void* SimHost::FindEntryPoint(platform::LibraryHandle library, const std::string& name) {
  if (library == nullptr) return nullptr;
  const auto& entries = libraries_[*static_cast<std::string*>(library)];
  const auto entry = entries.find(name);
  return entry != entries.end() ? entry->second : nullptr;
}

void SimHost::FreeLibrary(platform::LibraryHandle library) {
  if (library != nullptr) freed_.push_back(*static_cast<std::string*>(library));
}

void SimHost::ShellOpen(const std::string& verb, const std::string& address) {
  shell_opens_.emplace_back(verb, address);
}

platform::Bytes SimHost::HttpGet(const std::string& address) {
  http_requests_.push_back(address);
  return http_server_ ? http_server_(address) : platform::Bytes();
}

}  // namespace jlz::sim
