#pragma once
// The program's text (GBK) and the engine's (UTF-8) across the bridge. Most
// member names and many values are ASCII, which is the same in both, so
// they skip the converter.

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "browser/variant.h"
#include "platform/gtk/text.h"
#include "platform/gtk/webkit/wire.h"

namespace jlz::webkit {

inline bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

inline std::string EngineText(std::string_view gbk) {
  return IsAscii(gbk) ? std::string(gbk) : gtk::ToUtf8(gbk);
}

inline std::string ProgramText(std::string_view utf8) {
  return IsAscii(utf8) ? std::string(utf8) : gtk::ToGbk(utf8);
}

// A value the program hands to the engine, objects aside (they travel as
// handles, which only the caller can tell): nothing for an object.
inline std::optional<wire::Value> EngineValue(const browser::Variant& value) {
  using browser::VariantType;
  switch (value.Type()) {
    case VariantType::Empty:
    case VariantType::Null:
    case VariantType::Error: return std::monostate();
    case VariantType::Int32: return *value.As<std::int32_t>();
    case VariantType::Double: return *value.As<double>();
    case VariantType::Bool: return *value.As<bool>();
    case VariantType::Text: return EngineText(*value.As<std::string>());
    case VariantType::DateTime: return *value.ToText();  // as the original's date-to-text coercion
    case VariantType::Object: break;
  }
  return std::nullopt;
}

// A value from the engine as the program reads it, objects aside (an empty variant).
inline browser::Variant ProgramValue(const wire::Value& value) {
  using browser::Variant;
  if (const auto* text = std::get_if<std::string>(&value)) return Variant(ProgramText(*text));
  if (const auto* number = std::get_if<double>(&value)) {
    // Whole numbers in range read as 32-bit integers, as the original's properties did.
    if (*number >= INT32_MIN && *number <= INT32_MAX && *number == std::trunc(*number)) {
      return Variant(static_cast<std::int32_t>(*number));
    }
    return Variant(*number);
  }
  if (const auto* flag = std::get_if<bool>(&value)) return Variant(*flag);
  if (const auto* i = std::get_if<std::int32_t>(&value)) return Variant(*i);
  return Variant();
}

}  // namespace jlz::webkit
