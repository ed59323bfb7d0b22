// Form filling and page reading: the text inputs and forms that the login
// and registration flows fill in and submit, and the plain reads of the
// attached document, by which the login flow decides success.

#include "browser/access.h"
#include "page/path.h"
#include "page/web_page.h"

namespace jlz::page {

using namespace browser;

// The entry points read as rows: name, list, member, shape.
// clang-format off
// --- Forms ------------------------------------------------------------------
std::int32_t WebPage::FindForm(const std::string& text) { return FindByNameOrId(Forms, text); }
std::int32_t WebPage::FormCount() { return Count(Forms); }
std::string WebPage::GetFormName(std::int32_t position) { return EntryText(Forms, position, "name"); }
std::string WebPage::GetFormId(std::int32_t position) { return EntryText(Forms, position, "id"); }
DispatchRef WebPage::GetForm(std::int32_t position) { return EntryRef(Forms, position); }
// The browser loads the answer page on its own; the caller looks later.
void WebPage::SubmitForm(std::int32_t position) { CallEntry(Forms, position, "submit"); }

// --- TextInputs -------------------------------------------------------------
DispatchRef WebPage::GetTextInput(std::int32_t position) { return EntryRef(TextInputs, position); }
std::int32_t WebPage::TextInputCount() { return Count(TextInputs); }
std::string WebPage::GetTextInputType(std::int32_t position) { return EntryText(TextInputs, position, "type"); }
std::string WebPage::GetTextInputName(std::int32_t position) { return EntryText(TextInputs, position, "name"); }
std::int32_t WebPage::FindTextInput(const std::string& text) { return FindByNameOrId(TextInputs, text); }
std::string WebPage::GetTextInputValue(std::int32_t position) { return EntryText(TextInputs, position, "value"); }
std::string WebPage::GetTextInputId(std::int32_t position) { return EntryText(TextInputs, position, "id"); }
void WebPage::SetTextInputValue(std::int32_t position, const std::string& text) {
  PutEntry(TextInputs, position, "value", Variant(text));
}

// --- The document -------------------------------------------------------------
DispatchRef WebPage::GetDocument() { return document_; }
// "item" without an argument on the "all" collection: what the browser
// yields for it is the browser's own answer, relayed as it is.
std::string WebPage::GetPageOuterHtml() {
  return path::FollowText(document_, {path::Get("all"), path::Call("item")}, "outerHTML");
}
std::string WebPage::GetBodyOuterHtml() {
  return path::FollowText(document_, {path::Get("body")}, "outerHTML");
}
std::string WebPage::GetPageOuterText() {
  return path::FollowText(document_, {path::Get("all"), path::Call("item")}, "outerText");
}
std::string WebPage::GetBodyOuterText() {
  return path::FollowText(document_, {path::Get("body")}, "outerText");
}
std::string WebPage::GetTitle() { return GetTextProperty(document_, "title"); }
std::string WebPage::GetCookie() { return GetTextProperty(document_, "cookie"); }
std::string WebPage::GetDomain() { return GetTextProperty(document_, "domain"); }
std::string WebPage::GetUrl() { return GetTextProperty(document_, "url"); }

// clang-format on

}  // namespace jlz::page
