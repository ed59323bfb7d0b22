#pragma once
// The little JSON the page probe speaks: the values of its input lines
// (strings, numbers, true, false, null) and the text of its answers.

#include <optional>
#include <string>
#include <string_view>

namespace jlz::probe {

// One JSON value at the start of `text`, kept as its UTF-8 text (for a
// string) or its spelling (for the rest); `rest` is what follows it.
struct JsonToken {
  enum class Kind { String, Number, True, False, Null } kind;
  std::string text;
};
std::optional<JsonToken> ReadJsonToken(std::string_view text, std::string_view& rest);

// A JSON string literal holding `utf8`.
std::string JsonQuote(std::string_view utf8);
// A JSON number, or null for a value JSON cannot spell.
std::string JsonNumber(double value);

}  // namespace jlz::probe
