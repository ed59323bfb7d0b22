#include "console/session.h"

#include <utility>

#include "app/application.h"
#include "app/config.h"
#include "browser/text_rules.h"
#include "console/console_window.h"
#include "console/navigation.h"

namespace jlz::console {
namespace {

// What the console last saw in its browser, and where it comes back to.
struct SessionWatch {
  std::function<void()> log_in_again;
  std::string seen_address;
  std::string seen_title;
  std::string resume_address;
};

SessionWatch& Watch() {
  static SessionWatch watch;
  return watch;
}

// The page's text through the page object, read only when the page changed.
// The login flow leaves the page object detached, and so does this.
std::string PageText(platform::Window& console) {
  page::WebPage& page = app::Shell().Page();
  if (!page.AttachToWindow(console["browser"].Handle())) return {};
  std::string text = page.GetBodyOuterText();
  page.Clear();
  return text;
}

}  // namespace

void SetLogInAgain(std::function<void()> log_in_again) {
  Watch().log_in_again = std::move(log_in_again);
}

bool IsLoginAddress(std::string_view address) {
  const std::string_view path = address.substr(0, address.find_first_of("?#"));
  const std::string_view login = kLoginPagePath;
  return path.size() >= login.size() && text::EqualsIgnoreCase(path.substr(path.size() - login.size()), login);
}

bool IsLoginPage(std::string_view address, std::string_view page_text) {
  return IsLoginAddress(address) || page_text.find(kLapsedNotice) != std::string_view::npos;
}

void WatchSession(platform::Window& console) {
  SessionWatch& watch = Watch();
  watch.seen_address.clear();
  watch.seen_title.clear();
  console["sessionTimer"].SetPeriod(kSessionCheckMs);
}

void CheckSession(platform::Window& console) {
  // While a modal window or a message box is up, the page object may be someone else's.
  if (!console.IsEnabled()) return;
  const platform::BrowserLocation shown = console["browser"].Location();
  SessionWatch& watch = Watch();
  // A page still loading, or one that could not be loaded, says nothing of the session.
  if (shown.outcome != platform::LoadOutcome::Shown) return;
  if (shown.address == watch.seen_address && shown.title == watch.seen_title) return;
  watch.seen_address = shown.address;
  watch.seen_title = shown.title;
  const bool login_address = IsLoginAddress(shown.address);
  if (!login_address && !IsLoginPage(shown.address, PageText(console))) {
    watch.resume_address = shown.address;
    return;
  }
  // The page asked for when the server answered with its login page is where the user comes back to.
  if (!login_address) watch.resume_address = shown.address;
  console["sessionTimer"].SetPeriod(0);
  console.Hide();
  app::Shell().ShowMessage(kSessionLapsedText);
  if (watch.log_in_again) watch.log_in_again();
}

void ResumeAfterLogin(platform::Window& console) {
  SessionWatch& watch = Watch();
  const std::string address =
      watch.resume_address.empty() ? app::BackOfficeBaseAddress() + std::string(kFirstPagePath) : watch.resume_address;
  console["browser"].SetUrl(address);
  ShowMainWindow(console);
  WatchSession(console);
}

}  // namespace jlz::console
