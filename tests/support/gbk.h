/*
 * Converts text between UTF-8 and GBK with iconv and reads tab-separated UTF-8 fixture tables into
 * GBK cells, so that a test can compare fixture values with the program's own texts byte for byte.
 * Convert does the work for both directions, and the table reader calls it once per cell.
 */
#pragma once
// Test-side text helpers: fixtures are UTF-8 files, the program's texts GBK.

#include <iconv.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace jlz::testing {

inline std::string Convert(const std::string& text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string in = text;
  // Three output bytes per input byte plus slack is ample: a two-byte GBK character becomes at
  // most three UTF-8 bytes, and UTF-8 to GBK only shrinks.
  std::string out(in.size() * 3 + 8, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t src_left = in.size(), dst_left = out.size();
  const size_t result = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  // An invalid or incomplete sequence throws, naming the input, rather than returning a partial
  // result.
  if (result == static_cast<size_t>(-1)) throw std::runtime_error("text does not convert: " + text);
  out.resize(out.size() - dst_left);
  return out;
}

inline std::string Utf8ToGbk(const std::string& utf8) {
  return Convert(utf8, "GBK", "UTF-8");
}
inline std::string GbkToUtf8(const std::string& gbk) {
  return Convert(gbk, "UTF-8", "GBK");
}

// The rows of a tab-separated UTF-8 file, converted to GBK; lines starting
// with "#" are comments.
inline std::vector<std::vector<std::string>> ReadGbkTable(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream cells_in(line);
    std::string cell;
    while (std::getline(cells_in, cell, '\t')) cells.push_back(Utf8ToGbk(cell));
    // getline drops the empty last cell after a trailing tab, so it is added back: "a\tb\t" gives
    // three cells, "a", "b" and "".
    if (!line.empty() && line.back() == '\t') cells.emplace_back();
    rows.push_back(cells);
  }
  return rows;
}

}  // namespace jlz::testing
