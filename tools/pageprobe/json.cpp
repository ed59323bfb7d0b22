#include "json.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace jlz::probe {
namespace {

void AppendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::optional<std::uint32_t> Hex4(std::string_view text) {
  std::uint32_t value = 0;
  if (text.size() < 4) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + 4, value, 16);
  if (error != std::errc() || end != text.data() + 4) return std::nullopt;
  return value;
}

// The string literal at the start of `text` (just after its quote).
std::optional<std::string> ReadString(std::string_view& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return out;
    }
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= text.size()) return std::nullopt;
    static constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
    if (const size_t simple = kFrom.find(text[i]); simple != std::string_view::npos) {
      out += kTo[simple];
      continue;
    }
    if (text[i] != 'u') return std::nullopt;
    auto code = Hex4(text.substr(i + 1));
    if (!code) return std::nullopt;
    i += 4;
    if (*code >= 0xD800 && *code < 0xDC00 && text.substr(i + 1, 2) == "\\u") {
      const auto low = Hex4(text.substr(i + 3));
      if (low && *low >= 0xDC00 && *low < 0xE000) {
        code = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
        i += 6;
      }
    }
    if (*code >= 0xD800 && *code < 0xE000) code = 0xFFFD;  // a lone surrogate
    AppendUtf8(out, *code);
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
    text.remove_prefix(1);
    auto string = ReadString(text);
    if (!string) return std::nullopt;
    rest = text;
    return JsonToken{JsonToken::Kind::String, std::move(*string)};
  }
  for (const auto& [word, kind] : {std::pair{std::string_view("true"), JsonToken::Kind::True},
                                   std::pair{std::string_view("false"), JsonToken::Kind::False},
                                   std::pair{std::string_view("null"), JsonToken::Kind::Null}}) {
    if (text.starts_with(word)) {
      rest = text.substr(word.size());
      return JsonToken{kind, std::string(word)};
    }
  }
  size_t length = 0;
  while (length < text.size() && IsNumberChar(text[length])) ++length;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + length, value);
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
  return error == std::errc() ? std::string(text, end) : "null";
}

}  // namespace jlz::probe
