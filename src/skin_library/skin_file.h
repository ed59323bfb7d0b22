#pragma once
// The skin file's format, read without the toolkit, and the check that a
// stylesheet is fit to reach GTK's CSS parser, which over-reads on some
// malformed input (a stylesheet ending inside a comment, for one).
//
// Skin file: the four bytes ".SHE", a 16-bit little-endian version (1), a
// 32-bit little-endian length, and that many bytes of UTF-8 stylesheet.

#include <optional>
#include <string>
#include <string_view>

namespace skinlib {

// Larger skin files are refused unread.
inline constexpr std::size_t kMaxSkinFileBytes = std::size_t{256} * 1024;

// The bytes of a plain file at `path` (not a link, a FIFO or a device, which
// could point elsewhere or block), at most kMaxSkinFileBytes; nothing otherwise.
std::optional<std::string> ReadSkinFile(const char* path);

// The stylesheet of a well-formed skin file whose stylesheet passes
// StylesheetAcceptable; nothing otherwise.
std::optional<std::string> StylesheetOf(std::string_view file);

// Valid UTF-8 of printable characters (tab, line breaks and form feed
// allowed), every comment and quoted string closed, braces, brackets and
// parentheses balanced and properly nested outside them, no escape at the end.
bool StylesheetAcceptable(std::string_view css);

// The stylesheet without its comments ("/*" to the next "*/", or to the end
// when none closes it); the look and the scoping of rules both read it so.
std::string WithoutComments(std::string_view css);

}  // namespace skinlib
