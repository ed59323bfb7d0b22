/*
 * Edit-box rules over GBK text: ApplyEditRules walks the text a character at a time and keeps what
 * the filter allows, taking or dropping two-byte characters whole. LimitToBytes then cuts the
 * result at a character boundary. WholeNumberText reads and clamps a number on its own.
 */
#include "platform/edit_rules.h"

#include <cstdint>
#include <limits>

#include "browser/text_rules.h"

namespace jlz::platform {

bool FilterAccepts(InputFilter filter, unsigned char typed) {
  if (filter == InputFilter::Any || typed < 0x20 || typed == 0x7F) return true;
  return (typed >= '0' && typed <= '9') || typed == '-';
}

std::string LimitToBytes(std::string_view text, int max_bytes) {
  // A limit of 0 or less, or text already short enough, comes back whole; with limit 3 and a
  // two-byte character at offset 2, the loop stops at end 2, since 2 + 2 > 3.
  if (max_bytes <= 0 || text.size() <= static_cast<size_t>(max_bytes)) return std::string(text);
  size_t end = 0;
  while (end < text.size()) {
    const size_t width = text::GbkCharacterWidth(text, end);
    if (end + width > static_cast<size_t>(max_bytes)) break;
    end += width;
  }
  return std::string(text.substr(0, end));
}

std::string ApplyEditRules(const EditOptions& options, std::string_view text) {
  std::string kept;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (text::GbkCharacterWidth(text, i) == 2) {
      // A Chinese character is never a digit: the filter refuses it whole.
      if (options.filter == InputFilter::Any) kept.append(text.substr(i, 2));
      ++i;
      continue;
    }
    if (FilterAccepts(options.filter, byte)) kept.push_back(static_cast<char>(byte));
  }
  return LimitToBytes(kept, options.max_bytes);
}

std::string WholeNumberText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at 2^32 keeps long digit runs from overflowing and still lies past both int32 ends,
    // so the clamps below give 2147483647 or -2147483648.
    if (value > std::int64_t{1} << 32) value = std::int64_t{1} << 32;  // far past either end of the range
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) value = std::numeric_limits<std::int32_t>::min();
  return value == 0 ? std::string() : std::to_string(value);
}

}  // namespace jlz::platform
