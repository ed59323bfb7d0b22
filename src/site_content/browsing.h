#pragma once
// The hidden browser a run reads and writes the back office through, in the
// user's logged-in session: open an address or submit a form, wait until
// the answer has replaced the page, attach the page object to it and say
// what kind of page came back.

#include <string>
#include <string_view>

#include "page/web_page.h"
#include "platform/host.h"

namespace jlz::site_content {

enum class PageState {
  Ready,        // a page of the back office
  Lapsed,       // the login page: the session is over
  Unreachable,  // the address could not be loaded
  TimedOut,     // no page came within the time allowed
};

// The browser control a run uses: a window's control by its index.
struct BrowserControl {
  platform::WindowHandle window = 0;
  int index = 0;
};

class Browsing {
 public:
  // `base` is the back office's address (scheme, host and port).
  Browsing(platform::Host& host, BrowserControl browser, std::string base, int timeout_ms);

  // Loads `target` (a path under the base, or a whole address) and waits.
  PageState Open(std::string_view target);
  // Submits the page's form `form` (from 1) and waits for the answer.
  PageState Submit(int form);

  page::WebPage& Page() { return page_; }
  platform::Host& host() { return host_; }
  std::string Address(std::string_view target) const;

 private:
  // What the wait knows of the page being left.
  struct Leaving {
    bool marked;           // it carries the mark
    std::string address;   // the address it shows
    std::string expected;  // the address asked for; empty after a submit
  };
  // Leaves a mark on the page shown, so that the wait can tell it from the
  // next one; whether the mark took.
  bool MarkPage();
  PageState Await(const Leaving& leaving);
  PageState Classify();

  platform::Host& host_;
  BrowserControl browser_;
  std::string base_;
  int timeout_ms_;
  page::WebPage page_;
  int marks_ = 0;
};

}  // namespace jlz::site_content
