// The bridge on a real page: members by name in any case, values and their
// conversions, hostile names and values, a page that breaks the built-ins,
// and the discipline of a synchronous call (held events, refused nesting,
// script dialogs as the program's message boxes).

#include "browser/access.h"
#include "dialog_answerer.h"
#include "platform/gtk/webkit/webkit_browsers.h"
#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

using browser::DispatchRef;
using browser::Variant;

class BridgeTest : public BrowserTest {
 protected:
  // Attaches to a fixture page; the document and its window.
  void Open(const std::string& fixture) {
    server_.Start();
    browser = OpenBrowser(server_.Url("/" + fixture));
    ASSERT_TRUE(WaitForPage(browser));
    ASSERT_TRUE(page->AttachToWindow(browser));
    document = page->GetDocument();
    window = browser::GetObjectProperty(document, "parentWindow");
    ASSERT_FALSE(window.IsEmpty());
  }
  DispatchRef Element(const std::string& id) {
    return browser::CallObjectMethod(document, "getElementById", {Variant(id)});
  }

  PageServer server_;
  WindowHandle browser = 0;
  DispatchRef document;
  DispatchRef window;
};

TEST_F(BridgeTest, MembersMatchWithoutRegardToCase) {
  Open("values.html");
  const DispatchRef box = Element("box");
  EXPECT_EQ(browser::GetTextProperty(document, "TITLE"), "values");
  EXPECT_EQ(browser::GetTextProperty(box, "TagName"), "DIV");
  EXPECT_EQ(browser::GetTextProperty(box, "InnerText"), "box text");
  EXPECT_EQ(browser::GetTextProperty(window, "mixedcase"), "mixed");
  EXPECT_FALSE(browser::GetObjectProperty(document, "parentwindow").IsEmpty());
  EXPECT_TRUE(browser::PutProperty(box, "TITLE", Variant("changed")));
  EXPECT_EQ(browser::GetTextProperty(box, "title"), "changed");
  EXPECT_FALSE(browser::CallObjectMethod(document, "GETELEMENTBYID", {Variant("box")}).IsEmpty());
  EXPECT_EQ(browser::GetTextProperty(box, "noSuchMember"), "");
  EXPECT_FALSE(box->Get("noSuchMember").has_value());
}

// The case-blind look-up remembers each object's keys only while they stay
// as they were: members a page adds, removes or renames later are found (or
// missed) as the page has them now.
TEST_F(BridgeTest, MembersThePageChangesLaterAreFoundInAnyCase) {
  Open("values.html");
  const DispatchRef box = Element("box");
  const auto read = [&](const char* member) { return box->Get(member); };
  ASSERT_FALSE(read("LATERMEMBER").has_value());  // every prototype's keys looked at once
  page->RunScript("HTMLElement.prototype.laterMember = 'added'");
  EXPECT_EQ(read("LATERMEMBER"), Variant("added"));
  page->RunScript("delete HTMLElement.prototype.laterMember; HTMLElement.prototype.LaterOther = 'renamed'");
  EXPECT_FALSE(read("LATERMEMBER").has_value());
  EXPECT_EQ(read("laterother"), Variant("renamed"));
  page->RunScript("document.getElementById('box').OwnLater = 'own'");
  EXPECT_EQ(read("ownlater"), Variant("own"));
  // Not there, and not a method: both fail softly, and the next call is served.
  EXPECT_FALSE(box->Call("noSuchMethod", {}).has_value());
  EXPECT_FALSE(box->Call("laterother", {}).has_value());
  EXPECT_EQ(read("TAGNAME"), Variant("DIV"));
}

// The members added for the original platform's pages do not hide a page's
// own globals from its inline handlers, whose scopes hold the element and
// the document.
TEST_F(BridgeTest, AddedMembersDoNotHideThePagesGlobalsFromItsHandlers) {
  Open("scopes.html");
  browser::CallMethod(Element("b"), "click");
  // `all` there is the document's own collection, as in every engine, not the element's.
  EXPECT_EQ(browser::GetTextProperty(window, "seen"), "page global|page global|[object HTMLAllCollection]|undefined");
  EXPECT_FALSE(browser::GetObjectProperty(Element("b"), "all").IsEmpty());
}

TEST_F(BridgeTest, ValuesComeBackAsTheirKindsWithTextInGbk) {
  Open("values.html");
  struct Case {
    const char* member;
    Variant expected;
  };
  const Case cases[] = {
      {"v_int", Variant(std::int32_t{42})},
      {"v_negative", Variant(std::int32_t{-7})},
      {"v_double", Variant(1.5)},
      {"v_big", Variant(3e10)},
      {"v_true", Variant(true)},
      {"v_text", Variant(Gbk("中文 text"))},
      {"v_nul", Variant(std::string("a\0b", 3))},
      {"v_lone", Variant("x?y")},  // a lone surrogate has no GBK form
      {"v_pair", Variant("x?y")},  // nor has an emoji
      {"v_null", Variant()},
  };
  for (const Case& c : cases) EXPECT_EQ(browser::GetVariantProperty(window, c.member), c.expected) << c.member;
  EXPECT_FALSE(browser::GetObjectProperty(window, "v_function").IsEmpty());
}

