// Buttons, images, links, divs and frames: the lists whose elements are
// clicked or looked into rather than filled in. A click returns as soon as
// the page has taken it; it waits for nothing it sets off.

#include "browser/access.h"
#include "page/web_page.h"

namespace jlz::page {

using namespace browser;

// The entry points read as rows: name, list, member, shape.
// clang-format off
// --- Frames: entries are the frames' window objects, not their documents ----
std::int32_t WebPage::FindFrame(const std::string& text) { return FindByNameOrId(Frames, text); }
std::int32_t WebPage::LocateFrame(const std::string& text) { return FindByNameOrId(Frames, text); }
std::int32_t WebPage::FrameCount() { return Count(Frames); }
std::int32_t WebPage::GetFrameHeight(std::int32_t position) { return EntryWhole(Frames, position, "height"); }
std::int32_t WebPage::GetFrameWidth(std::int32_t position) { return EntryWhole(Frames, position, "width"); }
std::string WebPage::GetFrameName(std::int32_t position) { return EntryText(Frames, position, "name"); }
std::string WebPage::GetFrameId(std::int32_t position) { return EntryText(Frames, position, "id"); }
DispatchRef WebPage::GetFrameDocument(std::int32_t position) { return EntryObject(Frames, position, "document"); }

// --- Divs -------------------------------------------------------------------
std::int32_t WebPage::DivCount() { return Count(Divs); }
DispatchRef WebPage::GetDiv(std::int32_t position) { return EntryRef(Divs, position); }
std::string WebPage::GetDivOuterText(std::int32_t position) { return EntryText(Divs, position, "outerText"); }
std::string WebPage::GetDivName(std::int32_t position) { return EntryText(Divs, position, "name"); }
std::string WebPage::GetDivId(std::int32_t position) { return EntryText(Divs, position, "id"); }
std::string WebPage::GetDivOuterHtml(std::int32_t position) { return EntryText(Divs, position, "outerHTML"); }
std::int32_t WebPage::FindDiv(const std::string& text) { return FindByNameOrId(Divs, text); }

// --- Buttons ------------------------------------------------------------------
void WebPage::ClickButton(std::int32_t position) { CallEntry(Buttons, position, "click"); }
std::string WebPage::GetButtonName(std::int32_t position) { return EntryText(Buttons, position, "name"); }
std::string WebPage::GetButtonId(std::int32_t position) { return EntryText(Buttons, position, "id"); }
std::int32_t WebPage::ButtonCount() { return Count(Buttons); }
std::int32_t WebPage::FindButton(const std::string& text) { return FindByNameOrId(Buttons, text); }
std::string WebPage::GetButtonValue(std::int32_t position) { return EntryText(Buttons, position, "value"); }
std::string WebPage::GetButtonType(std::int32_t position) { return EntryText(Buttons, position, "type"); }
DispatchRef WebPage::GetButton(std::int32_t position) { return EntryRef(Buttons, position); }

// --- Images -----------------------------------------------------------------
std::string WebPage::GetImageName(std::int32_t position) { return EntryText(Images, position, "name"); }
std::string WebPage::GetImageId(std::int32_t position) { return EntryText(Images, position, "id"); }
void WebPage::ClickImage(std::int32_t position) { CallEntry(Images, position, "click"); }
std::int32_t WebPage::FindImage(const std::string& text) { return FindByNameOrId(Images, text); }
std::int32_t WebPage::ImageCount() { return Count(Images); }
std::string WebPage::GetImageHref(std::int32_t position) { return EntryText(Images, position, "href"); }
std::string WebPage::GetImageSrc(std::int32_t position) { return EntryText(Images, position, "src"); }
DispatchRef WebPage::GetImage(std::int32_t position) { return EntryRef(Images, position); }

// --- Links ------------------------------------------------------------------
std::int32_t WebPage::LinkCount() { return Count(Links); }
std::int32_t WebPage::FindLink(const std::string& text) { return FindByNameOrId(Links, text); }
std::string WebPage::GetLinkHref(std::int32_t position) { return EntryText(Links, position, "href"); }
std::string WebPage::GetLinkText(std::int32_t position) { return EntryText(Links, position, "outerText"); }
void WebPage::ClickLink(std::int32_t position) { CallEntry(Links, position, "click"); }
DispatchRef WebPage::GetLink(std::int32_t position) { return EntryRef(Links, position); }

// clang-format on

}  // namespace jlz::page
