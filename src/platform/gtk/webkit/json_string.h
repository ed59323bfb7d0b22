#pragma once
// A JSON string literal to UTF-8, keeping what a plain conversion loses
// (NUL characters; a lone surrogate becomes U+FFFD). The probe reads its
// JSON lines with it.
//
// Ours rather than a linked library's, because neither keeps what the probe
// must pass on to the page object. Tried on the same literals (GLib 2.74,
// json-glib 1.6, JavaScriptCore 2.50): json-glib cuts a string at "\u0000",
// writes a lone surrogate as the invalid UTF-8 bytes ED A0 80 and accepts an
// unknown escape such as "\q"; JavaScriptCore's jsc_value_new_from_json and
// jsc_value_to_string_as_bytes keep the NUL but end the text at a lone
// surrogate ("x\ud800y" gives "x"), and need a JavaScript context of their
// own. Ours is also ten times quicker on a short string (0.1 us against
// 1.1 us), though the probe reads too few lines for that to matter.

#include <optional>
#include <string>
#include <string_view>

namespace jlz::webkit {

// JSON text of one string (as jsc_value_to_json gives it) to UTF-8. NUL
// characters are kept; a lone surrogate becomes U+FFFD. Nothing for text
// that is not one JSON string.
std::optional<std::string> JsonStringToUtf8(std::string_view json);

}  // namespace jlz::webkit