TEST_F(BridgeTest, HostileNamesAndValuesRunNothing) {
  Open("values.html");
  const DispatchRef input = Element("t1");
  const std::string names[] = {
      "value'); window.pwned = 1; ('",
      "value\"]; window.pwned = 1; //",
      "\\\"); window.pwned = 1; //",
      "</script><script>window.pwned = 1</script>",
      std::string("value\0; window.pwned = 1", 24),
      "constructor.constructor('window.pwned = 1')()",
  };
  for (const std::string& name : names) {
    EXPECT_FALSE(input->Get(name).has_value()) << name;
    EXPECT_FALSE(input->Put(name, Variant("x"))) << name;
    EXPECT_FALSE(input->Call(name, {}).has_value()) << name;
  }
  const std::string values[] = {
      "'); window.pwned = 1; ('",       "\"; window.pwned = 1; //\\", "</script><script>window.pwned = 1</script>",
      std::string("before\0after", 12), Gbk("中文\\'\"</script>"),
  };
  for (const std::string& value : values) {
    EXPECT_TRUE(browser::PutProperty(input, "value", Variant(value)));
    EXPECT_EQ(browser::GetTextProperty(input, "value"), value);
  }
  EXPECT_EQ(browser::GetVariantProperty(window, "pwned"), Variant(std::int32_t{0}));
}

TEST_F(BridgeTest, APageThatBreaksTheBuiltInsDoesNotBreakTheBridge) {
  Open("hostile.html");
  ASSERT_EQ(browser::GetTextProperty(window, "brokeEverything"), "yes");
  EXPECT_EQ(page->TextInputCount(), 2);
  EXPECT_EQ(page->ButtonCount(), 1);
  EXPECT_EQ(page->GetTextInputValue(1), "one");
  // The element's own "value" cannot hide the built-in one; a getter of its
  // own that throws is a soft failure, and the next call is served.
  EXPECT_EQ(page->GetTextInputValue(2), "two");
  EXPECT_EQ(page->GetMemberText(page->GetTextInput(2), "custom"), "");
  EXPECT_EQ(page->GetTextInputId(2), "t2");
  EXPECT_EQ(browser::GetTextProperty(document, "TITLE"), "hostile");
  EXPECT_EQ(page->GetTableRowShape(1), "2,1");
  EXPECT_EQ(page->GetTableCellOuterText(1, 3), "c");
  page->RunScript("window.ranScript = 'yes'");
  EXPECT_EQ(browser::GetTextProperty(window, "ranScript"), "yes");
  EXPECT_EQ(browser::GetVariantProperty(window, "pwned"), Variant(std::int32_t{0}));
}

TEST_F(BridgeTest, ScriptDialogsAreTheProgramsMessageBoxesWithTheirAnswers) {
  Open("values.html");
  probe::DialogAnswerer answerer;
  browser::CallMethod(Element("alerter"), "click");
  EXPECT_EQ(answerer.Take(), std::vector<std::string>{"中文 alert"});
  EXPECT_EQ(browser::GetVariantProperty(window, "afterAlert"), Variant(std::int32_t{1}));
  browser::CallMethod(Element("asker"), "click");
  EXPECT_EQ(answerer.Take(), (std::vector<std::string>{"sure?", "name?"}));
  EXPECT_EQ(browser::GetVariantProperty(window, "confirmed"), Variant(true));
  EXPECT_EQ(browser::GetTextProperty(window, "prompted"), "suggested");
}

// The check box of the message box that is up, or nullptr.
GtkToggleButton* StopCheckOfTheBox() {
  GtkToggleButton* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w != nullptr; w = w->next) {
    if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_visible(GTK_WIDGET(w->data))) continue;
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(w->data));
    GList* children = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList* c = children; c != nullptr; c = c->next) {
      if (GTK_IS_CHECK_BUTTON(c->data)) found = GTK_TOGGLE_BUTTON(c->data);
    }
    g_list_free(children);
  }
  g_list_free(windows);
  return found;
}

