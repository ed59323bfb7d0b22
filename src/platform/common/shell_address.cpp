/*
 * Prepares addresses for the desktop, for display and for logs. AddressForDesktop refuses
 * over-long addresses and, for "mailto:", keeps only the subject and body fields. ShownAddress
 * cuts an address to kShownAddressBytes. WithoutQueries uses NextAddress to find each address in a
 * line, copies the text between addresses, and writes each address without its query or fragment,
 * cut as ShownAddress cuts it.
 */
#include "platform/common/shell_address.h"

#include <algorithm>
#include <array>

#include "browser/text_rules.h"

namespace jlz::common {
namespace {

constexpr std::string_view kMailto = "mailto:";
constexpr std::array kKeptMailFields{std::string_view("subject"), std::string_view("body")};

// "subject=..." keeps its place when its name is one of the kept fields.
bool KeptMailField(std::string_view field) {
  const std::string_view name = field.substr(0, field.find('='));
  return std::any_of(kKeptMailFields.begin(), kKeptMailFields.end(),
                     [&](std::string_view kept) { return text::EqualsIgnoreCase(name, kept); });
}

std::string KeptMailFields(std::string_view address) {
  const size_t query = address.find('?');
  std::string kept(address.substr(0, query));
  char separator = '?';
  // Each pass starts at a '?' or '&' and takes the field up to the next '&'. For example,
  // "mailto:a@b?cc=x&Subject=hi" gives "mailto:a@b?Subject=hi", because the first kept field gets
  // '?' and later ones get '&'. With no '?', the loop never runs.
  for (size_t at = query; at != std::string_view::npos && at < address.size();) {
    const size_t end = address.find('&', at + 1);
    const std::string_view field = address.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
    if (KeptMailField(field)) {
      kept += separator;
      kept += field;
      separator = '&';
    }
    at = end;
  }
  return kept;
}

bool SchemeCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

// Where the next address in `line` from `from` starts, or npos.
size_t NextAddress(std::string_view line, size_t from) {
  size_t start = std::string_view::npos;
  const size_t separator = line.find("://", from);
  if (separator != std::string_view::npos) {
    // Backs up over the scheme's letters, digits, '+', '-' and '.', but never past `from`.
    start = separator;
    while (start > from && SchemeCharacter(line[start - 1])) --start;
  }
  // A "mailto:" found before the "://" address is returned first, so addresses come out in line
  // order.
  for (size_t at = from; at < line.size() && at < start; ++at) {
    if (text::StartsIgnoreCase(line.substr(at), kMailto)) return at;
  }
  return start;
}

}  // namespace

std::optional<std::string> AddressForDesktop(std::string_view address) {
  if (address.size() > kDesktopAddressMaxBytes) return std::nullopt;
  if (text::StartsIgnoreCase(address, kMailto)) return KeptMailFields(address);
  return std::string(address);
}

std::string ShownAddress(std::string_view address) {
  if (address.size() <= kShownAddressBytes) return std::string(address);
  return std::string(address.substr(0, kShownAddressBytes)) + "...";
}

std::string WithoutQueries(std::string_view line) {
  std::string out;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = NextAddress(line, at);
    if (start == std::string_view::npos) break;
    // The address ends at whitespace, a quote, an angle bracket or the end of the line.
    const size_t end = std::min(line.find_first_of(" \t\r\n\"'<>", start), line.size());
    const std::string_view address = line.substr(start, end - start);
    out += line.substr(at, start - at);
    out += ShownAddress(address.substr(0, address.find_first_of("?#")));
    at = end;
  }
  // Text after the last address is copied unchanged.
  if (at < line.size()) out += line.substr(at);
  return out;
}

}  // namespace jlz::common
