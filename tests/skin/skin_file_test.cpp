// The stylesheet check that stands before GTK's CSS parser: what a skin of
// ours holds passes, and what could trip the parser or is no stylesheet at
// all is refused.

#include "skin_library/skin_file.h"
#include "skin_library/skin_look.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace skinlib {
namespace {

// The table runs each case through StylesheetAcceptable alone. The accepted cases show that a
// brace, quote or comment opener inside a string does not unbalance the text. A single unclosed
// comment, string, brace or trailing escape refuses the whole stylesheet, as does one bad UTF-8
// sequence or control byte.
TEST(StylesheetCheck, AcceptsStylesheetsAndRefusesWhatCouldTripTheParser) {
  struct Case {
    const char* what;
    std::string css;
    bool accepted;
  };
  // The last two cases pin the limits: a hundred nested open brackets go past the nesting bound,
  // and one byte over kMaxSkinFileBytes is refused even though it is only spaces.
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
  // Builds a skin file by hand: ".SHE", the bytes 0x01 and 0x00, then the stylesheet's length in
  // four bytes, least significant first, then the stylesheet. For "a { b: c; }" (11 bytes) the
  // length bytes are 0B 00 00 00, so the stylesheet starts at byte 10.
  const auto file = [](const std::string& css) {
    std::string bytes = ".SHE\x01";
    bytes += '\0';
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((css.size() >> shift) & 0xFF);
    return bytes + css;
  };
  EXPECT_EQ(StylesheetOf(file("a { b: c; }")), std::optional<std::string>("a { b: c; }"));
  // The framing here is correct, so the refusal comes from the stylesheet check: the comment is
  // left open.
  EXPECT_EQ(StylesheetOf(file("a { b: c; } /*")), std::nullopt);
  // Keeping 14 bytes leaves the 10-byte header plus 4 of the 11 declared stylesheet bytes, so the
  // short body gives no stylesheet.
  EXPECT_EQ(StylesheetOf(file("a { b: c; }").substr(0, 14)), std::nullopt);
}

// Every skin file we ship, read back as the Windows library reads it, gives
// the palette it was made from and the font its stylesheet names.
TEST(SkinLook, EverySkinFileGivesThePaletteItWasMadeFrom) {
  // Each palette line holds a skin name, then entries such as "border=#101112", parsed as hex into
  // 0x101112. Blank lines are skipped, and the skins < 100 test caps how many lines are read.
  std::ifstream palettes(JLZ_SKIN_PALETTES);
  int skins = 0;
  for (std::string line; std::getline(palettes, line) && skins < 100;) {
    std::istringstream words(line);
    std::string name;
    if (!(words >> name)) continue;
    ++skins;
    std::map<std::string, std::uint32_t> palette;
    for (std::string entry; words >> entry;) {
      const size_t equals = entry.find("=#");
      if (equals != std::string::npos)
        palette[entry.substr(0, equals)] = std::stoul(entry.substr(equals + 2), nullptr, 16);
    }
    // File, stylesheet and look are chained through optionals, so a failure at any stage leaves
    // look empty, and the assert names the skin.
    const auto file = ReadSkinFile((std::string(JLZ_SKINS) + "/" + name + ".she").c_str());
    const auto css = file ? StylesheetOf(*file) : std::nullopt;
    const auto look = css ? LookOf(*css) : std::nullopt;
    ASSERT_TRUE(look.has_value()) << name;
    // The palette's menu_bg is checked against the look's header_bg. palette.at throws if a line
    // lacks one of these keys.
    const std::pair<const char*, std::uint32_t> colours[] = {
        {"bg", look->window_bg},          {"fg", look->window_fg},
        {"button_top", look->button_top}, {"button_bottom", look->button_bottom},
        {"button_fg", look->button_fg},   {"border", look->border},
        {"entry_bg", look->entry_bg},     {"entry_fg", look->entry_fg},
        {"accent", look->accent},         {"menu_bg", look->header_bg}};
    for (const auto& [key, found] : colours) EXPECT_EQ(found, palette.at(key)) << name << " " << key;
    ASSERT_FALSE(look->font_families.empty()) << name;
    EXPECT_EQ(look->font_families.front(), "Noto Sans CJK SC") << name;
    EXPECT_EQ(look->font_families.back(), "sans-serif") << name;
    EXPECT_EQ(look->font_points, 9) << name;
  }
  // Requiring exactly 23 named lines means that a missing or empty palette file fails here instead
  // of passing with no skins checked.
  EXPECT_EQ(skins, 23);
}

TEST(SkinLook, AStylesheetWithoutTheWindowsTheButtonsOrTheEntrysColoursGivesNoLook) {
  const std::string window = "window, dialog { background-color: #010203; color: #040506; }\n";
  const std::string button =
      "button { color: #070809; background-image: linear-gradient(to bottom, #0a0b0c, #0d0e0f);"
      " border: 1px solid #101112; }\n";
  const std::string entry = "entry { background-color: #131415; color: #161718; }\n";
  struct Case {
    const char* what;
    std::string css;
    bool gives_look;
  };
  // A look needs a window rule, a button rule and an entry rule. A gradient with one colour, a
  // three-digit colour, or a rule for entry:focus alone gives no look. A rule mentioned only
  // inside a comment is ignored.
  const Case cases[] = {
      {"all three", window + button + entry, true},
      {"in a comment", "/* window, x { } */" + window + button + entry, true},
      {"no window rule", button + entry, false},
      {"no button rule", window + entry, false},
      {"no entry rule", window + button, false},
      {"a gradient of one colour",
       window +
           "button { color: #070809; background-image: linear-gradient(#0a0b0c);"
           " border: 1px solid #101112; }" +
           entry,
       false},
      {"a short colour", window + button + "entry { background-color: #131; color: #161718; }", false},
      {"entry:focus is not entry", window + button + "entry:focus { background-color: #131415; color: #161718; }",
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(LookOf(c.css).has_value(), c.gives_look) << c.what;
  // Where the accent and the header are not named, the border and the window's background stand in.
  const auto look = LookOf(window + button + entry);
  ASSERT_TRUE(look.has_value());
  // With no accent named, the border colour 0x101112 stands in. The header background falls back
  // to the window background 0x010203. With no font rule, the family list is empty and the size is
  // 0.
  EXPECT_EQ(look->accent, 0x101112u);
  EXPECT_EQ(look->header_bg, 0x010203u);
  EXPECT_TRUE(look->font_families.empty());
  EXPECT_EQ(look->font_points, 0);
}

}  // namespace
}  // namespace skinlib
