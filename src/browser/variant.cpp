/*
 * Implements Variant's conversions and the text and date helpers they use. Dates pass through a
 * pair of civil-calendar algorithms that count days since 1970, shifted by the automation epoch.
 * Numbers convert to and from text through to_chars and from_chars, which ignore the C locale.
 * Each To* switch covers every VariantType and sends objects, null and error values to no value.
 */
#include "browser/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "browser/text_rules.h"

namespace jlz::browser {
namespace {

// Only spaces and tabs are trimmed; a newline or other whitespace stays, and the parse that
// follows fails on it.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Days from 1970-01-01 to a civil date (proleptic Gregorian calendar).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // The year is shifted to begin in March, so February's leap day falls last and the month offsets
  // in doy need no leap test. Example: 2000-03-01 gives era 5, yoe 0, doy 0, so 5*146097 - 719468
  // = 11017.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  // The inverse of DaysFromCivil: adding 719468 moves the origin to 0000-03-01, and the final year
  // bump undoes the March-first shift for January and February.
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// The epoch's day count since 1970, -25569; subtracting it turns a 1970-based count into an
// automation day number.
const long long kAutomationEpoch = DaysFromCivil(1899, 12, 30);

}  // namespace

std::string NumberToText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0) return "0";
  // printf's %.13G, without the locale: a desktop with a decimal comma (the
  // toolkit takes the user's locale) must still write "1.5". It keeps no
  // trailing zeros and only switches to an exponent for very large or very
  // small numbers, which automation prints that way too.
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
  // On a conversion error the text is empty; otherwise 0.1 prints as "0.1", and 1e20 as "1E+20"
  // after the case change below.
  std::string text(buffer, error == std::errc() ? end : buffer);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

std::optional<double> TextToNumber(std::string_view text) {
  text = TrimBlanks(text);
  // from_chars takes a leading minus but not a plus, so the plus is removed here; a lone "+" then
  // becomes empty and is refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // "nan", "inf" and "infinity" are words, not numbers; a magnitude beyond
  // the double's range ("1e999") is refused above.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

DateTime MakeDateTime(int year, int month, int day, int hour, int minute, int second) {
  const long long days =
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kAutomationEpoch;
  // The time of day as a fraction of a day: 06:00 gives 21600 / 86400 = 0.25.
  const double time = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // Automation dates before the epoch keep a positive time of day: -1.25 is
  // 1899-12-29 06:00.
  return DateTime{days < 0 ? static_cast<double>(days) - time : static_cast<double>(days) + time};
}

std::string DateTimeToText(DateTime value) {
  const double whole = std::trunc(value.days);
  const double fraction = std::fabs(value.days - whole);
  // The time comes from the fraction's magnitude, since negative dates store it subtracted.
  // Rounding to whole seconds can reach 86400, as with 0.9999999 days, and the next step carries
  // that into the day.
  long long seconds = std::llround(fraction * 86400.0);
  long long days = static_cast<long long>(whole);
  // The carry moves away from zero, following the stored sign: -0.9999999 truncates to day 0, then
  // carries to day -1 at 00:00:00.
  if (seconds >= 86400) {
    seconds -= 86400;
    days += value.days < 0 ? -1 : 1;
  }
  long long y = 0;
  unsigned m = 0, d = 0;
  CivilFromDays(days + kAutomationEpoch, y, m, d);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%lld-%02u-%02u %02lld:%02lld:%02lld", y, m, d, seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return buffer;
}

std::optional<DateTime> TextToDateTime(std::string_view text) {
  text = TrimBlanks(text);
  int parts[6] = {0, 0, 0, 0, 0, 0};
  int count = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  // Reads up to six integers, each followed by at most one separator from -, /, space or colon;
  // "2024-05-01 13:30" yields five parts and leaves the seconds at 0.
  while (p < end && count < 6) {
    const auto [next, error] = std::from_chars(p, end, parts[count]);
    if (error != std::errc()) return std::nullopt;
    ++count;
    p = next;
    if (p < end && (*p == '-' || *p == '/' || *p == ' ' || *p == ':')) ++p;
  }
  // Leftover text is refused, as is any count other than 3 (a date), 5 (a date with hours and
  // minutes) or 6 (full). "2024-05" fails, and so does a seventh field, because the loop stops at
  // six with text left.
  if (p != end || (count != 3 && count != 5 && count != 6)) return std::nullopt;
  if (parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31 || parts[3] > 23 || parts[4] > 59 || parts[5] > 59)
    return std::nullopt;
  return MakeDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
}

std::optional<double> Variant::ToNumber() const {
  switch (Type()) {
    case VariantType::Empty: return 0.0;
    case VariantType::Int32: return static_cast<double>(*As<std::int32_t>());
    case VariantType::Double: return *As<double>();
    // Automation's true is -1, so Variant(true) reads as -1.0 and becomes -1 through ToInt32.
    case VariantType::Bool: return *As<bool>() ? -1.0 : 0.0;
    case VariantType::Text: return TextToNumber(*As<std::string>());
    case VariantType::DateTime: return As<DateTime>()->days;
    case VariantType::Object:
    case VariantType::Null:
    case VariantType::Error: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::int32_t> Variant::ToInt32() const {
  const auto number = ToNumber();
  if (!number || std::isnan(*number)) return std::nullopt;
  // Automation rounds half to even when a number becomes an integer.
  const double rounded = std::nearbyint(*number);
  // Example: 2.5 rounds to 2 and 3.5 to 4 under the default rounding mode; 3e9 lies outside the
  // range and gives no value.
  if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(rounded);
}

std::optional<bool> Variant::ToBool() const {
  switch (Type()) {
    case VariantType::Bool: return *As<bool>();
    case VariantType::Text: {
      // Text is tried as a word first, then as a number: " TRUE " is true, "0.0" is false and
      // "yes" is no value.
      const std::string_view text = TrimBlanks(*As<std::string>());
      if (text::EqualsIgnoreCase(text, "true")) return true;
      if (text::EqualsIgnoreCase(text, "false")) return false;
      if (const auto number = TextToNumber(text)) return *number != 0;
      return std::nullopt;
    }
    default: {
      const auto number = ToNumber();
      if (!number) return std::nullopt;
      return *number != 0;
    }
  }
}

std::optional<std::string> Variant::ToText() const {
  switch (Type()) {
    case VariantType::Empty: return std::string();
    case VariantType::Int32: return std::to_string(*As<std::int32_t>());
    case VariantType::Double: return NumberToText(*As<double>());
    case VariantType::Bool: return std::string(*As<bool>() ? "True" : "False");
    case VariantType::Text: return *As<std::string>();
    case VariantType::DateTime: return DateTimeToText(*As<DateTime>());
    case VariantType::Object:
    case VariantType::Null:
    case VariantType::Error: return std::nullopt;
  }
  return std::nullopt;
}

std::optional<DateTime> Variant::ToDateTime() const {
  switch (Type()) {
    case VariantType::DateTime: return *As<DateTime>();
    case VariantType::Text: return TextToDateTime(*As<std::string>());
    case VariantType::Object: return std::nullopt;
    // The remaining kinds go through ToNumber: empty becomes day 0 (1899-12-30), true becomes -1.0
    // (1899-12-29), and null and error values give no value.
    default: {
      const auto number = ToNumber();
      if (!number) return std::nullopt;
      return DateTime{*number};
    }
  }
}

DispatchRef Variant::ToObject() const {
  // Only an object alternative yields a reference, and the copy returned takes a count of its own.
  const DispatchRef* object = As<DispatchRef>();
  return object != nullptr ? *object : DispatchRef();
}

}  // namespace jlz::browser
