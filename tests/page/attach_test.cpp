// Attaching to a browser through the window tree, waiting for a page, and
// the page-level actions beside them.

#include <gtest/gtest.h>

#include "page/web_page.h"
#include "page_fixture.h"
#include "platform/design.h"

namespace jlz::page::testing {
namespace {

using Strings = std::vector<std::string>;
// Matched exactly: the test with a trailing space and a lower-case spelling finds no browser.
constexpr char kDocumentClass[] = "Internet Explorer_Server";

// Each test builds a window tree on the simulated host and checks what the page object finds and
// holds in it.
class AttachTest : public PageTest {
 protected:
  // A browser document window under `parent` whose document holds one text input.
  WindowHandle Browser(WindowHandle parent, const std::string& label) {
    // The document holds one input labelled after the browser, so the attached document can be
    // told apart by its first text input.
    PageBuilder b(pool);
    b.Input(label + "Input", "text");
    ScriptedObject& doc = b.Build();
    const WindowHandle window = host.AddLooseWindow(parent, kDocumentClass);
    // Binds the document to the window, so the simulated host can answer a document request sent
    // to it.
    host.SetLooseDocument(window, Ref(doc));
    return window;
  }
  // Returns an empty string when nothing is catalogued, so a failed attach compares cleanly.
  std::string AttachedInput() { return page.TextInputs.empty() ? "" : LabelOf(page.TextInputs[0]); }
};

TEST_F(AttachTest, TheDocumentWindowItselfIsFound) {
  const WindowHandle top = host.AddLooseWindow(0, "Frame");
  const WindowHandle browser = Browser(top, "only");
  EXPECT_TRUE(page.AttachToWindow(browser));
  EXPECT_EQ(AttachedInput(), "onlyInput");
  // A window that is itself a document window is its own answer.
  EXPECT_EQ(page.FindBrowserWindow(browser), browser);
}

// Depth-first means the first child's whole subtree is searched before the second child, even
// though "shallow" sits nearer the top.
TEST_F(AttachTest, TwoBrowsersUnderOneWindowYieldTheFirstDepthFirst) {
  const WindowHandle top = host.AddLooseWindow(0, "Frame");
  const WindowHandle holder = host.AddLooseWindow(top, "Shell Embedding");
  const WindowHandle view = host.AddLooseWindow(holder, "Shell DocObject View");
  const WindowHandle deep = Browser(view, "deep");       // first child's subtree, two levels down
  const WindowHandle shallow = Browser(top, "shallow");  // second child, one level down
  EXPECT_EQ(page.FindBrowserWindow(top), deep);
  EXPECT_TRUE(page.AttachToWindow(top));
  EXPECT_EQ(AttachedInput(), "deepInput");
  // Starting lower in the tree still reaches the same browser.
  EXPECT_EQ(page.FindBrowserWindow(holder), deep);
  EXPECT_NE(shallow, deep);
}

TEST_F(AttachTest, AWindowWithoutABrowserYieldsNothing) {
  const WindowHandle top = host.AddLooseWindow(0, "Frame");
  host.AddLooseWindow(top, "Internet Explorer_Server ");  // close is not equal
  host.AddLooseWindow(top, "internet explorer_server");
  EXPECT_EQ(page.FindBrowserWindow(top), 0u);
  EXPECT_FALSE(page.AttachToWindow(top));
  // Every class name was read into a buffer of 255 characters, whichever window it was.
  for (int buffer : host.ClassNameBuffers()) EXPECT_EQ(buffer, 255);
}

// A second attach must empty the lists first; a count of 1 on the input shows the first entry was
// released.
TEST_F(AttachTest, AttachingTwiceGivesTheSameCountsAsOnce) {
  const WindowHandle browser = Browser(host.AddLooseWindow(0, "Frame"), "b");
  ASSERT_TRUE(page.AttachToWindow(browser));
  ASSERT_TRUE(page.AttachToWindow(browser));
  EXPECT_EQ(Labels(page.TextInputs), Strings{"bInput"});
  EXPECT_EQ(static_cast<ScriptedObject*>(page.TextInputs[0].Get())->RefCount(), 1);
}

// A failed attach returns before anything is cleared or re-catalogued, which is why the object log
// stays empty.
TEST_F(AttachTest, AFailedAttachLeavesTheObjectAsItWas) {
  const WindowHandle top = host.AddLooseWindow(0, "Frame");
  const WindowHandle good = Browser(top, "good");
  const WindowHandle empty = host.AddLooseWindow(0, "Frame");
  ASSERT_TRUE(page.AttachToWindow(good));
  const DispatchRef before = page.Document();
  pool.Log().Reset();
  EXPECT_FALSE(page.AttachToWindow(empty));  // no browser below it
  // Muted document windows ignore the request message, so the browser is found yet yields no
  // document.
  host.SetDocumentWindowsMute(true);
  EXPECT_FALSE(page.AttachToWindow(good));  // a browser that does not answer
  EXPECT_EQ(page.Document(), before);
  EXPECT_EQ(AttachedInput(), "goodInput");
  EXPECT_EQ(page.TextInputs.size(), 1u);
  EXPECT_TRUE(pool.Log().Calls().empty());
}

// One class-name read, then one message: the registered WM_HTML_GETOBJECT with both parameters
// zero and a 1000 ms timeout.
TEST_F(AttachTest, GetDocumentFromWindowSendsTheRegisteredMessage) {
  const WindowHandle browser = Browser(host.AddLooseWindow(0, "Frame"), "b");
  DispatchRef document;
  ASSERT_TRUE(page.GetDocumentFromWindow(browser, document));
  EXPECT_EQ(LabelOf(document), "doc");
  ASSERT_EQ(host.SentMessages().size(), 1u);
  const auto& sent = host.SentMessages()[0];
  EXPECT_EQ(sent.window, browser);
  EXPECT_EQ(sent.message, host.RegisterMessage("WM_HTML_GETOBJECT"));
  EXPECT_EQ(sent.wparam, 0u);
  EXPECT_EQ(sent.lparam, 0);
  EXPECT_EQ(sent.timeout_ms, 1000);
  EXPECT_EQ(host.ClassNameBuffers(), std::vector<int>{255});
}

// The out argument keeps its old reference through three failures and is replaced only when a
// document arrives.
TEST_F(AttachTest, GetDocumentFromWindowTouchesTheOutArgumentOnlyOnSuccess) {
  ScriptedObject& old = pool.Make("old");
  const WindowHandle frame = host.AddLooseWindow(0, "Frame");
  const WindowHandle browser = Browser(frame, "b");
  DispatchRef document = Ref(old);
  EXPECT_FALSE(page.GetDocumentFromWindow(frame, document));  // not a document window: no message at all
  EXPECT_TRUE(host.SentMessages().empty());
  EXPECT_FALSE(page.GetDocumentFromWindow(0, document));
  host.SetDocumentWindowsMute(true);
  EXPECT_FALSE(page.GetDocumentFromWindow(browser, document));  // sent, but no answer
  EXPECT_EQ(document.Get(), &old);
  host.SetDocumentWindowsMute(false);
  EXPECT_TRUE(page.GetDocumentFromWindow(browser, document));
  EXPECT_EQ(LabelOf(document), "doc");
  EXPECT_EQ(old.RefCount(), 0);  // what it held before is given back
}

// Each browser's own children are searched too, so "inner" follows "outer" before the later
// sibling "second".
TEST_F(AttachTest, FindAllBrowserWindowsAppendsDepthFirstWithoutEmptying) {
  const WindowHandle top = host.AddLooseWindow(0, "Frame");
  const WindowHandle holder = host.AddLooseWindow(top, "Shell Embedding");
  const WindowHandle outer = Browser(holder, "outer");
  const WindowHandle inner = Browser(outer, "inner");  // a frame's browser inside a browser
  const WindowHandle second = Browser(top, "second");
  WindowList windows = {42};
  EXPECT_TRUE(page.FindAllBrowserWindows(top, windows));
  // The entry 42 stays at the front: the list is appended to, never emptied.
  EXPECT_EQ(windows, (WindowList{42, outer, inner, second}));
  EXPECT_TRUE(page.FindAllBrowserWindows(top, windows));  // the same handles again
  EXPECT_EQ(windows, (WindowList{42, outer, inner, second, outer, inner, second}));
  // The window itself is not tested.
  WindowList below_outer;
  EXPECT_TRUE(page.FindAllBrowserWindows(outer, below_outer));
  EXPECT_EQ(below_outer, WindowList{inner});
}

TEST_F(AttachTest, FindAllBrowserWindowsOnAWindowWithoutBrowsers) {
  const WindowHandle top = host.AddLooseWindow(0, "Frame");
  host.AddLooseWindow(top, "Static");
  WindowList empty;
  // With an empty list and no browser found the result is false and the list stays empty.
  EXPECT_FALSE(page.FindAllBrowserWindows(top, empty));
  EXPECT_TRUE(empty.empty());
  WindowList given = {7};
  // The result reflects whether the list holds anything afterwards, not whether this search found
  // a browser.
  EXPECT_TRUE(page.FindAllBrowserWindows(top, given));  // a list that was not empty always yields true
}

// Clearing first would release the only reference and leave the new document dangling.
TEST_F(AttachTest, AttachToDocumentTakesItsOwnReferenceBeforeClearing) {
  PageBuilder b(pool);
  b.Input("in", "text");
  ScriptedObject& doc = b.Build();
  page.AttachToDocument(DocumentRef(doc));
  // Attaching again to the object's own document, the only reference to it:
  // the catalogue is taken afresh, not emptied.
  page.AttachToDocument(page.Document());
  EXPECT_EQ(page.Document().Get(), &doc);
  EXPECT_EQ(Labels(page.TextInputs), Strings{"in"});
  // An entry of its own lists, which Clear releases, is held as well.
  page.AttachToDocument(page.TextInputs[0]);
  EXPECT_EQ(LabelOf(page.Document()), "in");
  // No object was released more times than it was taken.
  EXPECT_FALSE(pool.AnyOverReleased());
}

// --- WaitForDocument ------------------------------------------------------------

TEST_F(AttachTest, WaitForDocumentCountsPolls) {
  // Each poll advances the simulated clock by 10 ms, processes one round of messages and reads
  // readyState once.
  struct Case {
    std::int32_t timeout;
    TimeoutMode mode;
    const char* state;
    int polls;
  };
  // The counts show at least one poll, ending once the elapsed time reaches the timeout: 25 ms
  // stops after 3 polls (30 ms), 31 ms needs a fourth (40 ms), 0 and -5 stop after one; "Complete"
  // with a capital never matches, so only the 40 ms timeout ends that wait.
  const Case cases[] = {
      {25, TimeoutMode::Apply, "loading", 3},   {0, TimeoutMode::Apply, "loading", 1},
      {30, TimeoutMode::Apply, "loading", 3},   {31, TimeoutMode::Apply, "loading", 4},
      {-5, TimeoutMode::Apply, "loading", 1},   {0, TimeoutMode::Ignore, "complete", 1},
      {500, TimeoutMode::Apply, "complete", 1}, {40, TimeoutMode::Apply, "Complete", 4},
  };
  for (const Case& c : cases) {
    // A fresh pool, host and page per case keep the clock, the round count and the log at zero for
    // each case.
    ObjectPool local;
    sim::SimHost local_host;
    WebPage local_page(local_host, local_host);
    ScriptedObject& doc = local.Make("doc").Set("readyState", Variant(c.state));
    const WindowHandle top = local_host.AddLooseWindow(0, "Frame");
    local_host.SetLooseDocument(local_host.AddLooseWindow(top, kDocumentClass), ObjectPool::Ref(doc));
    local_page.WaitForDocument(top, c.timeout, c.mode);
    SCOPED_TRACE(::testing::Message() << c.timeout << " " << c.state);
    EXPECT_EQ(local_host.Now(), 10 * c.polls);
    EXPECT_EQ(local_host.ProcessedMessageRounds(), c.polls);
    EXPECT_EQ(local.Log().Count("doc", RecordedCall::Kind::Get, "readyState"), c.polls);
    // Every reference the wait took on the document was given back.
    EXPECT_EQ(doc.RefCount(), 1);  // only the window's own reference is left
  }
}

// Without a browser below the window nothing is polled, even with the timeout ignored.
TEST_F(AttachTest, WaitForDocumentReturnsAtOnceWithoutABrowser) {
  const WindowHandle top = host.AddLooseWindow(0, "Frame");
  page.WaitForDocument(top, 0, TimeoutMode::Ignore);
  EXPECT_EQ(host.Now(), 0);
  EXPECT_EQ(host.ProcessedMessageRounds(), 0);
}

// A window with a browser control and a timer, whose handler runs while the
// page object waits.
class WaitWithHandlersTest : public AttachTest, public platform::WindowEvents {
 protected:
  // The browser control is served the document for any address, and timer 1 fires every 30 ms of
  // simulated time.
  void SetUp() override {
    design.name = "Waiting";
    design.controls = {{.name = "browser", .kind = platform::ControlKind::Browser, .caption = "page"},
                       {.name = "tick", .kind = platform::ControlKind::Timer}};
    host.ServePages([this](const std::string&) { return Ref(doc); });
    window = host.CreateNativeWindow(design, *this);
    host.StartTimer(window, 1, 30);
  }
  // The test body sets on_timer, so each test decides what the timer does during the wait.
  void OnTimer(int) override { on_timer(); }
  void OnControlEvent(int) override {}
  void OnMenu(const std::vector<int>&) override {}
  void OnCloseRequest() override {}
  void OnTray(int) override {}

