// Member access by name: any member of a catalogued element (by list kind
// and position), of the attached document, or of an element the caller
// holds, read or written in one of the value types. Member names go to the
// document unchanged.

#include <array>

#include "browser/access.h"
#include "page/web_page.h"

namespace jlz::page {

using namespace browser;

namespace {

// ListKind: the numbering of the by-kind family, which differs from the
// order of the lists in the object. Kind 0 and kinds above 13 are unlisted.
constexpr std::array<ElementList WebPage::*, 14> kListKinds = {
    nullptr,                 // 0: unlisted
    &WebPage::TextInputs,    // 1
    &WebPage::TextAreas,     // 2
    &WebPage::Buttons,       // 3
    &WebPage::Radios,        // 4
    &WebPage::Checkboxes,    // 5
    &WebPage::Images,        // 6
    &WebPage::Links,         // 7
    &WebPage::HiddenInputs,  // 8
    &WebPage::Selects,       // 9
    &WebPage::Tables,        // 10
    &WebPage::Frames,        // 11
    &WebPage::Divs,          // 12
    &WebPage::Forms,         // 13
};

// What an unlisted kind yields for a date-time (100-01-01 00:00:00) and a
// variant. The date is made at the call, not at start-up, because it builds
// on the automation epoch of another unit.
DateTime UnlistedDate() {
  return MakeDateTime(100, 1, 1);
}
const Variant kUnlistedVariant(std::int32_t{0});

// The by-kind reads: an unlisted kind gives `unlisted` without a position
// test; a refused position gives the empty value of the kind.
template <typename Result, typename Read>
Result ReadByKind(const auto& target, Result unlisted, Read read) {
  if (!target.listed) return unlisted;
  if (target.entry == nullptr) return Result{};
  return read(*target.entry);
}

}  // namespace

WebPage::KindTarget WebPage::EntryOfKind(std::int32_t kind, std::int32_t position) {
  if (kind < 1 || kind >= static_cast<std::int32_t>(kListKinds.size())) return {};
  return {true, Entry(this->*kListKinds[static_cast<std::size_t>(kind)], position)};
}

// --- By kind and position ----------------------------------------------------
double WebPage::GetMemberNumberByKind(std::int32_t kind, std::int32_t position, const std::string& member) {
  return ReadByKind(EntryOfKind(kind, position), 0.0,
                    [&](const DispatchRef& e) { return VariantToNumber(GetVariantProperty(e, member)); });
}
std::string WebPage::GetMemberTextByKind(std::int32_t kind, std::int32_t position, const std::string& member) {
  return ReadByKind(EntryOfKind(kind, position), std::string(),
                    [&](const DispatchRef& e) { return GetTextProperty(e, member); });
}
bool WebPage::GetMemberBoolByKind(std::int32_t kind, std::int32_t position, const std::string& member) {
  return ReadByKind(EntryOfKind(kind, position), false,
                    [&](const DispatchRef& e) { return GetBoolProperty(e, member); });
}
DateTime WebPage::GetMemberDateTimeByKind(std::int32_t kind, std::int32_t position, const std::string& member) {
  return ReadByKind(EntryOfKind(kind, position), UnlistedDate(),
                    [&](const DispatchRef& e) { return GetDateTimeProperty(e, member); });
}
DispatchRef WebPage::GetMemberObjectByKind(std::int32_t kind, std::int32_t position, const std::string& member) {
  return ReadByKind(EntryOfKind(kind, position), DispatchRef(),
                    [&](const DispatchRef& e) { return GetObjectProperty(e, member); });
}
Variant WebPage::GetMemberVariantByKind(std::int32_t kind, std::int32_t position, const std::string& member) {
  return ReadByKind(EntryOfKind(kind, position), kUnlistedVariant,
                    [&](const DispatchRef& e) { return GetVariantProperty(e, member); });
}
// The by-kind writers drop the success flag.
void WebPage::SetMemberTextByKind(std::int32_t kind, std::int32_t position, const std::string& member,
                                  const std::string& value) {
  if (const DispatchRef* e = EntryOfKind(kind, position).entry) PutProperty(*e, member, Variant(value));
}
void WebPage::SetMemberVariantByKind(std::int32_t kind, std::int32_t position, const std::string& member,
                                     const Variant& value) {
  if (const DispatchRef* e = EntryOfKind(kind, position).entry) PutProperty(*e, member, value);
}
void WebPage::SetMemberNumberByKind(std::int32_t kind, std::int32_t position, const std::string& member, double value) {
  if (const DispatchRef* e = EntryOfKind(kind, position).entry) PutProperty(*e, member, Variant(value));
}

// clang-format off
// --- On the attached document ----------------------------------------------------
std::string WebPage::GetDocumentMemberText(const std::string& member) { return GetTextProperty(document_, member); }
double WebPage::GetDocumentMemberNumber(const std::string& member) { return GetNumberProperty(document_, member); }
Variant WebPage::GetDocumentMemberVariant(const std::string& member) { return GetVariantProperty(document_, member); }
bool WebPage::SetDocumentMemberText(const std::string& member, const std::string& value) {
  return PutProperty(document_, member, Variant(value));
}
bool WebPage::SetDocumentMemberNumber(const std::string& member, double value) {
  return PutProperty(document_, member, Variant(value));
}
bool WebPage::SetDocumentMemberVariant(const std::string& member, const Variant& value) {
  return PutProperty(document_, member, value);
}

// --- On an element the caller holds (neither kept nor released) -----------------
std::string WebPage::GetInnerHtml(const DispatchRef& element) { return GetTextProperty(element, "innerHTML"); }
std::string WebPage::GetInnerText(const DispatchRef& element) { return GetTextProperty(element, "innerText"); }
std::string WebPage::GetOuterHtml(const DispatchRef& element) { return GetTextProperty(element, "outerHTML"); }
std::string WebPage::GetOuterText(const DispatchRef& element) { return GetTextProperty(element, "outerText"); }
bool WebPage::SetInnerHtml(const DispatchRef& element, const std::string& value) {
  return PutProperty(element, "innerHTML", Variant(value));
}
bool WebPage::SetInnerText(const DispatchRef& element, const std::string& value) {
  return PutProperty(element, "innerText", Variant(value));
}
bool WebPage::SetMemberVariant(const DispatchRef& element, const std::string& member, const Variant& value) {
  return PutProperty(element, member, value);
}
bool WebPage::SetMemberText(const DispatchRef& element, const std::string& member, const std::string& value) {
  return PutProperty(element, member, Variant(value));
}
bool WebPage::SetMemberNumber(const DispatchRef& element, const std::string& member, double value) {
  return PutProperty(element, member, Variant(value));
}
std::string WebPage::GetMemberText(const DispatchRef& element, const std::string& member) {
  return GetTextProperty(element, member);
}
DispatchRef WebPage::GetMemberObject(const DispatchRef& element, const std::string& member) {
  return GetObjectProperty(element, member);
}
bool WebPage::GetMemberBool(const DispatchRef& element, const std::string& member) {
  return GetBoolProperty(element, member);
}
DateTime WebPage::GetMemberDateTime(const DispatchRef& element, const std::string& member) {
  return GetDateTimeProperty(element, member);
}
double WebPage::GetMemberNumber(const DispatchRef& element, const std::string& member) {
  return GetNumberProperty(element, member);
}
Variant WebPage::GetMemberVariant(const DispatchRef& element, const std::string& member) {
  return GetVariantProperty(element, member);
}
bool WebPage::SetOuterHtml(const DispatchRef& element, const std::string& value) {
  return PutProperty(element, "outerHTML", Variant(value));
}
bool WebPage::SetOuterText(const DispatchRef& element, const std::string& value) {
  return PutProperty(element, "outerText", Variant(value));
}

// clang-format on

}  // namespace jlz::page
