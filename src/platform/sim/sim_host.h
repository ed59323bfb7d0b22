#pragma once
// The in-memory host: a real host of the platform seam that keeps windows
// and controls as plain objects, runs on a virtual clock that moves only
// when a test says so, answers message boxes through a scripted user, keeps
// files in a temporary folder, and serves scripted HTTP answers and
// scripted browser pages.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/common/seam_rules.h"
#include "platform/host.h"

namespace jlz::sim {

// Thrown by ExitProcess: the process ends here with `code`.
struct ProcessExit {
  int code;
};

// Thrown when a loop waits for the user but the test scripted nothing more.
struct ScriptExhausted : std::logic_error {
  explicit ScriptExhausted(const std::string& where)
      : std::logic_error(where + " waits for the user, but the test scripted nothing more") {}
};

struct MessageBoxRecord {
  std::string title;
  std::string text;
  platform::MessageIcon icon;
  std::int64_t at_ms;  // virtual time when it came up
};

struct SimControl {
  const platform::ControlDesign* design;
  platform::WindowHandle handle = 0;  // 0 for a timer
  bool visible = true;
  bool enabled = true;
  std::string text;
  std::string url;                       // browsers: the last address navigated to
  std::vector<std::string> navigations;  // browsers: every address navigated to, in order
  platform::Bytes picture;               // panels
  int selected_page = 0;                 // page controls: the page shown, from 0
  int timer_period = 0;                  // timers: 0 when stopped
  std::int64_t timer_due = 0;
  std::int64_t timer_order = 0;                    // ties between timers due at once go by start order
  std::string loading;                             // browsers: the address still loading, while `load_due` is ahead
  std::int64_t load_due = -1;                      // browsers: when it arrives; -1 when nothing is loading
  std::uint32_t navigate_error = 0;                // browsers: NavigateError's status for the page shown
  platform::WindowHandle document_window = 0;      // browsers: the "Internet Explorer_Server" window
  browser::DispatchRef document;                   // browsers: the page shown
  class BrowserDocument* live_document = nullptr;  // browsers: what the document message hands out
};

struct SimWindow {
  const platform::WindowDesign* design;
  platform::WindowEvents* events;
  platform::WindowHandle handle;
  platform::Rect place;
  bool visible = false;
  bool minimised = false;
  bool enabled = true;
  platform::Bytes icon;
  std::vector<SimControl> controls;
  int Index(const std::string& control_name) const;
  SimControl& operator[](const std::string& control_name);
};

struct TrayIcon {
  platform::WindowHandle window;
  std::uint32_t id;
  std::uint32_t callback_message;
  platform::Bytes ico;
  std::string tip;
};

class SimHost final : public platform::Host {
 public:
  SimHost();
  ~SimHost() override;

  // --- What a test drives -------------------------------------------------
  std::int64_t Now() const { return now_; }
  // Moves the virtual clock on; every timer due on the way fires in order.
  void AdvanceBy(std::int64_t ms);

  // The scripted user: actions run one by one whenever a loop waits for
  // input (the main loop, a modal window's loop).
  void Then(std::function<void()> action) { user_actions_.push_back(std::move(action)); }
  // An action that runs while the next message box is up, before it is dismissed.
  void DuringNextMessageBox(std::function<void()> action) { box_actions_.push_back(std::move(action)); }
  const std::vector<MessageBoxRecord>& MessageBoxes() const { return boxes_; }

  // Input as a user gives it; refused (false) when the window or the control
  // is disabled or a message box is up. Typing follows the box's rules.
  bool Type(SimWindow& window, const std::string& control, const std::string& text);
  bool LeaveFocus(SimWindow& window, const std::string& control);
  bool Click(SimWindow& window, const std::string& control);
  bool PressEscape(SimWindow& window);
  bool PressEnter(SimWindow& window);
  bool CloseBox(SimWindow& window);
  bool ChooseMenu(SimWindow& window, const std::vector<int>& path);
  // Chooses the tab `page` (from 0) of a page control.
  bool SelectPage(SimWindow& window, const std::string& page_control, int page);
  // Whether the user sees a control: it and every parent are visible, and
  // a control on a tab page shows only while its page is selected.
  bool IsShown(SimWindow& window, const std::string& control);
  void TrayMessage(std::uint32_t id, int code);
  // The window whose tray menu is up, 0 when none; the user picks item
  // `index` of it (false when no menu is up), or dismisses it.
  platform::WindowHandle TrayMenuWindow() const { return tray_menu_window_; }
  bool ChooseTrayMenuItem(int index);
  void DismissTrayMenu() { tray_menu_window_ = 0; }
  // Makes the next window creations fail, as a system out of resources would.
  void RefuseWindowCreation(bool refuse) { refuse_windows_ = refuse; }
  // Minimise as the user would, with the window's minimise box.
  void Minimise(SimWindow& window);

