#pragma once
// Strings leave the engine in their JSON form, which keeps what the plain
// conversion loses (NUL characters, lone surrogates); this turns that form
// into the UTF-8 the channel carries.

#include <optional>
#include <string>
#include <string_view>

namespace jlz::webkit {

// JSON text of one string (as jsc_value_to_json gives it) to UTF-8. NUL
// characters are kept; a lone surrogate becomes U+FFFD. Nothing for text
// that is not one JSON string.
std::optional<std::string> JsonStringToUtf8(std::string_view json);

}  // namespace jlz::webkit