  // Starts as "loading" so a wait keeps polling until a handler changes it.
  ScriptedObject& doc = pool.Make("doc").Set("readyState", Variant("loading"));
  platform::WindowDesign design;
  WindowHandle window = 0;
  std::function<void()> on_timer;
};

TEST_F(WaitWithHandlersTest, MessagesAreProcessedWhileWaiting) {
  // With the timeout ignored only this change can end the wait.
  on_timer = [this] { doc.Set("readyState", Variant("complete")); };
  page.WaitForDocument(window, 0, TimeoutMode::Ignore);
  // Polls land at 10, 20 and 30 ms; the timer fires at 30 ms during the third round, and that poll
  // sees "complete".
  EXPECT_EQ(host.Now(), 30);  // the timer came due during the third poll
  EXPECT_EQ(host.ProcessedMessageRounds(), 3);
}

TEST_F(WaitWithHandlersTest, ABrowserDestroyedDuringTheWaitEndsIt) {
  // Destroying the window removes the browser, which must end a wait that has no timeout.
  on_timer = [this] { host.DestroyNativeWindow(window); };
  page.WaitForDocument(window, 0, TimeoutMode::Ignore);  // would otherwise poll for ever
  EXPECT_EQ(host.ProcessedMessageRounds(), 3);
}

TEST_F(WaitWithHandlersTest, AttachToWindowFindsTheDocumentBelowABrowserControl) {
  doc.Set("title", Variant("first"));
  EXPECT_TRUE(page.AttachToWindow(window));
  // The document was found below the browser control rather than on a loose document window.
  EXPECT_EQ(page.GetTitle(), "first");
  // The reference follows the browser: after a navigation it reads the new page.
  ScriptedObject& next = pool.Make("next").Set("title", Variant("second"));
  host.ServePages([&](const std::string&) { return Ref(next); });
  // Navigating serves the "next" object, and the page object reads it without a new attach.
  host.NavigateBrowser(window, 0, "next");
  EXPECT_EQ(page.GetTitle(), "second");
  // Once the browser is gone, reads fail softly.
  host.DestroyNativeWindow(window);
  EXPECT_EQ(page.GetTitle(), "");
  // Clear releases what the page object still holds.
  page.Clear();
}

// --- Page-level actions ----------------------------------------------------------

TEST_F(AttachTest, ColorToHexWritesRedGreenBlue) {
  // The colour keeps red in its lowest byte and blue in the third; the text writes red first.
  struct Case {
    std::int32_t colour;
    const char* text;
  };
  // 255 is pure red, so "FF0000"; 0x0012AB0F gives "0F", "AB", "12"; the highest byte is dropped,
  // so 0xAB123456 gives "563412" and -1 gives "FFFFFF".
  const Case cases[] = {{0, "000000"},          {255, "FF0000"},
                        {0x00C0C0C0, "C0C0C0"}, {0x00FF0000, "0000FF"},
                        {0x0012AB0F, "0FAB12"}, {static_cast<std::int32_t>(0xAB123456u), "563412"},
                        {-1, "FFFFFF"}};
  for (const Case& c : cases) EXPECT_EQ(page.ColorToHex(c.colour), c.text) << c.colour;
}

TEST_F(AttachTest, WriteHtmlOpensWritesAndCloses) {
  ScriptedObject& doc = PageBuilder(pool).Build();
  page.AttachToDocument(DocumentRef(doc));
  pool.Log().Reset();
  page.WriteHtml("<p>x</p>");
  // The three calls come in this order on the document, "Close" with a capital as the page object
  // asks for it.
  EXPECT_EQ(CallsOn(pool, "doc"), (Strings{"call open", "call write", "call Close"}));
  EXPECT_EQ(LastCall(pool, "doc", "write").args, std::vector<Variant>{Variant("<p>x</p>")});
  EXPECT_TRUE(LastCall(pool, "doc", "open").args.empty());
}

TEST_F(AttachTest, NavigateGoesThroughTheDocumentsWindow) {
  ScriptedObject& window = pool.Make("window");
  ScriptedObject& doc = PageBuilder(pool).Build().SetObject("parentWindow", &window);
  page.AttachToDocument(DocumentRef(doc));
  pool.Log().Reset();
  page.Navigate("http://127.0.0.1/x");
  // The recorded property name is lower case, as the page object asks for it.
  EXPECT_EQ(pool.Log().Lines(), (Strings{"doc.get parentwindow", "window.call navigate"}));
  EXPECT_EQ(LastCall(pool, "window", "navigate").args, std::vector<Variant>{Variant("http://127.0.0.1/x")});
  // The window object fetched for the call is released afterwards.
  EXPECT_EQ(window.RefCount(), 0);
}

// The handler stored under the event's name is passed along with the name itself.
TEST_F(AttachTest, FireEventPassesTheNameAndTheHandlerProperty) {
  ScriptedObject& handler = pool.Make("handler");
  ScriptedObject& element = pool.Make("element").SetObject("onclick", &handler);
  page.FireEvent(Ref(element), "onclick");
  EXPECT_EQ(CallsOn(pool, "element"), (Strings{"get onclick", "call FireEvent"}));
  const auto call = LastCall(pool, "element", "FireEvent");
  ASSERT_EQ(call.args.size(), 2u);
  EXPECT_EQ(call.args[0], Variant("onclick"));
  EXPECT_EQ(call.args[1].ToObject().Get(), &handler);
  page.FireEvent(Ref(element), "onblur");  // no such property: an empty event object
  // A missing handler property still leads to the call, with an empty second argument.
  EXPECT_TRUE(LastCall(pool, "element", "FireEvent").args.at(1).IsEmpty());
}

// A detached page object has no document, so none of these actions reaches an object.
TEST_F(AttachTest, PageActionsOnADetachedObjectDoNothing) {
  page.WriteHtml("x");
  page.Navigate("y");
  page.FireEvent(DispatchRef(), "onclick");
  EXPECT_TRUE(pool.Log().Calls().empty());
}

}  // namespace
}  // namespace jlz::page::testing