  // Live windows, in creation order; by design name.
  std::vector<SimWindow*> LiveWindows();
  SimWindow* FindWindow(const std::string& design_name);
  const std::vector<TrayIcon>& TrayIcons() const { return tray_; }

  // Scripted pages: what a browser shows for an address. A browser whose
  // document window should not answer the document message can be set mute.
  using PageServer = std::function<browser::DispatchRef(const std::string& address)>;
  void ServePages(PageServer server) { page_server_ = std::move(server); }
  // How long a server takes to answer a navigation, in virtual time: the
  // browser is busy and keeps its page until then. 0 (the default): at once.
  void SetPageDelay(int ms) { page_delay_ms_ = ms; }
  void SetDocumentWindowsMute(bool mute) { documents_mute_ = mute; }
  // Makes every page that arrives from now on fail with NavigateError's
  // `status` (kNavigate..., or an HTTP status), leaving no document; 0 for none.
  void FailNavigations(std::uint32_t status) { navigate_error_ = status; }
  // Windows outside any design, for the tests of the window-tree searches.
  platform::WindowHandle AddLooseWindow(platform::WindowHandle parent, const std::string& class_name);
  // Lets a loose window of class "Internet Explorer_Server" answer with a document.
  void SetLooseDocument(platform::WindowHandle window, browser::DispatchRef document);

  // Scripted HTTP answers, and the addresses asked for: the requests as the
  // seam's entry point hands them on, its rules applied.
  using HttpServer = std::function<platform::Bytes(const platform::HttpRequest& request)>;
  void ServeHttp(HttpServer server) { http_server_ = std::move(server); }
  const std::vector<std::string>& HttpRequests() const { return http_requests_; }

  // Files: a temporary folder holds the program's, the system and the temporary folders.
  const std::filesystem::path& Root() const { return root_; }
  void SetSystemDirectoryText(std::string text) { system_directory_ = std::move(text); }
  void SetTempDirectoryText(std::string text) { temp_directory_ = std::move(text); }
  // A library that LoadLibraryByName finds when a file of that name lies in
  // the program's folder or the system directory.
  void ProvideLibrary(const std::string& name, std::map<std::string, void*> entry_points);
  const std::vector<std::string>& FreedLibraries() const { return freed_; }
  const std::vector<std::pair<std::string, std::string>>& ShellOpens() const { return shell_opens_; }
  // The failures logged, as "kind: message".
  const std::vector<std::string>& Logged() const { return logged_; }

  // Messages sent through SendMessageWithTimeout: window, message, parameters, time-out.
  struct SentMessage {
    platform::WindowHandle window;
    std::uint32_t message;
    int timeout_ms;
    std::uintptr_t wparam = 0;
    std::intptr_t lparam = 0;
  };
  const std::vector<SentMessage>& SentMessages() const { return sent_; }
  int ProcessedMessageRounds() const { return processed_rounds_; }
  // The buffer sizes ReadClassName was given, one per call.
  const std::vector<int>& ClassNameBuffers() const { return class_name_buffers_; }
  bool QuitPosted() const { return quit_posted_; }

  // --- The platform seam --------------------------------------------------
  platform::WindowHandle CreateNativeWindow(const platform::WindowDesign& design,
                                            platform::WindowEvents& events) override;
  void DestroyNativeWindow(platform::WindowHandle window) override;
  void ShowNativeWindow(platform::WindowHandle window, platform::ShowCommand command) override;
  bool IsWindowVisible(platform::WindowHandle window) override;
  bool IsWindowMinimised(platform::WindowHandle window) override;
  void EnableNativeWindow(platform::WindowHandle window, bool enabled) override;
  bool IsWindowEnabled(platform::WindowHandle window) override;
  void SetWindowIcon(platform::WindowHandle window, const platform::Bytes& ico) override;
  platform::WindowHandle ControlHandle(platform::WindowHandle window, int index) override;
  void SetControlVisible(platform::WindowHandle window, int index, bool visible) override;
  void SetControlEnabled(platform::WindowHandle window, int index, bool enabled) override;
  void SetControlText(platform::WindowHandle window, int index, const std::string& text) override;
  std::string ControlText(platform::WindowHandle window, int index) override;
  void NavigateBrowser(platform::WindowHandle window, int index, const std::string& address) override;
  bool BrowserBusy(platform::WindowHandle window, int index) override;
  bool SetPanelPicture(platform::WindowHandle window, int index, const platform::Bytes& picture) override;
  void StartTimer(platform::WindowHandle window, int index, int period_ms) override;
  void StopTimer(platform::WindowHandle window, int index) override;
  bool RemoveTrayIcon(platform::WindowHandle window, std::uint32_t id) override;
  void PopupTrayMenu(platform::WindowHandle window) override;

