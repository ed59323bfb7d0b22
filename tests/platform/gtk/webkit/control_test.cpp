// The browser control as the program's windows use it: the initial address
// loads even in a hidden control, an address write returns before its page
// and hiding goes on loading; the document window below the control answers
// the document message; a document taken from the window follows the
// browser while the old page's elements fail softly; views share cookies.

#include <webkit2/webkit2.h>

#include "browser/access.h"
#include "platform/gtk/webkit/webkit_browsers.h"
#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

using browser::DispatchRef;
using browser::Variant;

// The page server gets two routes of its own before it starts; each test opens its browser on it.
class ControlTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // The delay runs on the server's side, so the page arrives about 300 ms after the address is
    // written, long enough to see that the write did not wait.
    server_.routes().Get("/slow", [](const httplib::Request&, httplib::Response& response) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      response.set_content("<html><head><title>slow</title></head></html>", "text/html");
    });
    server_.routes().Get("/cookie", [](const httplib::Request& request, httplib::Response& response) {
      // The first request to /cookie sets the cookie; one with a "set" parameter sets none, and
      // the title echoes the Cookie header the request carried, so "shared=yes" means the cookie
      // came from another view's store.
      if (!request.has_param("set")) response.set_header("Set-Cookie", "shared=yes; path=/");
      response.set_content("<html><head><title>" + request.get_header_value("Cookie") + "</title></head></html>",
                           "text/html");
    });
    server_.Start();
  }
  PageServer server_;
};

TEST_F(ControlTest, LoadsHiddenAndAnAddressWriteReturnsBeforeItsPage) {
  const WindowHandle browser = OpenBrowser(server_.Url("/empty.html"));  // never shown
  ASSERT_TRUE(WaitForPage(browser));
  ASSERT_TRUE(page->AttachToWindow(browser));
  EXPECT_EQ(page->GetTitle(), "empty");
  // The count is taken before navigating so that WaitForPage waits for a load after this one, not
  // the one already finished.
  const int loads = LoadsFinished(browser);
  host->NavigateBrowser(TopWindow(), 0, server_.Url("/slow"));
  EXPECT_EQ(page->GetTitle(), "empty") << "the write does not wait for the page";
  ASSERT_TRUE(WaitForPage(browser, loads));
  EXPECT_EQ(page->GetTitle(), "slow");
}

TEST_F(ControlTest, HidingTheControlGoesOnLoading) {
  const WindowHandle browser = OpenBrowser(server_.Url("/empty.html"), true);
  ASSERT_TRUE(WaitForPage(browser));
  const int loads = LoadsFinished(browser);
  host->NavigateBrowser(TopWindow(), 0, server_.Url("/slow"));
  // Hidden while the slow page is still on its way from the server.
  host->SetControlVisible(TopWindow(), 0, false);
  ASSERT_TRUE(WaitForPage(browser, loads));
  ASSERT_TRUE(page->AttachToWindow(browser));
  EXPECT_EQ(page->GetTitle(), "slow");
}

TEST_F(ControlTest, TheDocumentWindowBelowTheControlAnswersTheDocumentMessage) {
  const WindowHandle browser = OpenBrowser(server_.Url("/empty.html"));
  ASSERT_TRUE(WaitForPage(browser));
  // A first child under each handle: the browser, its shell, then the document window, whose class
  // names are checked next.
  const WindowHandle shell = host->FindNextChild(browser, 0);
  const WindowHandle document_window = host->FindNextChild(shell, 0);
  EXPECT_EQ(host->ReadClassName(shell, 255), "Shell DocObject View");
  EXPECT_EQ(host->ReadClassName(document_window, 255), "Internet Explorer_Server");
  EXPECT_EQ(page->FindBrowserWindow(TopWindow()), document_window);
  // Attaching from any of the four levels reaches the same page.
  for (const WindowHandle start : {TopWindow(), browser, shell, document_window}) {
    EXPECT_TRUE(page->AttachToWindow(start)) << start;
    EXPECT_EQ(page->GetTitle(), "empty");
  }
  DispatchRef document;
  // Only the document window answers for the document; the browser's own handle gives none.
  EXPECT_FALSE(page->GetDocumentFromWindow(browser, document));
  // A registered message other than the document message gets 0 within the 1000 ms bound.
  EXPECT_EQ(host->SendMessageWithTimeout(document_window, host->RegisterMessage("WM_OTHER"), 0, 0, 1000), 0);
  const std::intptr_t result =
      host->SendMessageWithTimeout(document_window, host->RegisterMessage("wm_html_getobject"), 0, 0, 1000);
  EXPECT_FALSE(host->ObjectFromResult(result).IsEmpty());
  // The same result read a second time gives nothing.
  EXPECT_TRUE(host->ObjectFromResult(result).IsEmpty()) << "a result gives its object once";
}

