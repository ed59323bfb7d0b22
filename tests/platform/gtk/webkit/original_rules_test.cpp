// The original engine's members and rules, on the real engine, with the
// original's answers as expectations: a document's and a form's own members
// answer before elements named like them, an image has its full address as
// `href`, attributes written in the HTML read as members, a pop-up shows
// colours written without "#", text that is no number reads as 0, and the
// members the page object is given stay out of the page's own sight while
// it still reaches the page's functions and values. Each page is served as
// written (with its doctype), without its doctype (quirks mode) and inside
// a frame of another page.

#include <fstream>
#include <sstream>

#include "browser/access.h"
#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

using browser::DispatchRef;
using browser::Variant;

enum class Served { AsWritten, WithoutDoctype, InAFrame };

std::string FixtureText(const std::string& name) {
  std::ifstream in(std::string(JLZ_WEBKIT_FIXTURES) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class OriginalRulesTest : public BrowserTest, public ::testing::WithParamInterface<Served> {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    // The fixture without its first line, the doctype.
    server_.routes().Get(R"(/quirks/([a-z_]+\.html))", [](const httplib::Request& request, httplib::Response& out) {
      const std::string text = FixtureText(request.matches[1]);
      out.set_content(text.substr(text.find('\n') + 1), "text/html; charset=utf-8");
    });
    // A page that holds the fixture in a frame.
    server_.routes().Get(R"(/framed/([a-z_]+\.html))", [](const httplib::Request& request, httplib::Response& out) {
      out.set_content("<!DOCTYPE html><html><head><title>holder</title></head><body><iframe name=\"held\" src=\"/" +
                          std::string(request.matches[1]) + "\" width=\"700\" height=\"500\"></iframe></body></html>",
                      "text/html; charset=utf-8");
    });
    server_.Start();
  }

  // The fixture's address as the page object's document sees it.
  std::string Address(const std::string& fixture) const {
    return server_.Url((GetParam() == Served::WithoutDoctype ? "/quirks/" : "/") + fixture);
  }

  // Loads the fixture as this run serves it and attaches the page object to
  // its document (the frame's own, for a fixture in a frame).
  void Open(const std::string& fixture) {
    browser_ = OpenBrowser(GetParam() == Served::InAFrame ? server_.Url("/framed/" + fixture) : Address(fixture), true);
    ASSERT_TRUE(WaitForPage(browser_));
    PumpFor(300);  // frames load after their parent
    ASSERT_TRUE(page->AttachToWindow(browser_));
    if (GetParam() == Served::InAFrame) {
      ASSERT_EQ(page->FrameCount(), 1);
      const DispatchRef inner = page->GetFrameDocument(1);
      ASSERT_TRUE(PumpUntil([&] { return browser::GetTextProperty(inner, "readyState") == "complete"; }));
      page->AttachToDocument(inner);
    }
    window_ = browser::GetObjectProperty(page->GetDocument(), "parentWindow");
    ASSERT_FALSE(window_.IsEmpty());
  }
  std::string Compat() const { return GetParam() == Served::WithoutDoctype ? "BackCompat" : "CSS1Compat"; }

  PageServer server_;
  WindowHandle browser_ = 0;
  DispatchRef window_;
};

TEST_P(OriginalRulesTest, TheDocumentsOwnMembersAnswerBeforeElementsNamedLikeThem) {
  Open("named.html");
  EXPECT_EQ(page->GetDocumentMemberText("compatMode"), Compat());
  EXPECT_EQ(page->GetTitle(), "named");
  EXPECT_EQ(page->GetUrl(), Address("named.html"));
  EXPECT_NE(page->GetPageOuterHtml().find("<title>named</title>"), std::string::npos);
  EXPECT_NE(page->GetPageOuterText().find("div text"), std::string::npos);
  EXPECT_NE(page->GetCookie().find("named=1"), std::string::npos) << page->GetCookie();
  // The form named "body" and the frame named "frames" leave the catalogue whole.
  EXPECT_EQ(IdsOf(page->TextInputs), "t1 t2 t3 t4");
  EXPECT_EQ(IdsOf(page->Forms), "f-title f-all f-cookie f-body f-mine");
  EXPECT_EQ(IdsOf(page->Links), "l1");
  ASSERT_EQ(page->FrameCount(), 1);
  EXPECT_EQ(page->GetFrameName(1), "frames");
  // A form's own members answer before its fields named like them.
  const DispatchRef form = page->GetForm(1);
  EXPECT_EQ(page->GetMemberText(form, "action"), server_.Url("/post"));
  EXPECT_EQ(page->GetMemberText(page->GetMemberObject(form, "submit"), "tagName"), "");  // a method, not the field
  EXPECT_TRUE(page->SetDocumentMemberText("title", "renamed"));
  EXPECT_EQ(page->GetTitle(), "renamed");
  // The named elements stay where the original reached them.
  const DispatchRef forms = page->GetDocumentMemberVariant("forms").ToObject();
  EXPECT_EQ(page->GetMemberText(page->GetMemberObject(forms, "title"), "id"), "f-title");
  EXPECT_EQ(page->GetMemberText(page->GetDocumentMemberVariant("myform").ToObject(), "id"), "f-mine");
  EXPECT_EQ(page->GetMemberText(page->GetElementByNameOrId("cookie"), "id"), "f-cookie");
  const DispatchRef all = page->GetDocumentMemberVariant("all").ToObject();
  EXPECT_EQ(browser::GetTextProperty(browser::CallObjectMethod(all, "item", {Variant("all")}), "id"), "f-all");
}

TEST_P(OriginalRulesTest, AnImagesHrefIsItsFullAddressAndAttributesReadAsMembers) {
  Open("named.html");
  ASSERT_EQ(page->ImageCount(), 1);
  EXPECT_EQ(page->GetImageHref(1), server_.Url("/nothing.gif"));
  EXPECT_EQ(page->GetImageSrc(1), server_.Url("/nothing.gif"));
  EXPECT_EQ(page->GetImageName(1), "URL");
  EXPECT_EQ(page->GetDivName(1), "box");
  EXPECT_EQ(page->FindDiv("box"), 1);
  EXPECT_EQ(page->GetTableName(1), "grid");
  EXPECT_EQ(page->FindTable("grid"), 1);
  const DispatchRef box = page->GetDiv(1);
  EXPECT_TRUE(page->SetMemberText(box, "name", "renamed"));
  EXPECT_EQ(page->GetDivName(1), "renamed");
  EXPECT_EQ(page->GetMemberText(box, "noSuchMember"), "");
  EXPECT_FALSE(page->SetMemberText(box, "noSuchMember", "x"));
}

// Text that is no number: "1e999" and "nan" read as 0, never as a NaN or an infinity.
TEST_P(OriginalRulesTest, TextThatIsNoNumberReadsAsZero) {
  Open("named.html");
  constexpr std::int32_t kDivs = 12;
  EXPECT_EQ(page->GetMemberText(page->GetDiv(1), "title"), "1e999");
  EXPECT_EQ(page->GetMemberNumber(page->GetDiv(1), "title"), 0.0);
  EXPECT_EQ(page->GetMemberNumberByKind(kDivs, 1, "title"), 0.0);
  EXPECT_EQ(page->GetMemberNumberByKind(kDivs, 1, "lang"), 0.0);
}

TEST_P(OriginalRulesTest, ThePagesScriptsSeeNoneOfTheGivenMembersButThePageObjectSeesTheirs) {
  Open("named.html");
  const std::string none =
      "selection undefined parentWindow undefined frames undefined url undefined execScript undefined "
      "createPopup undefined navigate undefined fireEvent undefined all undefined document undefined "
      "tags undefined cells undefined href undefined item() refused";
  EXPECT_EQ(page->GetMemberText(window_, "seen"), none);
  EXPECT_EQ(page->GetMemberText(window_, "path"), "standard");
  // The page object uses the given members, and still the page sees none of them.
  page->RunScript("getSelection().selectAllChildren(document.getElementById('d1'))");
  EXPECT_EQ(page->GetSelectedText(), "div text");
  EXPECT_FALSE(page->ShowPopup(5, 5, 50, 20, "<b>up</b>").IsEmpty());
  EXPECT_EQ(page->GetTableCellOuterText(1, 1), "cell");
  page->RunScript("window.seenAfterUse = featureTests()");
  EXPECT_EQ(page->GetMemberText(window_, "seenAfterUse"), none);
  // The page's own functions and values, by script and by name.
  page->RunScript("window.ranResult = remember('by script')");
  EXPECT_EQ(page->GetMemberText(window_, "remembered"), "by script");
  EXPECT_EQ(page->GetMemberText(window_, "ranResult"), "kept");
  EXPECT_TRUE(browser::CallObjectMethod(window_, "remember", {Variant("by name")}).IsEmpty());  // text, not an object
  EXPECT_EQ(page->GetMemberText(window_, "Remembered"), "by name");
  page->SuppressScriptDialogs();
  page->RunScript("window.alertText = String(alert)");
  EXPECT_NE(page->GetMemberText(window_, "alertText").find("return;"), std::string::npos)
      << "the page's own alert is the empty one";
}

TEST_P(OriginalRulesTest, APopupShowsTheColoursAndTheBorderItWasGiven) {
  Open("named.html");
  const auto computed = [&](const DispatchRef& popup) {
    const DispatchRef body = browser::GetObjectProperty(browser::GetObjectProperty(popup, "document"), "body");
    const DispatchRef style = browser::CallObjectMethod(window_, "getComputedStyle", {Variant(body)});
    std::string seen;
    for (const char* member : {"backgroundColor", "borderTopStyle", "borderTopColor", "borderTopWidth"}) {
      seen += (seen.empty() ? "" : "; ") + browser::GetTextProperty(style, member);
    }
    return seen;
  };
  const DispatchRef plain = page->ShowPopup(10, 10, 120, 60, "<p>plain</p>");
  EXPECT_EQ(computed(plain), "rgb(255, 255, 255); solid; rgb(192, 192, 192); 1px");
  // Colours in the system's order: red in the lowest byte.
  const DispatchRef coloured = page->ShowPopup(200, 10, 120, 60, "<p>coloured</p>", 0x00FFFF, 3, 0x0000FF);
  EXPECT_EQ(computed(coloured), "rgb(255, 255, 0); solid; rgb(255, 0, 0); 3px");
  // A style value that the engine takes as it is stays as it is.
  const DispatchRef style = browser::GetObjectProperty(
      browser::GetObjectProperty(browser::GetObjectProperty(coloured, "document"), "body"), "style");
  EXPECT_TRUE(browser::PutProperty(style, "border", Variant("dotted green 2px")));
  EXPECT_EQ(browser::GetTextProperty(style, "borderTopColor"), "green");
  EXPECT_TRUE(browser::PutProperty(style, "color", Variant("ABC")));
  EXPECT_EQ(browser::GetTextProperty(style, "color"), "rgb(170, 187, 204)");
}

std::string NameOf(const ::testing::TestParamInfo<Served>& info) {
  switch (info.param) {
    case Served::AsWritten: return "AsWritten";
    case Served::WithoutDoctype: return "WithoutDoctype";
    case Served::InAFrame: return "InAFrame";
  }
  return "?";
}

INSTANTIATE_TEST_SUITE_P(Served, OriginalRulesTest,
                         ::testing::Values(Served::AsWritten, Served::WithoutDoctype, Served::InAFrame), NameOf);

// The login decides by the title: a login page and an answer page whose
// form and picture are named "title" still log in.
class NamedLoginTest : public BrowserTest {};

TEST_F(NamedLoginTest, APageWhoseFormAndPictureAreNamedTitleStillLogsIn) {
  constexpr char kSuccessTitle[] = "霁蓝舟建站--建站后台管理 【请用1024x768浏览，以获得最佳效果】";
  PageServer server;
  std::string posted;
  server.routes().Post("/login_named", [&](const httplib::Request& request, httplib::Response& out) {
    posted = request.body;
    out.set_content(std::string("<html><head><meta charset=\"utf-8\"><title>") + kSuccessTitle +
                        "</title></head><body><form name=\"title\"></form><img name=\"title\" src=\"/x.gif\">"
                        "</body></html>",
                    "text/html; charset=utf-8");
  });
  server.Start();
  const WindowHandle browser = OpenBrowser(server.Url("/login_named.html"));
  ASSERT_TRUE(WaitForPage(browser));
  ASSERT_TRUE(page->AttachToWindow(browser));
  EXPECT_EQ(page->GetTitle(), "login");
  page->SetTextInputValue(1, "jlzdemo");
  page->SetTextInputValue(2, "123456");
  page->SetTextInputValue(3, "1234");
  const int loads = LoadsFinished(browser);
  page->SubmitForm(1);
  ASSERT_TRUE(WaitForPage(browser, loads));
  EXPECT_EQ(posted, "UserName=jlzdemo&Password=123456&Code=1234");
  EXPECT_EQ(page->GetTitle(), Gbk(kSuccessTitle));
}

}  // namespace
}  // namespace jlz::webkit::testing