  int RunMessageLoop() override;
  void RunNestedLoop(const std::function<bool()>& done) override;
  void ProcessPendingMessages() override;
  void PostQuit(int code) override;
  void Sleep(int ms) override;
  void ShowMessageBox(const std::string& text, const std::string& title, platform::MessageIcon icon) override;
  [[noreturn]] void ExitProcess(int code) override;

  std::string ReadClassName(platform::WindowHandle window, int max_chars) override;
  platform::WindowHandle FindNextChild(platform::WindowHandle parent, platform::WindowHandle after) override;
  std::uint32_t RegisterMessage(std::string_view name) override;
  std::intptr_t SendMessageWithTimeout(platform::WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                       std::intptr_t lparam, int timeout_ms) override;
  browser::DispatchRef ObjectFromResult(std::intptr_t result) override;

  std::string ProgramFolder() override;
  bool SetCurrentFolder(const std::string& path) override;
  std::string CurrentFolder() override { return current_folder_; }
  std::string SystemDirectory() override { return system_directory_; }
  std::string TempDirectory() override { return temp_directory_; }
  char PathSeparator() override { return '/'; }
  bool PathExists(const std::string& path) override;
  bool WriteFile(const std::string& path, const platform::Bytes& bytes) override;
  std::optional<platform::Bytes> ReadFile(const std::string& path, std::size_t max_bytes) override;
  std::optional<std::string> GbkToUtf8(std::string_view gbk) override;
  std::optional<std::string> Utf8ToGbk(std::string_view utf8) override;
  platform::LibraryHandle LoadLibraryByName(const std::string& name) override;
  void* FindEntryPoint(platform::LibraryHandle library, const std::string& name) override;
  void FreeLibrary(platform::LibraryHandle library) override;
  void ShellOpen(const std::string& verb, const std::string& address) override;
  void LogFailure(std::string_view kind, const std::string& message) override;

 private:
  bool DoAddTrayIcon(platform::WindowHandle window, std::uint32_t id, std::uint32_t callback_message,
                     const platform::Bytes& ico, const std::string& tip) override;
  bool DoModifyTrayIcon(platform::WindowHandle window, std::uint32_t id, const platform::Bytes& ico,
                        const std::string& tip) override;
  platform::Bytes DoHttpGet(const platform::HttpRequest& request) override;
  platform::BrowserReport DoReadBrowser(platform::WindowHandle window, int index) override;
  // A browser's page for `address` has arrived from the scripted server.
  void Arrive(SimControl& browser, const std::string& address);

  struct TreeNode {
    platform::WindowHandle parent = 0;
    std::string class_name;
    std::vector<platform::WindowHandle> children;
    browser::DispatchRef loose_document;
  };
  platform::WindowHandle NewTreeWindow(platform::WindowHandle parent, const std::string& class_name);
  void RemoveTreeWindow(platform::WindowHandle window);
  SimWindow* Find(platform::WindowHandle window);
  SimControl* FindControl(platform::WindowHandle window, int index);
  SimControl* BrowserOfDocumentWindow(platform::WindowHandle window);
  bool AcceptsInput(SimWindow& window, SimControl* control) const;
  std::string Resolve(const std::string& path) const;
  // Fires the earliest timer due at or before `until`; false when none is.
  bool FireNextTimer(std::int64_t until);
  void RunUserAction(const char* where);

  std::int64_t now_ = 0;
  std::int64_t timer_sequence_ = 0;
  std::uint32_t next_handle_ = 0x00010010;
  std::map<platform::WindowHandle, TreeNode> tree_;
  std::vector<std::unique_ptr<SimWindow>> windows_;
  // Kept for the whole run: a page object may hold one after its browser is gone.
  std::deque<std::unique_ptr<class BrowserDocument>> browser_documents_;
  std::deque<std::function<void()>> user_actions_;
  std::deque<std::function<void()>> box_actions_;
  std::vector<MessageBoxRecord> boxes_;
  int boxes_up_ = 0;
  bool quit_posted_ = false;
  int quit_code_ = 0;
  int processed_rounds_ = 0;
  std::vector<std::string> logged_;
  std::vector<TrayIcon> tray_;
  platform::WindowHandle tray_menu_window_ = 0;
  PageServer page_server_;
  int page_delay_ms_ = 0;
  bool documents_mute_ = false;
  std::uint32_t navigate_error_ = 0;
  bool refuse_windows_ = false;
  HttpServer http_server_;
  std::vector<std::string> http_requests_;
  common::RegisteredMessages registered_messages_;
  std::vector<SentMessage> sent_;
  std::vector<int> class_name_buffers_;
  std::filesystem::path root_;
  std::string current_folder_;
  std::string system_directory_;
  std::string temp_directory_;
  std::map<std::string, std::map<std::string, void*>> libraries_;
  std::vector<std::unique_ptr<std::string>> library_handles_;
  std::vector<std::string> freed_;
  std::vector<std::pair<std::string, std::string>> shell_opens_;
};

}  // namespace jlz::sim
