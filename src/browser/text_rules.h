#pragma once
// The byte rules of the program's text, written once for everyone who
// handles it: where a GBK character starts and ends, ASCII letter case, and
// text as HTML shows it literally. The file sits in the browser seam, the
// lowest floor, so that the program's code, both seams, every host and the
// back-office simulator may include it; it is header-only, so including it
// links nothing of the client.

#include <cstddef>
#include <string>
#include <string_view>

namespace jlz::text {

// A GBK lead byte starts a two-byte character.
constexpr bool IsGbkLeadByte(unsigned char byte) {
  return byte >= 0x81 && byte <= 0xFE;
}

// The bytes a GBK character may end with. 0x7F (DEL) is no trail byte, and
// nothing below 0x40 is: digits, punctuation, quotes, "<", ">" and the
// control bytes are always characters of their own.
constexpr bool IsGbkTrailByte(unsigned char byte) {
  return byte >= 0x40 && byte <= 0xFE && byte != 0x7F;
}

// How many bytes the character at `text[at]` takes: 2 for a lead byte
// followed by a trail byte, 1 otherwise. A lead byte takes the next byte only
// when that is a trail byte, so that a stray lead byte (half a character, a
// cut text) never swallows the ASCII character after it: a cut keeps it, a
// conversion replaces the stray byte alone, and the byte-wise rules above
// 0x40 (the HTML escape below) stay safe on any text.
constexpr std::size_t GbkCharacterWidth(std::string_view text, std::size_t at) {
  const bool paired = at + 1 < text.size() && IsGbkLeadByte(static_cast<unsigned char>(text[at])) &&
                      IsGbkTrailByte(static_cast<unsigned char>(text[at + 1]));
  return paired ? 2 : 1;
}

// ASCII letters folded to lower case; every other byte (GBK included) as it
// is. Not std::tolower, whose answer depends on the C locale of the run.
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string AsciiLowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = AsciiLower(c);
  return lowered;
}

// Whether two texts are equal with ASCII letter case aside, as Windows
// compares names (class and message names, members of an automation object)
// and as a web server compares its script names.
constexpr bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Whether `text` starts with `prefix`, ASCII letter case aside.
constexpr bool StartsIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// `text` as HTML shows it literally, in an element or a quoted attribute:
// &, <, >, " and ' as entities. All five are below 0x40, so byte by byte is
// right for GBK text too: no trail byte is ever taken for one of them.
inline std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace jlz::text
