#pragma once
// A JSON string literal to UTF-8, keeping what a plain conversion loses
// (NUL characters; a lone surrogate becomes U+FFFD). The probe reads its
// JSON lines with it.

#include <optional>
#include <string>
#include <string_view>

namespace jlz::webkit {

// JSON text of one string (as jsc_value_to_json gives it) to UTF-8. NUL
// characters are kept; a lone surrogate becomes U+FFFD. Nothing for text
// that is not one JSON string.
std::optional<std::string> JsonStringToUtf8(std::string_view json);

}  // namespace jlz::webkit
