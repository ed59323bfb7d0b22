/*
 * Checks a skin file's header and its stylesheet text, and strips comments from a stylesheet.
 * StylesheetOf reads the ten-byte header, requires its length field to equal the bytes that
 * follow, and hands the rest to StylesheetAcceptable. That function first runs PrintableText,
 * which walks the text one UTF-8 sequence at a time, and then makes one pass that tracks escapes,
 * comments, quoted strings and a stack of expected closers. WithoutComments stands apart and is
 * called by the readers of an already checked stylesheet.
 */
#include "skin_library/skin_file.h"

#include <cstdint>
#include <vector>

namespace skinlib {
namespace {

constexpr std::size_t kHeaderSize = 10;
// Nesting deeper than this is no skin of ours.
constexpr std::size_t kMaxNesting = 64;

std::uint32_t Read32(std::string_view b, std::size_t at) {
  // The top byte is widened to 32 bits before its 24-bit shift; the lower three fit in int as
  // promoted. Bytes 05 00 00 00 give 5.
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

// The length of the UTF-8 sequence at `at` if it is a valid one (shortest
// form, no surrogate, at most U+10FFFF); 0 otherwise.
std::size_t Utf8Length(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(at);
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) return 1;
  // Leads 0x80 to 0xC1 (continuation bytes and the overlong two-byte leads) and 0xF5 to 0xFF are
  // refused here.
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2, code = lead & 0x1Fu;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3, code = lead & 0x0Fu;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4, code = lead & 0x07u;
  else
    return 0;
  if (at + length > s.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3Fu);
  }
  // A two-byte form is always shortest because its lead is at least 0xC2; E0 80 80 decodes to 0
  // and is refused as overlong.
  const bool shortest = (length == 3 && code >= 0x800) || (length == 4 && code >= 0x10000) || length == 2;
  if (!shortest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool PrintableText(std::string_view css) {
  for (std::size_t at = 0; at < css.size();) {
    const auto c = static_cast<std::uint8_t>(css[at]);
    // Only the first byte of each sequence reaches this test, since at advances by whole
    // sequences; control characters other than tab, line feed, carriage return and form feed are
    // refused, and so is DEL.
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F) return false;
    const std::size_t length = Utf8Length(css, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace

std::optional<std::string> StylesheetOf(std::string_view file) {
  if (file.size() < kHeaderSize || file.substr(0, 4) != ".SHE") return std::nullopt;
  const unsigned version = static_cast<std::uint8_t>(file[4]) | static_cast<std::uint8_t>(file[5]) << 8;
  // The length must match exactly. A 15-byte file needs 5 here, and trailing or missing bytes
  // refuse the file.
  if (version != 1 || Read32(file, 6) != file.size() - kHeaderSize) return std::nullopt;
  std::string css(file.substr(kHeaderSize));
  if (!StylesheetAcceptable(css)) return std::nullopt;
  return css;
}

bool StylesheetAcceptable(std::string_view css) {
  if (css.size() > kMaxSkinFileBytes || !PrintableText(css)) return false;
  std::vector<char> open;  // the closers expected, innermost last
  for (std::size_t at = 0; at < css.size(); ++at) {
    const char c = css[at];
    // An escape skips the next byte, so "\{" neither opens nor closes anything.
    if (c == '\\') {
      if (++at >= css.size()) return false;  // an escape of nothing
    } else if (c == '/' && at + 1 < css.size() && css[at + 1] == '*') {
      const std::size_t end = css.find("*/", at + 2);
      if (end == std::string_view::npos) return false;
      // at is left on the comment's closing '/', and the loop's increment steps past it.
      at = end + 1;
    } else if (c == '"' || c == '\'') {
      // A string ends at its own quote, before the line ends; escapes inside count.
      for (++at; at < css.size() && css[at] != c; ++at) {
        if (css[at] == '\n' || css[at] == '\r' || css[at] == '\f') return false;
        // A backslash skips the next character, so an escaped quote does not end the string and an
        // escaped line break is allowed.
        if (css[at] == '\\') ++at;
      }
      // Running off the end means the string never closed.
      if (at >= css.size()) return false;
    } else if (c == '{' || c == '[' || c == '(') {
      // Deeper nesting refuses the stylesheet rather than growing the stack.
      if (open.size() >= kMaxNesting) return false;
      open.push_back(c == '{' ? '}' : c == '[' ? ']' : ')');
    } else if (c == '}' || c == ']' || c == ')') {
      // A closer must match the innermost opener: "{]" fails.
      if (open.empty() || open.back() != c) return false;
      open.pop_back();
    }
  }
  return open.empty();
}

std::string WithoutComments(std::string_view css) {
  std::string out;
  for (std::size_t at = 0; at < css.size();) {
    const std::size_t open = css.find("/*", at);
    out.append(css.substr(at, open - at));
    if (open == std::string_view::npos) break;
    const std::size_t close = css.find("*/", open + 2);
    // An unclosed comment drops the rest of the text.
    at = close == std::string_view::npos ? css.size() : close + 2;
  }
  return out;
}

}  // namespace skinlib
