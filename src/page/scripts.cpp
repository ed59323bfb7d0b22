// Selection, live queries, scripts and pop-ups: operations on the attached
// document as a whole, or on an element the caller holds. Unlike the lists,
// the queries ask the document at the time of the call. None of them tests
// a position or a count.

#include <algorithm>
#include <array>
#include <vector>

#include "browser/access.h"
#include "browser/text_rules.h"
#include "browser/walk.h"
#include "page/path.h"
#include "page/web_page.h"

namespace jlz::page {

using namespace browser;

namespace {

constexpr std::int32_t kDefaultBackground = 16777215;  // white, FFFFFF
constexpr std::int32_t kDefaultBorderWidth = 1;
constexpr std::int32_t kDefaultBorderColour = 12632256;  // silver, C0C0C0

// The page's own dialogs, defined away by SuppressScriptDialogs, in this order.
constexpr std::array<const char*, 4> kSilencedDialogs = {
    "function alert(){return;}",
    "function confirm(){return;}",
    "function prompt(){return;}",
    "function showModalDialog(){return;}",
};

}  // namespace

DispatchRef WebPage::ParentWindow() {
  return GetObjectProperty(document_, "parentWindow");
}

DispatchRef WebPage::SelectionRange() {
  return path::Follow(document_, {path::Get("selection"), path::Call("createRange")});
}

// --- The selection -----------------------------------------------------------
std::string WebPage::GetSelectedContent(std::optional<std::int32_t> mode) {
  const DispatchRef range = SelectionRange();
  if (range.IsEmpty()) return {};
  return GetTextProperty(range, mode.value_or(0) > 0 ? "htmlText" : "Text");
}
std::string WebPage::GetSelectedHtml() {
  return GetTextProperty(SelectionRange(), "htmlText");
}
std::string WebPage::GetSelectedText() {
  return GetTextProperty(SelectionRange(), "Text");
}
void WebPage::PasteHtmlAtSelection(const std::string& html) {
  CallMethod(SelectionRange(), "pasteHTML", {Variant(html)});
}

// --- Scripts -------------------------------------------------------------------
void WebPage::SuppressScriptDialogs() {
  const DispatchRef window = ParentWindow();
  for (const char* script : kSilencedDialogs) CallMethod(window, "execScript", {Variant(script), Variant("JScript")});
}
void WebPage::RunScript(const std::string& script, std::optional<std::int32_t> language) {
  const char* name = language.value_or(1) == 1 ? "JavaScript" : "VBScript";
  CallMethod(ParentWindow(), "execScript", {Variant(script), Variant(name)});
}

// --- Queries -----------------------------------------------------------------
DispatchRef WebPage::GetElementsByTagName(const std::string& tag) {
  return CallObjectMethod(document_, "getElementsByTagName", {Variant(tag)});
}
void WebPage::CollectElementsByTagName(const std::string& tag, ElementList& elements) {
  // One walk: the collection, its "length" read once, then each "item".
  WalkBuilder w;
  using Reg = WalkBuilder::Reg;
  const Reg collection = w.NewRegister();
  const Reg count = w.NewRegister();
  const Reg element = w.NewRegister();
  w.Call(collection, w.Root(), "getElementsByTagName", {w.Constant(Variant(tag))});
  w.Get(count, collection, "length");
  w.Whole(count, count);
  w.Loop(count, [&](Reg i) {
    w.Call(element, collection, "item", {i});
    w.EmitObject(0, element);
  });
  const WalkLists found = Walk(document_, w.Finish(1));
  for (DispatchRef& entry : elements) entry.Release();
  elements.clear();
  elements.reserve(found[0].size());
  for (const Variant& entry : found[0]) elements.push_back(entry.ToObject());
}
DispatchRef WebPage::GetElementFromPoint(std::int32_t x, std::int32_t y) {
  return CallObjectMethod(document_, "elementFromPoint", {Variant(x), Variant(y)});
}
DispatchRef WebPage::GetElementByNameOrId(const std::string& text, std::optional<std::int32_t> mode,
                                          std::optional<std::int32_t> occurrence) {
  const std::int32_t nth = std::max(occurrence.value_or(1), std::int32_t{1});
  // "item" is called in both branches. "getElementById" yields a single
  // element, so there the result is empty unless that element answers "item"
  // itself (a select or a form does).
  const char* query = mode.value_or(1) == 1 ? "getElementsByName" : "getElementById";
  return path::Follow(document_, {path::Call(query, {Variant(text)}), path::Call("item", {path::ItemIndex(nth)})});
}

// --- Pop-ups -----------------------------------------------------------------
DispatchRef WebPage::ShowPopup(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                               const std::string& html, std::optional<std::int32_t> background,
                               std::optional<std::int32_t> border_width, std::optional<std::int32_t> border_colour,
                               const std::optional<DispatchRef>& owner) {
  DispatchRef popup = CallObjectMethod(ParentWindow(), "createPopup");
  const DispatchRef body = path::Follow(popup, {path::Get("document"), path::Get("body")});
  // Each step goes on whether or not the one before it took.
  PutProperty(GetObjectProperty(body, "style"), "backgroundColor",
              Variant(ColorToHex(background.value_or(kDefaultBackground))));
  const std::string border = "solid " + ColorToHex(border_colour.value_or(kDefaultBorderColour)) + " " +
                             std::to_string(border_width.value_or(kDefaultBorderWidth)) + "px";
  PutProperty(GetObjectProperty(body, "style"), "border", Variant(border));
  PutProperty(body, "innerHTML", Variant(html));
  std::vector<Variant> place = {Variant(x), Variant(y), Variant(width), Variant(height)};
  if (owner) place.emplace_back(*owner);
  CallMethod(popup, "show", place);
  return popup;
}
void WebPage::HidePopup(const DispatchRef& popup) {
  CallMethod(popup, "hide");
}

// --- Element actions -----------------------------------------------------------
void WebPage::FocusElement(const DispatchRef& element) {
  CallMethod(element, "focus");
}
bool WebPage::SetElementVisible(const DispatchRef& element, Visibility visibility) {
  const bool visible = visibility == Visibility::Visible;
  // An input is shown or hidden by its type, whatever type it had.
  if (text::EqualsIgnoreCase(GetTextProperty(element, "tagName"), "input")) {
    return PutProperty(element, "type", Variant(visible ? "text" : "hidden"));
  }
  return PutProperty(GetObjectProperty(element, "style"), "display", Variant(visible ? "block" : "none"));
}

}  // namespace jlz::page
