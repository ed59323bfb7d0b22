#include "site_content/browsing.h"

#include <ctime>

#include "browser/access.h"
#include "site_content/content_lists.h"

namespace jlz::site_content {

namespace {

constexpr int kPollMs = 1;
// The mark goes into the document's title: a member every engine lets a
// program write, shown nowhere in a browser the user never sees, and
// replaced by the next page's own.
constexpr std::string_view kMarkMember = "title";
constexpr std::string_view kMarkPrefix = "jlz-content-mark-";

}  // namespace

Browsing::Browsing(platform::Host& host, BrowserControl browser, std::string base, int timeout_ms)
    : host_(host), browser_(browser), base_(std::move(base)), timeout_ms_(timeout_ms), page_(host, host) {}

std::string Browsing::Address(std::string_view target) const {
  if (target.starts_with("http://") || target.starts_with("https://")) return std::string(target);
  return base_ + std::string(target);
}

bool Browsing::MarkPage() {
  // The first time, the page object holds no document yet: the page the
  // browser shows now is the one to tell from the next.
  if (page_.Document().IsEmpty()) page_.AttachToWindow(host_.ControlHandle(browser_.window, browser_.index));
  ++marks_;
  const std::string mark = std::string(kMarkPrefix) + std::to_string(marks_);
  page_.SetDocumentMemberText(std::string(kMarkMember), mark);
  return page_.GetDocumentMemberText(std::string(kMarkMember)) == mark;
}

PageState Browsing::Open(std::string_view target) {
  const Leaving leaving{MarkPage(), page_.GetUrl(), Address(target)};
  host_.NavigateBrowser(browser_.window, browser_.index, leaving.expected);
  return Await(leaving);
}

PageState Browsing::Submit(int form) {
  const Leaving leaving{MarkPage(), page_.GetUrl(), {}};
  page_.SubmitForm(form);
  return Await(leaving);
}

// The page is the next one once the document no longer carries the mark,
// the browser has stopped loading and the document says it is complete. A
// page that took no mark (one still loading when the run began) is left
// once the browser has been seen loading, or shows the address asked for
// (another address, after a submit).
PageState Browsing::Await(const Leaving& leaving) {
  const platform::WindowHandle control = host_.ControlHandle(browser_.window, browser_.index);
  const std::string mark = std::string(kMarkPrefix) + std::to_string(marks_);
  bool left = leaving.marked;
  // The polls count the time-out, and the clock bounds it too: a sleep of
  // a millisecond may take a system tick of fifteen.
  const std::time_t deadline = std::time(nullptr) + timeout_ms_ / 1000 + 1;
  for (int waited = 0; waited < timeout_ms_ && std::time(nullptr) <= deadline; waited += kPollMs) {
    host_.Sleep(kPollMs);
    host_.ProcessPendingMessages();
    // The browser's own state first: asking the page costs a round trip to
    // an engine that is busy loading.
    if (host_.BrowserBusy(browser_.window, browser_.index)) {
      left = true;
      continue;
    }
    browser::DispatchRef document;
    if (!page_.GetDocumentFromWindow(page_.FindBrowserWindow(control), document)) continue;
    if (browser::GetTextProperty(document, kMarkMember) == mark) continue;
    if (!left) {
      const std::string shown = browser::GetTextProperty(document, "URL");
      if (leaving.expected.empty() ? shown == leaving.address : shown != leaving.expected) continue;
    }
    if (browser::GetTextProperty(document, "readyState") != "complete") continue;
    if (!page_.AttachToWindow(control)) continue;
    return Classify();
  }
  return PageState::TimedOut;
}

PageState Browsing::Classify() {
  const std::string title = page_.GetTitle();
  if (title == Words().login_title) return PageState::Lapsed;
  if (title == Words().unreachable_title) return PageState::Unreachable;
  // A browser nobody sees shows no page of ours for a failed load, but the
  // engine's own, which is no page of the server's.
  const std::string address = page_.GetUrl();
  if (!address.starts_with("http://") && !address.starts_with("https://")) return PageState::Unreachable;
  return PageState::Ready;
}

}  // namespace jlz::site_content
