#pragma once
// Byte-level helpers for the GBK text that every page and form post carries.

#include <string>
#include <string_view>

namespace backoffice {

// True when `text` is ASCII and GBK double-byte characters only: a lead byte
// 0x81-0xFE followed by a trail byte 0x40-0xFE other than 0x7F.
bool IsValidGbk(std::string_view text);

// Escapes &, <, >, " and ' for HTML text and attribute values. All five are
// below 0x40, so no GBK trail byte is ever mistaken for one of them.
// The one helper every page of the simulator escapes with. Not GLib's
// g_markup_escape_text: the simulator links no GLib, and that function is
// documented for valid UTF-8 text only, while the pages are GBK; this one
// works byte by byte, which is safe for GBK by the reason above.
std::string EscapeHtml(std::string_view text);

// Compares ASCII case-insensitively, as the web server compares script names.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Re-encodes GBK text as UTF-8. Bytes that are not GBK are copied unchanged.
std::string GbkToUtf8(std::string_view gbk);

// Replaces the trail byte of every GBK double-byte character with 0x7F, which
// no GBK character has there: the text stays the same length but no longer
// decodes.
std::string BreakGbkCharacters(std::string_view gbk);

}  // namespace backoffice
