// The field lists: text areas, hidden inputs, selects, radio buttons and
// check boxes. Option numbers given to a select count from 1, while the
// "selectedIndex" it reports is the document's own, from 0.

#include "browser/access.h"
#include "page/path.h"
#include "page/web_page.h"

namespace jlz::page {

using namespace browser;

namespace {
// A check state as written: the 32-bit integer 1 or 0.
const Variant kChecked(std::int32_t{1});
const Variant kCleared(std::int32_t{0});
}  // namespace

// The entry points read as rows: name, list, member, shape.
// clang-format off
// --- TextAreas --------------------------------------------------------------
DispatchRef WebPage::GetTextArea(std::int32_t position) { return EntryRef(TextAreas, position); }
std::int32_t WebPage::TextAreaCount() { return Count(TextAreas); }
std::string WebPage::GetTextAreaName(std::int32_t position) { return EntryText(TextAreas, position, "name"); }
void WebPage::SetTextAreaValue(std::int32_t position, const std::string& text) {
  PutEntry(TextAreas, position, "value", Variant(text));
}
std::int32_t WebPage::FindTextArea(const std::string& text) { return FindByNameOrId(TextAreas, text); }
std::string WebPage::GetTextAreaValue(std::int32_t position) { return EntryText(TextAreas, position, "value"); }
std::string WebPage::GetTextAreaId(std::int32_t position) { return EntryText(TextAreas, position, "id"); }

// --- HiddenInputs -----------------------------------------------------------
std::int32_t WebPage::HiddenInputCount() { return Count(HiddenInputs); }
std::string WebPage::GetHiddenInputName(std::int32_t position) { return EntryText(HiddenInputs, position, "name"); }
std::string WebPage::GetHiddenInputId(std::int32_t position) { return EntryText(HiddenInputs, position, "id"); }
std::string WebPage::GetHiddenInputValue(std::int32_t position) {
  return EntryText(HiddenInputs, position, "value");
}
std::int32_t WebPage::FindHiddenInput(const std::string& text) { return FindByNameOrId(HiddenInputs, text); }
DispatchRef WebPage::GetHiddenInput(std::int32_t position) { return EntryRef(HiddenInputs, position); }

// --- Selects ----------------------------------------------------------------
std::int32_t WebPage::SelectCount() { return Count(Selects); }
std::int32_t WebPage::GetSelectOptionCount(std::int32_t position) { return EntryLength(Selects, position, "options"); }
std::int32_t WebPage::GetSelectSelectedIndex(std::int32_t position) {
  return EntryWhole(Selects, position, "selectedIndex");
}
std::string WebPage::GetSelectOptionText(std::int32_t position, std::int32_t option) {
  const DispatchRef* select = Entry(Selects, position);
  if (select == nullptr) return {};
  return path::FollowText(*select, {path::Get("options"), path::Call("item", {path::ItemIndex(option)})}, "text");
}
std::string WebPage::GetSelectName(std::int32_t position) { return EntryText(Selects, position, "name"); }
std::string WebPage::GetSelectId(std::int32_t position) { return EntryText(Selects, position, "id"); }
std::int32_t WebPage::FindSelect(const std::string& text) { return FindByNameOrId(Selects, text); }
DispatchRef WebPage::GetSelect(std::int32_t position) { return EntryRef(Selects, position); }
// The option number is not tested: the document decides what an index out of range does.
void WebPage::SelectOption(std::int32_t position, std::int32_t option) {
  PutEntry(Selects, position, "selectedIndex", path::ItemIndex(option));
}

// --- Radios -----------------------------------------------------------------
bool WebPage::IsRadioChecked(std::int32_t position) { return EntryChecked(Radios, position); }
std::string WebPage::GetRadioName(std::int32_t position) { return EntryText(Radios, position, "name"); }
std::string WebPage::GetRadioValue(std::int32_t position) { return EntryText(Radios, position, "value"); }
std::int32_t WebPage::RadioCount() { return Count(Radios); }
DispatchRef WebPage::GetRadio(std::int32_t position) { return EntryRef(Radios, position); }
// The other radio buttons of the group follow the document's own rules.
void WebPage::CheckRadio(std::int32_t position) { PutEntry(Radios, position, "checked", kChecked); }
void WebPage::UncheckRadio(std::int32_t position) { PutEntry(Radios, position, "checked", kCleared); }
std::string WebPage::GetRadioId(std::int32_t position) { return EntryText(Radios, position, "id"); }
std::int32_t WebPage::FindRadio(const std::string& text) { return FindByNameOrId(Radios, text); }

// --- Checkboxes (no find operation of their own) ------------------------------
std::int32_t WebPage::CheckboxCount() { return Count(Checkboxes); }
std::string WebPage::GetCheckboxName(std::int32_t position) { return EntryText(Checkboxes, position, "name"); }
std::string WebPage::GetCheckboxId(std::int32_t position) { return EntryText(Checkboxes, position, "id"); }
std::string WebPage::GetCheckboxValue(std::int32_t position) { return EntryText(Checkboxes, position, "value"); }
DispatchRef WebPage::GetCheckbox(std::int32_t position) { return EntryRef(Checkboxes, position); }
bool WebPage::IsCheckboxChecked(std::int32_t position) { return EntryChecked(Checkboxes, position); }
void WebPage::CheckCheckbox(std::int32_t position) { PutEntry(Checkboxes, position, "checked", kChecked); }
void WebPage::UncheckCheckbox(std::int32_t position) { PutEntry(Checkboxes, position, "checked", kCleared); }

// clang-format on

}  // namespace jlz::page