TEST_F(ControlTest, TheDocumentFollowsTheBrowserAndOldElementsFailSoftly) {
  const WindowHandle browser = OpenBrowser(server_.Url("/mixed.html"));
  ASSERT_TRUE(WaitForPage(browser));
  ASSERT_TRUE(page->AttachToWindow(browser));
  const DispatchRef document = page->GetDocument();
  const DispatchRef input = page->GetTextInput(1);
  ASSERT_EQ(browser::GetTextProperty(input, "id"), "t1");
  // The document taken before the load reads the new page's title.
  ASSERT_TRUE(Load(browser, server_.Url("/empty.html")));
  EXPECT_EQ(browser::GetTextProperty(document, "title"), "empty");
  EXPECT_FALSE(input->Get("id").has_value());
  EXPECT_FALSE(browser::PutProperty(input, "value", Variant("x")));
  // The catalogue was taken on the old page, so its first input is an element of that page and
  // reads as empty text.
  EXPECT_EQ(page->GetTextInputId(1), "") << "the catalogue's entries are of the old page";
  EXPECT_TRUE(page->AttachToWindow(browser));
  // Attaching again catalogues empty.html, which has no text inputs.
  EXPECT_EQ(page->TextInputCount(), 0);
}

// Another site: the engine may give the page a process of its own, and the
// document still follows while the old elements fail softly.
TEST_F(ControlTest, TheDocumentFollowsTheBrowserToAnotherSite) {
  const WindowHandle browser = OpenBrowser(server_.Url("/mixed.html"));
  ASSERT_TRUE(WaitForPage(browser));
  ASSERT_TRUE(page->AttachToWindow(browser));
  const DispatchRef document = page->GetDocument();
  const DispatchRef input = page->GetTextInput(1);
  ASSERT_TRUE(Load(browser, "http://localhost:" + std::to_string(server_.port()) + "/iframes.html"));
  EXPECT_EQ(browser::GetTextProperty(document, "title"), "iframes");
  EXPECT_FALSE(input->Get("id").has_value());
  ASSERT_TRUE(page->AttachToWindow(browser));
  // After attaching again the catalogue is of iframes.html, whose first input also has the id t1.
  EXPECT_EQ(page->GetTextInputId(1), "t1");
}

TEST_F(ControlTest, ABrowserWhosePageProcessDiedOrWhichIsGoneFailsSoftly) {
  const WindowHandle browser = OpenBrowser(server_.Url("/mixed.html"));
  ASSERT_TRUE(WaitForPage(browser));
  ASSERT_TRUE(page->AttachToWindow(browser));
  const DispatchRef document = page->GetDocument();
  // Ends the page's process; the short pump lets the view take notice before the reads below.
  webkit_web_view_terminate_web_process(WebViewOf(*host, browser));
  PumpFor(100);
  EXPECT_FALSE(document->Get("title").has_value());
  EXPECT_EQ(page->GetTextInputId(1), "");
  // A catalogue is a walk from the document without inputs: over a page
  // whose process ended it finds nothing, at once.
  EXPECT_TRUE(page->AttachToWindow(browser));
  EXPECT_EQ(page->ButtonCount(), 0);
  EXPECT_EQ(page->GetTitle(), "");
  // A new load brings a working page, and the document taken before the process ended follows it.
  ASSERT_TRUE(Load(browser, server_.Url("/empty.html")));
  EXPECT_EQ(browser::GetTextProperty(document, "title"), "empty");
  // With the window gone the old document fails and there is no browser left to attach to.
  host->DestroyNativeWindow(TopWindow());
  EXPECT_FALSE(document->Get("title").has_value());
  EXPECT_FALSE(page->AttachToWindow(browser));
  // The same walk from a document whose browser window is gone.
  page->AttachToDocument(document);
  EXPECT_EQ(page->ButtonCount(), 0);
}

TEST_F(ControlTest, AllBrowsersShareOneCookieStore) {
  const WindowHandle first = OpenBrowser(server_.Url("/cookie"));
  ASSERT_TRUE(WaitForPage(first));
  // A second window with its own browser control, whose caption is the address it loads at
  // creation; "set=no" keeps that response from setting the cookie itself.
  platform::WindowDesign design{.name = "Second", .title = "second", .width = 400, .height = 300};
  design.controls = {{.name = "browser",
                      .kind = platform::ControlKind::Browser,
                      .caption = server_.Url("/cookie?set=no"),
                      .place = {0, 0, 400, 300}}};
  TestEvents events;
  const WindowHandle second_window = host->CreateNativeWindow(design, events);
  const WindowHandle second = host->ControlHandle(second_window, 0);
  WebKitWebView* view = WebViewOf(*host, second);
  // The title is read only once loading has stopped and a title exists, so a null title cannot
  // reach EXPECT_STREQ.
  EXPECT_TRUE(PumpUntil([&] { return !webkit_web_view_is_loading(view) && webkit_web_view_get_title(view); }));
  EXPECT_STREQ(webkit_web_view_get_title(view), "shared=yes");
  // The second window is destroyed here, while the events it was created with are still in scope.
  host->DestroyNativeWindow(second_window);
}

}  // namespace
}  // namespace jlz::webkit::testing