// A page that raises dialogs in a loop: from the third box on, the user
// may stop them; the page then runs on without boxes, and its next load
// starts counting afresh.
TEST_F(BridgeTest, AfterAFewDialogsInARowTheBoxOffersToStopThePagesDialogs) {
  Open("values.html");
  probe::DialogAnswerer answerer;
  std::vector<bool> offered;
  answerer.on_box = [&] {
    GtkToggleButton* stop = StopCheckOfTheBox();
    offered.push_back(stop != nullptr);
    if (stop != nullptr) gtk_toggle_button_set_active(stop, TRUE);
  };
  const std::string loop =
      "setTimeout(function () { for (var i = 0; i < 100; i++) alert('again ' + i);"
      " document.title = 'looped'; }, 10)";
  page->RunScript(loop);
  EXPECT_TRUE(PumpUntil([&] { return browser::GetTextProperty(document, "title") == "looped"; }, 20000));
  EXPECT_EQ(offered, (std::vector<bool>{false, false, true})) << offered.size() << " boxes";
  RecordProperty("fault", "a page raising 100 alerts in a loop (webkit_bridge_test)");
  RecordProperty("bound", "from the third box on, the box offers to stop the page's dialogs");
  RecordProperty("measured", std::to_string(offered.size()) + " boxes, the offer ticked on the third");
  ASSERT_TRUE(Load(browser, server_.Url("/values.html")));
  offered.clear();
  page->RunScript("alert('fresh')");
  EXPECT_EQ(offered, std::vector<bool>{false}) << "the next page's dialogs were stopped too";
}

TEST_F(BridgeTest, ADialogOfAHiddenBrowserIsShownWithoutAnyCall) {
  Open("values.html");
  probe::DialogAnswerer answerer;
  page->RunScript("setTimeout(function () { alert('later'); }, 10)");
  EXPECT_TRUE(PumpUntil([&] { return !answerer.Take().empty(); }, 5000));
}

// A call waits for the engine by running the main loop, but the program's
// timers wait until the loop is the program's again; a call made from inside
// a dialog during a call is refused.
TEST_F(BridgeTest, NoProgramHandlerRunsDuringACallAndNestedCallsAreRefused) {
  Open("values.html");
  int ticks = 0;
  events_.on_timer = [&](int) { ++ticks; };
  probe::DialogAnswerer answerer;
  int ticks_while_dialog_up = -1;
  std::optional<Variant> nested;
  answerer.on_box = [&] {
    ticks_while_dialog_up = ticks;
    nested = document->Get("title");
  };
  const DispatchRef alerter = Element("alerter");
  host->StartTimer(TopWindow(), 1, 5);
  g_usleep(20000);  // the timer is due before the call starts
  browser::CallMethod(alerter, "click");
  EXPECT_EQ(ticks_while_dialog_up, 0);
  EXPECT_FALSE(nested.has_value());
  EXPECT_EQ(ticks, 0) << "held until the loop runs for the program again";
  EXPECT_TRUE(PumpUntil([&] { return ticks > 0; }, 2000));
  host->StopTimer(TopWindow(), 1);
  EXPECT_EQ(browser::GetTextProperty(document, "title"), "values");
}

// A page whose script does not return costs one call's bound, not one per
// call: the calls after the stuck one fail at once, until the page loads
// anew and answers again.
TEST_F(BridgeTest, AStuckPageCostsOneCallsBoundUntilItLoadsAnew) {
  Open("stuck.html");
  const DispatchRef spinner = Element("spinner");
  const auto seconds_for = [](const std::function<void()>& call) {
    const gint64 start = g_get_monotonic_time();
    call();
    return static_cast<double>(g_get_monotonic_time() - start) / G_USEC_PER_SEC;
  };
  const double stuck = seconds_for([&] { browser::CallMethod(spinner, "click"); });
  EXPECT_GE(stuck, 9.0);
  EXPECT_LT(stuck, 11.5);
  std::string title = "unread";
  const double after = seconds_for([&] { title = browser::GetTextProperty(document, "title"); });
  EXPECT_EQ(title, "");
  EXPECT_LT(after, 0.5) << "a call on a stuck page waited again";
  ASSERT_TRUE(Load(browser, server_.Url("/values.html")));
  EXPECT_EQ(browser::GetTextProperty(document, "title"), "values");
}

// What a page holds never breaks its channel: a value too big to send (a
// 70 MB title, over the channel's 64 MB frame) fails softly, as a member
// that cannot be read does, and the page answers the next call. A channel
// the program closed (after a page broke its format) is replaced at the
// document's next call.
TEST_F(BridgeTest, AValueOverTheChannelsLimitFailsSoftlyAndAClosedChannelIsReplaced) {
  Open("values.html");
  const DispatchRef box = Element("box");
  page->RunScript("document.title = 'x'.repeat(70 * 1024 * 1024)");
  EXPECT_FALSE(document->Get("title").has_value());
  EXPECT_EQ(browser::GetTextProperty(box, "id"), "box") << "the channel outlived the big value";
  page->RunScript("document.title = 'after'");
  EXPECT_EQ(browser::GetTextProperty(document, "title"), "after");
  CloseChannelOf(*host, browser);
  EXPECT_FALSE(box->Get("id").has_value()) << "an element of the closed channel";
  EXPECT_EQ(browser::GetTextProperty(document, "title"), "after");
  ASSERT_TRUE(page->AttachToWindow(browser));
  EXPECT_EQ(page->GetTextInputId(1), "t1");
}

}  // namespace
}  // namespace jlz::webkit::testing
