/*
 * Builds, copies and empties the page object and checks positions for the list operations. The
 * destructor and Clear each release the document and then, walking AllLists, release every entry
 * of each list and empty it, so the object ends detached. CheckPosition overwrites last_refusal_
 * on every call, so LastRefusal always describes the latest check.
 */
#include "page/web_page.h"

namespace jlz::page {

WebPage::WebPage(platform::WindowTree& windows, platform::MessagePump& pump) : windows_(windows), pump_(pump) {}

// The destructor does its own releasing rather than going through Clear:
// the document first, then the lists in field order.
WebPage::~WebPage() {
  ReleaseAll();
}

void WebPage::ReleaseAll() {
  document_.Release();
  // AllLists yields the thirteen lists in their declaration order, which fixes the release order.
  for (ElementList* list : AllLists()) {
    for (DispatchRef& entry : *list) entry.Release();
    // Emptying the list after releasing makes every later position check on it refuse with
    // AboveCount.
    list->clear();
  }
}

// last_refusal_ is not copied; the new object starts with Refusal::None.
WebPage::WebPage(const WebPage& source)
    : windows_(source.windows_),
      pump_(source.pump_),
      document_(source.document_),
      Divs(source.Divs),
      Buttons(source.Buttons),
      Tables(source.Tables),
      Radios(source.Radios),
      Checkboxes(source.Checkboxes),
      TextInputs(source.TextInputs),
      Selects(source.Selects),
      Links(source.Links),
      HiddenInputs(source.HiddenInputs),
      Images(source.Images),
      TextAreas(source.TextAreas),
      Frames(source.Frames),
      Forms(source.Forms) {}

void WebPage::Clear() {
  document_.Release();
  for (ElementList* list : AllLists()) {
    for (DispatchRef& entry : *list) entry.Release();
    list->clear();
  }
}

// With three entries, 0 gives BelowOne, 4 gives AboveCount and 1 to 3 give None; the cast to
// size_t happens only once position is at least 1, so a negative value never wraps.
bool WebPage::CheckPosition(const ElementList& list, std::int32_t position) {
  if (position < 1) {
    last_refusal_ = Refusal::BelowOne;
  } else if (static_cast<std::size_t>(position) > list.size()) {
    last_refusal_ = Refusal::AboveCount;
  } else {
    last_refusal_ = Refusal::None;
  }
  return last_refusal_ == Refusal::None;
}

std::vector<ElementList*> WebPage::AllLists() {
  return {&Divs,  &Buttons,      &Tables, &Radios,    &Checkboxes, &TextInputs, &Selects,
          &Links, &HiddenInputs, &Images, &TextAreas, &Frames,     &Forms};
}

}  // namespace jlz::page
