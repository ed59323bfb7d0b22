// The edit-box rules every host applies: byte limits counted in GBK that
// never split a character, the digit filter and the whole-number rewrite with
// its clamping. Sources are compiled to GBK, so "中" below is the two bytes
// D6 D0.

#include "platform/edit_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace jlz::platform {
namespace {

TEST(LimitToBytes, CutsBeforeACharacterThatWouldNotFitWhole) {
  struct Case {
    std::string text;
    int max_bytes;
    std::string kept;
  };
  const Case cases[] = {
      {"abcdef", 0, "abcdef"},  // 0 is no limit
      {"abcdef", -1, "abcdef"},
      {"abc", 3, "abc"},
      {"abcd", 3, "abc"},
      {"中文", 4, "中文"},
      {"中文", 3, "中"},
      {"中文", 1, ""},
      {"a中", 2, "a"},
      {"a中b", 3, "a中"},
      // A trail byte may lie in the ASCII range ("\x81\x41") or in the lead
      // range ("\xB0\xA1", 啊): the cut follows characters from the start.
      {"\x81\x41\x81\x41", 3, "\x81\x41"},
      {"a\xB0\xA1\xB0\xA1", 4, "a\xB0\xA1"},
      {"\xB0\xA1\xB0\xA1x", 4, "\xB0\xA1\xB0\xA1"},
      // A lead byte with nothing after it is one byte of its own.
      {"ab\x81", 3, "ab\x81"},
      {"abc\x81", 3, "abc"},
      // So is one before a byte that ends no character (below 0x40, or
      // 0x7F): the cut may fall between them.
      {"ab\x81"
       "1",
       3, "ab\x81"},
      {"ab\xB0\x7F", 3, "ab\xB0"},
      // 0x80 and 0xFF lead no character.
      {"\x80\x80\x80", 2, "\x80\x80"},
      {"\xFF"
       "ab",
       2,
       "\xFF"
       "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LimitToBytes(c.text, c.max_bytes), c.kept)
        << "text of " << c.text.size() << " bytes, limit " << c.max_bytes;
  }
}

TEST(FilterAccepts, DigitsAndMinusOrAnyControlCharacter) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto typed = static_cast<unsigned char>(byte);
    const bool control = byte < 0x20 || byte == 0x7F;
    const bool digit_or_minus = (byte >= '0' && byte <= '9') || byte == '-';
    EXPECT_TRUE(FilterAccepts(InputFilter::Any, typed)) << byte;
    EXPECT_EQ(FilterAccepts(InputFilter::DigitsAndMinus, typed), control || digit_or_minus) << byte;
  }
}

TEST(ApplyEditRules, DropsWhatTheFilterRefusesThenAppliesTheLimit) {
  struct Case {
    EditOptions options;
    std::string text;
    std::string kept;
  };
  const EditOptions digits{.filter = InputFilter::DigitsAndMinus};
  const Case cases[] = {
      {{}, "自由 text", "自由 text"},
      {{.max_bytes = 5}, "帐户名", "帐户"},
      {digits, "1a2-b3", "12-3"},
      {digits, "+1.5e3", "153"},
      // A Chinese character is refused whole: neither of its bytes stays.
      {digits, "1中2", "12"},
      {digits,
       "-\x81\x40"
       "7",
       "-7"},
      {{.max_bytes = 3},
       "a\x81\x40"
       "b",
       "a\x81\x40"},
      // A stray lead byte is refused alone: the digit typed after it stays.
      {digits,
       "\x81"
       "5",
       "5"},
      // The limit counts what the filter kept, not what was typed.
      {{.max_bytes = 3, .filter = InputFilter::DigitsAndMinus}, "1x2y3z4", "123"},
      // Backspace and the clipboard keys are control characters: they pass.
      {digits, "1\b2\x16", "1\b2\x16"},
  };
  for (const Case& c : cases) EXPECT_EQ(ApplyEditRules(c.options, c.text), c.kept) << c.text;
}

TEST(WholeNumberText, ReadsTheLeadingNumberAndClampsItToThirtyTwoBits) {
  struct Case {
    const char* text;
    const char* number;
  };
  const Case cases[] = {
      {"", ""},
      {"0", ""},
      {"-0", ""},
      {"000", ""},
      {"42", "42"},
      {"0042", "42"},
      {"+42", "42"},
      {"-42", "-42"},
      {" \t 42", "42"},  // leading blanks and tabs are skipped
      {"42 43", "42"},   // the rest after the digits is ignored
      {"4-2", "4"},
      {"--4", ""},
      {"-", ""},
      {"abc", ""},
      {"\n42", ""},  // only blanks and tabs lead
      {"2147483647", "2147483647"},
      {"2147483648", "2147483647"},
      {"-2147483648", "-2147483648"},
      {"-2147483649", "-2147483648"},
      // Far more digits than 64 bits hold: still the top of the range.
      {"99999999999999999999999999", "2147483647"},
      {"-99999999999999999999999999", "-2147483648"},
      {"4294967296", "2147483647"},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeNumberText(c.text), c.number) << "\"" << c.text << "\"";
}

}  // namespace
}  // namespace jlz::platform
