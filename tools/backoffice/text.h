#pragma once
// Byte-level helpers for the GBK text that every page and form post carries.

#include <string>
#include <string_view>

#include "browser/text_rules.h"

namespace backoffice {

// True when `text` is ASCII and GBK double-byte characters only (a lead
// byte and a trail byte, as jlz::text::GbkCharacterWidth pairs them).
bool IsValidGbk(std::string_view text);

// The character, case and escaping rules are the client's own, from a
// header that links nothing (browser/text_rules.h): the pages the client
// reads are made by the same rules it reads them with. Not GLib's
// g_markup_escape_text: the simulator links no GLib, and that function is
// documented for valid UTF-8 text only, while the pages are GBK.
using jlz::text::EqualsIgnoreCase;
using jlz::text::EscapeHtml;

// Re-encodes GBK text as UTF-8. Bytes that are not GBK are copied unchanged.
std::string GbkToUtf8(std::string_view gbk);

// Replaces the trail byte of every GBK double-byte character with 0x7F, which
// no GBK character has there: the text stays the same length but no longer
// decodes.
std::string BreakGbkCharacters(std::string_view gbk);

}  // namespace backoffice
