// The stylesheet check that stands before GTK's CSS parser: what a skin of
// ours holds passes, and what could trip the parser or is no stylesheet at
// all is refused.

#include "resources/skinlib/skin_file.h"

#include <gtest/gtest.h>

#include <string>

namespace skinlib {
namespace {

TEST(StylesheetCheck, AcceptsStylesheetsAndRefusesWhatCouldTripTheParser) {
  struct Case {
    const char* what;
    std::string css;
    bool accepted;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"rules, comments, strings, functions",
       "/* c */ a > b:hover { x: linear-gradient(to bottom, #fff, #000); }"
       " c[d=\"}\"] { content: 'a /* b'; } e { f: \"\\\"\"; }",
       true},
      {"Chinese text in a string", "a { font-family: \"文泉驿\"; }", true},
      {"tabs and line breaks", "a {\r\n\tb: c;\f}", true},
      {"a comment left open", "window { color: #000; }\n/* never closed", false},
      {"a lone comment opener", "/*", false},
      {"a brace left open", "a { b: c;", false},
      {"a brace closed twice", "a { b: c; } }", false},
      {"crossed nesting", "a { b: f( } )", false},
      {"a string left open", "a { content: \"open; }", false},
      {"a line break in a string", "a { content: \"x\ny\"; }", false},
      {"an escape at the end", "a { b: c; } \\", false},
      {"NUL", std::string("a { }\0", 6), false},
      {"a control character", "a { b: \x01; }", false},
      {"DEL", "a { b: \x7f; }", false},
      {"invalid UTF-8", "a { b: \xff; }", false},
      {"an overlong form", "a { b: \xc0\xaf; }", false},
      {"a surrogate", "a { b: \xed\xa0\x80; }", false},
      {"a truncated sequence", "a { b: \xe6\x96", false},
      {"nesting beyond bound", std::string(100, '(') + std::string(100, ')'), false},
      {"longer than a skin may be", std::string(kMaxSkinFileBytes + 1, ' '), false},
  };
  for (const Case& c : cases) EXPECT_EQ(StylesheetAcceptable(c.css), c.accepted) << c.what;
}

TEST(StylesheetCheck, TheSkinFileCarriesOnlyAnAcceptableStylesheet) {
  const auto file = [](const std::string& css) {
    std::string bytes = ".SHE\x01";
    bytes += '\0';
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((css.size() >> shift) & 0xFF);
    return bytes + css;
  };
  EXPECT_EQ(StylesheetOf(file("a { b: c; }")), std::optional<std::string>("a { b: c; }"));
  EXPECT_EQ(StylesheetOf(file("a { b: c; } /*")), std::nullopt);
  EXPECT_EQ(StylesheetOf(file("a { b: c; }").substr(0, 14)), std::nullopt);
}

}  // namespace
}  // namespace skinlib
