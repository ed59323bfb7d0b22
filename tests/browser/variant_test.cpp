// Automation values and their conversions, written once for every host.

#include "browser/variant.h"

#include <clocale>
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace jlz::browser {
namespace {

struct NumberCase {
  Variant value;
  std::optional<double> expected;
};

TEST(Variant, ToNumberFollowsTheAutomationRules) {
  const NumberCase cases[] = {
      {Variant(), 0.0},
      {Variant(true), -1.0},
      {Variant(false), 0.0},
      {Variant(std::int32_t{42}), 42.0},
      {Variant(2.5), 2.5},
      {Variant("  12.5 "), 12.5},
      {Variant("-3"), -3.0},
      {Variant("+7"), 7.0},
      {Variant("12abc"), std::nullopt},
      {Variant(""), std::nullopt},
      {Variant("abc"), std::nullopt},
      // Words that the C library reads as numbers, and a magnitude beyond a
      // double's range, are no numbers: the reads make them the empty 0.
      {Variant("nan"), std::nullopt},
      {Variant("NaN"), std::nullopt},
      {Variant("inf"), std::nullopt},
      {Variant("-Infinity"), std::nullopt},
      {Variant("infinity"), std::nullopt},
      {Variant("1e999"), std::nullopt},
      {Variant("-1e999"), std::nullopt},
      {Variant("1e308"), 1e308},
      {Variant(DateTime{2.25}), 2.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.ToText().value_or("(object)"));
    EXPECT_EQ(c.value.ToNumber(), c.expected);
  }
}

struct TextCase {
  Variant value;
  std::string expected;
};

TEST(Variant, ToTextPrintsNumbersWithThirteenSignificantDigits) {
  const TextCase cases[] = {
      {Variant(), ""},
      {Variant(std::int32_t{-5}), "-5"},
      {Variant(3.0), "3"},
      {Variant(0.1), "0.1"},
      {Variant(1.0 / 3.0), "0.3333333333333"},
      {Variant(1234567890123.0), "1234567890123"},
      {Variant(2.0 / 3.0 * 1000), "666.6666666667"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant("文字"), "文字"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.ToText(), c.expected);
}

// The toolkit sets the user's locale; one with a decimal comma must change
// neither the text of a number nor the number of a text.
TEST(Variant, NumberTextsIgnoreTheLocale) {
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup.sh generates de_DE.UTF-8";
  ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
  const TextCase cases[] = {
      {Variant(1.5), "1.5"},
      {Variant(-0.25), "-0.25"},
      {Variant(1e300), "1E+300"},
      {Variant(1.25e-7), "1.25E-07"},
      {Variant(2.0 / 3.0 * 1000), "666.6666666667"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.ToText(), c.expected);
  EXPECT_EQ(Variant("1.5").ToNumber(), 1.5);
  std::setlocale(LC_NUMERIC, before.c_str());
}

TEST(Variant, BoolReadsTextAndNumbers) {
  EXPECT_EQ(Variant("true").ToBool(), true);
  EXPECT_EQ(Variant("False").ToBool(), false);
  EXPECT_EQ(Variant("0").ToBool(), false);
  EXPECT_EQ(Variant("-1").ToBool(), true);
  EXPECT_EQ(Variant("maybe").ToBool(), std::nullopt);
  EXPECT_EQ(Variant(std::int32_t{2}).ToBool(), true);
  EXPECT_EQ(Variant(0.0).ToBool(), false);
}

TEST(Variant, Int32RoundsHalfToEvenAndRefusesOutOfRange) {
  EXPECT_EQ(Variant(2.5).ToInt32(), 2);
  EXPECT_EQ(Variant(3.5).ToInt32(), 4);
  EXPECT_EQ(Variant(-1.5).ToInt32(), -2);
  EXPECT_EQ(Variant(3e9).ToInt32(), std::nullopt);
  EXPECT_EQ(Variant(std::nan("")).ToInt32(), std::nullopt);
}

TEST(Variant, DatesAreDaysSinceTheEndOf1899) {
  EXPECT_EQ(MakeDateTime(1899, 12, 30).days, 0.0);
  EXPECT_EQ(MakeDateTime(1900, 1, 1).days, 2.0);
  EXPECT_EQ(MakeDateTime(1899, 12, 29, 6).days, -1.25);
  EXPECT_EQ(MakeDateTime(100, 1, 1).days, -657434.0);
  EXPECT_EQ(DateTimeToText(MakeDateTime(100, 1, 1)), "100-01-01 00:00:00");
  EXPECT_EQ(DateTimeToText(MakeDateTime(2024, 2, 29, 13, 4, 5)), "2024-02-29 13:04:05");
  EXPECT_EQ(DateTimeToText(DateTime{-1.25}), "1899-12-29 06:00:00");
  EXPECT_EQ(Variant("2024-02-29 13:04:05").ToDateTime(), MakeDateTime(2024, 2, 29, 13, 4, 5));
  EXPECT_EQ(Variant("2024/2/29").ToDateTime(), MakeDateTime(2024, 2, 29));
  EXPECT_EQ(Variant("2024-13-01").ToDateTime(), std::nullopt);
  EXPECT_EQ(Variant("soon").ToDateTime(), std::nullopt);
}

TEST(Variant, ObjectsConvertOnlyToObjects) {
  const Variant empty_object{DispatchRef()};
  EXPECT_EQ(empty_object.Type(), VariantType::Object);
  EXPECT_EQ(empty_object.ToNumber(), std::nullopt);
  EXPECT_EQ(empty_object.ToText(), std::nullopt);
  EXPECT_TRUE(Variant("x").ToObject().IsEmpty());
}

// Null and error values are kinds of their own: unlike empty, which reads as
// 0, false and empty text, they convert to nothing, so a member that reads
// as null gives the soft failure's empty value and not a made-up zero.
TEST(Variant, NullAndErrorStayApartFromEmpty) {
  const Variant values[] = {Variant(NullValue{}), Variant(ErrorValue{-2147352572})};
  for (const Variant& value : values) {
    SCOPED_TRACE(static_cast<int>(value.Type()));
    EXPECT_FALSE(value.IsEmpty());
    EXPECT_EQ(value.ToNumber(), std::nullopt);
    EXPECT_EQ(value.ToInt32(), std::nullopt);
    EXPECT_EQ(value.ToBool(), std::nullopt);
    EXPECT_EQ(value.ToText(), std::nullopt);
    EXPECT_EQ(value.ToDateTime(), std::nullopt);
    EXPECT_TRUE(value.ToObject().IsEmpty());
    EXPECT_NE(value, Variant());
  }
  EXPECT_EQ(Variant(NullValue{}).Type(), VariantType::Null);
  EXPECT_EQ(Variant(ErrorValue{7}).Type(), VariantType::Error);
  EXPECT_EQ(Variant(ErrorValue{7}).As<ErrorValue>()->code, 7);
  EXPECT_NE(Variant(ErrorValue{7}), Variant(ErrorValue{8}));
}

}  // namespace
}  // namespace jlz::browser
