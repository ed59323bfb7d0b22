#pragma once
// The program's text (GBK) and the engine's (UTF-8) across the bridge. Most
// member names and many values are ASCII, which is the same in both, so
// they skip the converter.

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/gtk/text.h"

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

}  // namespace jlz::webkit
