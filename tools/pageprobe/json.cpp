/*
 * Reads and writes the few JSON forms the probe needs. ReadJsonToken takes one value off the front
 * of a line. String literals are bounded by LiteralLength and decoded by webkit::JsonStringToUtf8,
 * the three words are matched by prefix, and numbers are a run of number characters that
 * from_chars must consume whole. JsonQuote and JsonNumber build the text of answers.
 */
#include "json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/gtk/webkit/json_string.h"

namespace jlz::probe {
namespace {

// The length of the string literal at the start of `text`, quotes
// included; nothing when it does not end on this line.
std::optional<size_t> LiteralLength(std::string_view text) {
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // Skips the escaped character, so an escaped quote does not end the literal.
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::nullopt;
}

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

}  // namespace

std::optional<JsonToken> ReadJsonToken(std::string_view text, std::string_view& rest) {
  if (text.empty()) return std::nullopt;
  if (text.front() == '"') {
    const auto length = LiteralLength(text);
    auto string = length ? webkit::JsonStringToUtf8(text.substr(0, *length)) : std::nullopt;
    if (!string) return std::nullopt;
    rest = text.substr(*length);
    return JsonToken{JsonToken::Kind::String, std::move(*string)};
  }
  for (const auto& [word, kind] : {std::pair{std::string_view("true"), JsonToken::Kind::True},
                                   std::pair{std::string_view("false"), JsonToken::Kind::False},
                                   std::pair{std::string_view("null"), JsonToken::Kind::Null}}) {
    // This is a prefix match only: for "truex" it gives True with rest "x", which ReadArguments
    // refuses because rest does not start with a blank.
    if (text.starts_with(word)) {
      rest = text.substr(word.size());
      return JsonToken{kind, std::string(word)};
    }
  }
  size_t length = 0;
  while (length < text.size() && IsNumberChar(text[length])) ++length;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + length, value);
  // The kept text is the original spelling, so "1e3" stays "1e3"; a run such as "1-2" fails
  // because from_chars stops before its end.
  if (length == 0 || error != std::errc() || end != text.data() + length) return std::nullopt;
  rest = text.substr(length);
  return JsonToken{JsonToken::Kind::Number, std::string(text.substr(0, length))};
}

std::string JsonQuote(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  // to_chars without a format writes the shortest spelling that reads back as the same double.
  return error == std::errc() ? std::string(text, end) : "null";
}

}  // namespace jlz::probe
