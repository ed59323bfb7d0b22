// The cut of a page's dialog text: whole below its rows, cut with "…" above
// them, never inside a GBK character.

#include <gtest/gtest.h>

#include <string>

#include "platform/common/seam_rules.h"

namespace jlz::common {
namespace {

// The ellipsis as two GBK bytes: a cut text gives up two bytes of its rows to it, so one byte too
// many yields rows × row − 2 letters and the ellipsis, rows × row bytes in all.
const std::string kEllipsis = "\xA1\xAD";
const std::string kChinese = "\xD6\xD0";  // one GBK character, two bytes

// Joins `count` copies with "\n" between them and none after, so `Lines(rows, ...)` is exactly
// `rows` lines.
std::string Lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i > 0 ? "\n" : "") + line;
  return text;
}

std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// A line of row + 1 bytes wraps into two rows, so rows / 2 such lines fill every row. In GBK, rows
// × row / 2 + 1 characters are one too many, and two more go to make room for the ellipsis.
TEST(PageDialogText, IsCutToItsRowsWithAnEllipsisAndKeepsCharactersWhole) {
  const int rows = kPageDialogMaxRows;
  const size_t row = kPageDialogRowBytes;
  struct Case {
    const char* what;
    std::string text;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"short", "hello", "hello"},
      {"as many lines as rows", Lines(rows, "line"), Lines(rows, "line")},
      {"one line more", Lines(rows + 1, "line"), Lines(rows, "line") + kEllipsis},
      {"full rows of one long line", std::string(rows * row, 'x'), std::string(rows * row, 'x')},
      {"one byte more than the rows hold", std::string(rows * row + 1, 'x'),
       std::string(rows * row - 2, 'x') + kEllipsis},
      {"long lines wrap into rows", Lines(rows, std::string(row + 1, 'y')),
       Lines(rows / 2, std::string(row + 1, 'y')) + kEllipsis},
      {"Chinese fills the rows whole", Repeat(kChinese, rows * row / 2 + 1),
       Repeat(kChinese, rows * row / 2 - 1) + kEllipsis},
      {"a row ends before a character that would not fit", "x" + Repeat(kChinese, rows * row),
       // The first row holds 29 characters after the "x", the last 29 before the "…".
       "x" + Repeat(kChinese, (row - 2) / 2 + (rows - 2) * row / 2 + (row - 2) / 2) + kEllipsis},
      {"a cut at a line break leaves no empty last line", Lines(rows, "z") + "\n\n" + "more",
       Lines(rows, "z") + kEllipsis},
      {"a megabyte", std::string(1 << 20, 'm'), std::string(rows * row - 2, 'm') + kEllipsis},
  };
  // `SCOPED_TRACE` names the case in any failure inside the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CutPageDialogText(c.text), c.shown);
  }
}

}  // namespace
}  // namespace jlz::common
