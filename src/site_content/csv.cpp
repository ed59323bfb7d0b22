/*
 * Writes and reads spreadsheet-style CSV. CsvLine guards each cell against formulas and quotes it
 * when needed. ParseCsv is a single pass that tracks whether it is inside quotes and records the
 * line each row starts on. DetectEncoding walks the bytes as UTF-8 sequences and calls the text
 * GBK at the first run that is not one.
 */
#include "site_content/csv.h"

namespace jlz::site_content {

namespace {

bool StartsFormula(std::string_view cell) {
  return !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
}

bool NeedsQuotes(std::string_view cell) {
  // Checked on the guarded cell; the apostrophe itself never forces quotes.
  return cell.find_first_of(",\"\r\n") != std::string_view::npos;
}

// The length of the UTF-8 sequence starting at `text[at]`, or 0 when the
// bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  if (lead < 0x80) return 1;
  // 0xC0, 0xC1 and bytes from 0xF5 up are no lead byte and give 0.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  // A sequence cut off by the end of the text is not UTF-8.
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string GuardFormula(std::string_view cell) {
  if (StartsFormula(cell) || cell.starts_with('\'')) return "'" + std::string(cell);
  return std::string(cell);
}

std::string UnguardFormula(std::string_view cell) {
  // Only an apostrophe GuardFormula would have added is removed: "'=A1" gives "=A1" and "''x"
  // gives "'x", but "'abc" stays whole.
  if (cell.size() >= 2 && cell.front() == '\'' && (StartsFormula(cell.substr(1)) || cell[1] == '\'')) {
    cell.remove_prefix(1);
  }
  return std::string(cell);
}

std::string CsvLine(const CsvRow& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    const std::string cell = GuardFormula(cells[i]);
    if (!NeedsQuotes(cell)) {
      line += cell;
      continue;
    }
    line += '"';
    // Inside the quotes each quote is doubled: a"b becomes "a""b".
    for (char c : cell) line += c == '"' ? std::string("\"\"") : std::string(1, c);
    line += '"';
  }
  return line + "\r\n";
}

CsvTable ParseCsv(std::string_view text) {
  CsvTable table;
  CsvRow row;
  std::string cell;
  bool quoted = false;
  bool row_started = false;
  std::size_t line = 1;
  auto end_row = [&] {
    row.push_back(std::move(cell));
    cell.clear();
    table.rows.push_back(std::move(row));
    row.clear();
    row_started = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A row's start line is noted at its first character, before this character's newline is
    // counted.
    if (!row_started) table.lines.push_back(line);
    row_started = true;
    // Counted before the quote test, so a line break inside a quoted cell still moves the count on
    // for later rows.
    if (c == '\n') ++line;
    if (quoted) {
      if (c != '"') {
        cell += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      cell.clear();
    } else if (c == '\r' || c == '\n') {
      // CR LF ends one row. The LF is skipped here and counted, since the count above saw only the
      // CR.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
        ++line;
      }
      end_row();
    } else {
      cell += c;
    }
  }
  // Text without a final line break still yields its last row. Text ending in one adds no empty
  // row, since row_started is false then.
  if (row_started) end_row();
  return table;
}

TextEncoding DetectEncoding(std::string_view& bytes) {
  // The mark is also stripped from the caller's view of the bytes.
  if (bytes.starts_with(kUtf8Mark)) {
    bytes.remove_prefix(kUtf8Mark.size());
    return TextEncoding::Utf8;
  }
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, i);
    if (length == 0) return TextEncoding::Gbk;
    i += length;
  }
  // Empty or pure ASCII input counts as UTF-8.
  return TextEncoding::Utf8;
}

}  // namespace jlz::site_content
