#pragma once
// Comma-separated text as spreadsheet programs read and write it: cells
// quoted when they hold a comma, a quote or a line break, quotes doubled,
// lines ended by CR LF. The files the program writes are UTF-8 with a byte
// order mark, so a spreadsheet program opens Chinese text whole; the files
// it reads may be UTF-8 with or without the mark, or GBK.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace jlz::site_content {

using CsvRow = std::vector<std::string>;

inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// One line of cells, CR LF at its end. A cell a spreadsheet would run as a
// formula gets a leading apostrophe (see GuardFormula).
std::string CsvLine(const CsvRow& cells);

// A cell starting with "=", "+", "-", "@", a tab or a carriage return is one
// a spreadsheet may run as a formula; it is written after an apostrophe,
// which the spreadsheet shows as text. A cell already starting with an
// apostrophe gets one more, so that UnguardFormula gives back every cell.
std::string GuardFormula(std::string_view cell);
std::string UnguardFormula(std::string_view cell);

// A parsed file: its rows, and the line each row starts on (from 1), for
// the reasons given to the user.
struct CsvTable {
  std::vector<CsvRow> rows;
  std::vector<std::size_t> lines;
};

// Reads every row; a quote left open runs to the end of the text. An empty
// last line is no row.
CsvTable ParseCsv(std::string_view text);

enum class TextEncoding { Utf8, Gbk };

// The encoding of a file's bytes, and the bytes without a UTF-8 byte order
// mark: UTF-8 when marked or when every byte sequence is UTF-8, GBK otherwise.
TextEncoding DetectEncoding(std::string_view& bytes);

}  // namespace jlz::site_content
