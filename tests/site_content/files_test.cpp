// The export's and import's file formats: CSV as spreadsheets write and
// read it, cells a spreadsheet would run as formulas, the encodings a file
// may come in, and the JSON text.

#include <gtest/gtest.h>

#include <string>

#include "site_content/csv.h"
#include "site_content/json_text.h"

namespace jlz::site_content {
namespace {

TEST(CsvLine, QuotesOnlyWhatNeedsIt) {
  struct Case {
    CsvRow cells;
    std::string line;
  };
  const Case cases[] = {
      {{"a", "b"}, "a,b\r\n"},
      {{"", ""}, ",\r\n"},
      {{"有,逗号"}, "\"有,逗号\"\r\n"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
      {{"two\r\nlines", "x"}, "\"two\r\nlines\",x\r\n"},
      {{"lf\nonly"}, "\"lf\nonly\"\r\n"},
      {{"<b>标记</b>"}, "<b>标记</b>\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(CsvLine(c.cells), c.line) << c.line;
}

TEST(CsvFormula, GuardedOnWriteAndGivenBackOnRead) {
  struct Case {
    std::string cell;
    std::string written;
  };
  const Case cases[] = {
      {"=1+1", "'=1+1"}, {"+86 10", "'+86 10"},
      {"-5", "'-5"},     {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},   {"'", "''"},
      {"'=x", "''=x"},   {"plain", "plain"},
      {"a=b", "a=b"},    {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GuardFormula(c.cell), c.written) << c.cell;
    EXPECT_EQ(UnguardFormula(GuardFormula(c.cell)), c.cell) << c.cell;
  }
  // A person's own apostrophe before ordinary text stays.
  EXPECT_EQ(UnguardFormula("'abc"), "'abc");
  // The line a spreadsheet reads starts with the apostrophe.
  EXPECT_EQ(CsvLine({"=HYPERLINK(\"x\")"}), "\"'=HYPERLINK(\"\"x\"\")\"\r\n");
}

TEST(ParseCsv, ReadsQuotesCommasAndLineBreaksInsideCells) {
  const CsvTable table = ParseCsv("h1,h2\r\n\"a,b\",\"say \"\"hi\"\"\"\r\n\"line1\r\nline2\",x\nlast,\"\"\n");
  ASSERT_EQ(table.rows.size(), 4u);
  EXPECT_EQ(table.rows[1], (CsvRow{"a,b", "say \"hi\""}));
  EXPECT_EQ(table.rows[2], (CsvRow{"line1\r\nline2", "x"}));
  EXPECT_EQ(table.rows[3], (CsvRow{"last", ""}));
  // The line each row starts on, counting the line break inside a cell.
  EXPECT_EQ(table.lines, (std::vector<std::size_t>{1, 2, 3, 5}));
}

TEST(ParseCsv, RowsKeepTheirOwnWidthAndTheEdgesOfTheText) {
  struct Case {
    std::string text;
    std::vector<std::size_t> widths;
  };
  const Case cases[] = {
      {"a,b\r\nc\r\nd,e,f\r\n", {2, 1, 3}},  // too few and too many cells are the caller's to judge
      {"a,b", {2}},                          // no line break at the end
      {"", {}},
      {"\r\n", {1}},                     // one blank line: one empty cell
      {"\"open,\r\nnever closed", {1}},  // an open quote runs to the end
  };
  for (const Case& c : cases) {
    const CsvTable table = ParseCsv(c.text);
    std::vector<std::size_t> widths;
    for (const CsvRow& row : table.rows) widths.push_back(row.size());
    EXPECT_EQ(widths, c.widths) << c.text;
  }
}

TEST(ParseCsv, WritesAndReadsBackEveryCell) {
  const CsvRow cells = {"=1", "a,\"b\"\r\nc", "", "'", "中文，全角", std::string(1, '\0') + "nul"};
  const CsvTable table = ParseCsv(CsvLine(cells));
  ASSERT_EQ(table.rows.size(), 1u);
  CsvRow read;
  for (const std::string& cell : table.rows[0]) read.push_back(UnguardFormula(cell));
  EXPECT_EQ(read, cells);
}

TEST(ParseCsv, ATenMegabyteCellComesWhole) {
  const std::string big(10u << 20, 'x');
  const CsvTable table = ParseCsv("title,content\r\nshort,\"" + big + "\"\r\n");
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[1][1].size(), big.size());
}

TEST(DetectEncoding, MarkedPlainAndGbk) {
  struct Case {
    std::string bytes;
    TextEncoding encoding;
    std::string rest;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF标题", TextEncoding::Utf8, "标题"},
      {"标题", TextEncoding::Utf8, "标题"},
      {"ascii only", TextEncoding::Utf8, "ascii only"},
      {"\xB1\xEA\xCC\xE2", TextEncoding::Gbk, "\xB1\xEA\xCC\xE2"},  // 标题 in GBK
      {"ok\xE4\xB8", TextEncoding::Gbk, "ok\xE4\xB8"},              // a UTF-8 sequence cut short
  };
  for (const Case& c : cases) {
    std::string_view bytes = c.bytes;
    EXPECT_EQ(DetectEncoding(bytes), c.encoding) << c.bytes;
    EXPECT_EQ(bytes, c.rest);
  }
}

TEST(JsonWriter, EscapesWhatJsonAsksAndNestsReadably) {
  JsonWriter json;
  json.BeginObject();
  json.Key("text");
  json.Text("a\"b\\c\r\n\t\x01 中文 </script>");
  json.Key("count");
  json.Number(-12);
  json.Key("empty");
  json.BeginArray();
  json.EndArray();
  json.Key("list");
  json.BeginArray();
  json.BeginObject();
  json.EndObject();
  json.Number(1);
  json.EndArray();
  json.EndObject();
  EXPECT_EQ(json.str(),
            "{\n"
            "  \"text\": \"a\\\"b\\\\c\\r\\n\\t\\u0001 中文 </script>\",\n"
            "  \"count\": -12,\n"
            "  \"empty\": [],\n"
            "  \"list\": [\n"
            "    {},\n"
            "    1\n"
            "  ]\n"
            "}\n");
}

}  // namespace
}  // namespace jlz::site_content
