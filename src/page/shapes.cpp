// The shapes of the list operations, and the shared helpers of page/path.h.
// Every positional operation of the page object reaches its entry through
// Entry, so the position check and its record live here once.

#include <cmath>
#include <limits>

#include "browser/access.h"
#include "page/path.h"
#include "page/web_page.h"

namespace jlz::page {

using namespace browser;

namespace path {

DispatchRef Follow(const DispatchRef& start, std::initializer_list<Step> steps) {
  DispatchRef current;
  const DispatchRef* from = &start;
  for (const Step& step : steps) {
    DispatchRef next = step.kind == Step::Kind::Get ? GetObjectProperty(*from, step.member)
                                                    : CallObjectMethod(*from, step.member, step.args);
    current = std::move(next);  // the previous object goes only once the next is in hand
    from = &current;
  }
  if (from == &start) return start;
  return current;
}

std::int32_t Truncate(double value) {
  if (std::isnan(value)) return 0;
  const double whole = std::trunc(value);
  // A count or size out of range is no answer: the empty value, never the
  // range's end passed off as a real one.
  if (whole < std::numeric_limits<std::int32_t>::min() || whole > std::numeric_limits<std::int32_t>::max()) return 0;
  return static_cast<std::int32_t>(whole);
}

std::int32_t Length(const DispatchRef& collection) {
  return Truncate(GetNumberProperty(collection, "length"));
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace path

const DispatchRef* WebPage::Entry(const ElementList& list, std::int32_t position) {
  if (!CheckPosition(list, position)) return nullptr;
  return &list[static_cast<std::size_t>(position) - 1];
}

std::int32_t WebPage::Count(const ElementList& list) {
  return static_cast<std::int32_t>(list.size());
}

DispatchRef WebPage::EntryRef(const ElementList& list, std::int32_t position) {
  const DispatchRef* entry = Entry(list, position);
  return entry != nullptr ? *entry : DispatchRef();
}

std::string WebPage::EntryText(const ElementList& list, std::int32_t position, std::string_view member) {
  const DispatchRef* entry = Entry(list, position);
  return entry != nullptr ? GetTextProperty(*entry, member) : std::string();
}

DispatchRef WebPage::EntryObject(const ElementList& list, std::int32_t position, std::string_view member) {
  const DispatchRef* entry = Entry(list, position);
  return entry != nullptr ? GetObjectProperty(*entry, member) : DispatchRef();
}

std::int32_t WebPage::EntryWhole(const ElementList& list, std::int32_t position, std::string_view member) {
  const DispatchRef* entry = Entry(list, position);
  return entry != nullptr ? path::Truncate(VariantToNumber(GetVariantProperty(*entry, member))) : 0;
}

std::int32_t WebPage::EntryLength(const ElementList& list, std::int32_t position, std::string_view collection) {
  const DispatchRef* entry = Entry(list, position);
  return entry != nullptr ? path::Length(GetObjectProperty(*entry, collection)) : 0;
}

bool WebPage::EntryChecked(const ElementList& list, std::int32_t position) {
  const DispatchRef* entry = Entry(list, position);
  if (entry == nullptr) return false;
  // "checked" is an automation truth value: true reads as -1.
  const double state = VariantToNumber(GetVariantProperty(*entry, "checked"));
  return std::fabs(state - -1.0) <= 1e-7;
}

void WebPage::CallEntry(const ElementList& list, std::int32_t position, std::string_view method) {
  if (const DispatchRef* entry = Entry(list, position)) CallMethod(*entry, method);
}

void WebPage::PutEntry(const ElementList& list, std::int32_t position, std::string_view member, const Variant& value) {
  if (const DispatchRef* entry = Entry(list, position)) PutProperty(*entry, member, value);
}

std::int32_t WebPage::FindByNameOrId(const ElementList& list, const std::string& text) {
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Per entry "name" goes before "id"; across entries the lower position wins.
    if (GetTextProperty(list[i], "name") == text || GetTextProperty(list[i], "id") == text) {
      return static_cast<std::int32_t>(i + 1);
    }
  }
  return 0;
}

}  // namespace jlz::page
