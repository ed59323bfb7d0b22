// The one crossing between GBK and UTF-8: round trips, characters GBK lacks,
// and byte sequences that are not valid at all.

#include "platform/gtk/text.h"

#include <gtest/gtest.h>

namespace jlz::gtk {
namespace {

std::string U8(const char8_t* text) {
  return reinterpret_cast<const char*>(text);
}

TEST(TextTest, ConvertsBothWays) {
  struct Case {
    std::string gbk;  // GBK bytes: this file's literals are GBK
    std::string utf8;
  };
  const Case cases[] = {
      {"", ""},
      {"abc 123", "abc 123"},
      {"霁蓝舟建站用户端", U8(u8"霁蓝舟建站用户端")},
      {"帐号：", U8(u8"帐号：")},
      {"\x80", U8(u8"€")},  // code page 936's euro sign
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(c.gbk), c.utf8) << c.utf8;
    EXPECT_EQ(ToGbk(c.utf8), c.gbk) << c.utf8;
  }
}

TEST(TextTest, BadOrMissingCharactersBecomeQuestionMarks) {
  struct Case {
    const char* what;
    std::string in;
    bool from_gbk;
    std::string out;
  };
  const Case cases[] = {
      {"a character GBK lacks", U8(u8"a😀b"), false, "a?b"},
      {"invalid UTF-8", "x\xFF\xC3y", false, "x??y"},
      {"UTF-8 cut short", "ok\xE4\xB8", false, "ok??"},
      {"GBK lead byte at the end", "ab\x81", true, "ab?"},
      {"GBK lead byte before a non-trail byte", "\x81 z", true, "? z"},
      {"GBK lead byte before a control byte", "\xB0\x0A", true, "?\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.from_gbk ? ToUtf8(c.in) : ToGbk(c.in), c.out) << c.what;
  }
}

}  // namespace
}  // namespace jlz::gtk
