#include "platform/gtk/webkit/json_string.h"

#include <cstdint>

namespace jlz::webkit {
namespace {

// Picks 1 to 4 bytes by range: 0xE9 gives C3 A9. A joined surrogate pair tops out at 0x10FFFF, so
// 4 bytes always suffice.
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

// The four hex digits after "\u" at `at`, or nothing.
std::optional<std::uint32_t> HexUnit(std::string_view json, size_t at) {
  if (at + 4 > json.size()) return std::nullopt;
  std::uint32_t unit = 0;
  for (size_t i = at; i < at + 4; ++i) {
    const char c = json[i];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    unit = unit * 16 + static_cast<std::uint32_t>(digit);
  }
  return unit;
}

char SimpleEscape(char c) {
  switch (c) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
  }
}

}  // namespace

std::optional<std::string> JsonStringToUtf8(std::string_view json) {
  if (json.size() < 2 || json.front() != '"' || json.back() != '"') return std::nullopt;
  json = json.substr(1, json.size() - 2);
  std::string out;
  out.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\\') {
      out += json[i];
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (++i >= json.size()) return std::nullopt;
    if (json[i] != 'u') {
      const char c = SimpleEscape(json[i]);
      if (c == 0) return std::nullopt;
      out += c;
      continue;
    }
    auto unit = HexUnit(json, i + 1);
    if (!unit) return std::nullopt;
    // Leaves i on the last hex digit, so the loop's ++i steps past it.
    i += 4;
    std::uint32_t code = *unit;
    const bool high = code >= 0xD800 && code < 0xDC00;
    const auto low = high && json.substr(i + 1, 2) == "\\u" ? HexUnit(json, i + 3) : std::nullopt;
    if (low && *low >= 0xDC00 && *low < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
      i += 6;
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    AppendUtf8(out, code);
  }
  return out;
}

}  // namespace jlz::webkit
