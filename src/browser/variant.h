#pragma once
// An automation value: what a member of the page's object model reads as,
// and what is passed to it. The conversions between the kinds follow the
// automation rules (true reads as -1, text parses as a number, a number
// prints with up to 13 significant digits, dates are automation dates) and
// live here once, so every host converts alike.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "browser/dispatch_ref.h"

namespace jlz::browser {

// An automation date: days since 1899-12-30 00:00, the fraction the time of day.
struct DateTime {
  double days = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// A null value (VT_NULL): what a member reads as when it holds no value,
// unlike an empty one (VT_EMPTY), which is a value not yet given.
struct NullValue {
  friend bool operator==(const NullValue&, const NullValue&) = default;
};

// An error value (VT_ERROR) with its status code, such as the one that
// stands for an optional argument left out (DISP_E_PARAMNOTFOUND).
struct ErrorValue {
  std::int32_t code = 0;
  friend bool operator==(const ErrorValue&, const ErrorValue&) = default;
};

// The kinds in the order of Variant's alternatives.
enum class VariantType { Empty, Int32, Double, Bool, Text, DateTime, Object, Null, Error };

class Variant {
 public:
  Variant() = default;
  explicit Variant(std::int32_t v) : value_(v) {}
  explicit Variant(double v) : value_(v) {}
  explicit Variant(bool v) : value_(v) {}
  explicit Variant(std::string v) : value_(std::move(v)) {}
  explicit Variant(const char* v) : value_(std::string(v)) {}
  explicit Variant(DateTime v) : value_(v) {}
  explicit Variant(DispatchRef v) : value_(std::move(v)) {}
  explicit Variant(NullValue v) : value_(v) {}
  explicit Variant(ErrorValue v) : value_(v) {}

  VariantType Type() const { return static_cast<VariantType>(value_.index()); }
  bool IsEmpty() const { return Type() == VariantType::Empty; }

  // Each conversion yields nothing when the value cannot become that kind.
  // Empty becomes 0, false or empty text; null and error values, like
  // objects, become nothing but themselves, as the system's conversions
  // refuse them with a type mismatch.
  std::optional<double> ToNumber() const;
  std::optional<std::int32_t> ToInt32() const;
  std::optional<bool> ToBool() const;
  std::optional<std::string> ToText() const;
  std::optional<DateTime> ToDateTime() const;
  DispatchRef ToObject() const;

  // The raw value, for hosts that marshal it and for tests.
  template <typename T>
  const T* As() const {
    return std::get_if<T>(&value_);
  }

  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  std::variant<std::monostate, std::int32_t, double, bool, std::string, DateTime, DispatchRef, NullValue, ErrorValue>
      value_;
};

// Text of a number as automation prints it: at most 13 significant digits,
// no exponent for ordinary magnitudes, no trailing zeros.
std::string NumberToText(double value);

// Parses text as a number the way automation does: surrounding blanks are
// allowed, anything else after the number is not, and text that names no
// finite number ("nan", "inf", "1e999") is no number.
std::optional<double> TextToNumber(std::string_view text);

// Calendar form of an automation date, "YYYY-MM-DD HH:MM:SS".
std::string DateTimeToText(DateTime value);
std::optional<DateTime> TextToDateTime(std::string_view text);
DateTime MakeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace jlz::browser
