/*
 * Checks a posted registration form field by field in page order and returns the first failure's
 * message, or empty text when all pass. It also holds the table of the form's nine text inputs
 * that the page builder draws from. Lengths count bytes, so a Chinese character, two bytes in GBK,
 * counts twice: a three-character account is six bytes and meets the minimum.
 */
#include "registration.h"

#include <algorithm>

#include "text.h"

namespace backoffice {

namespace {

constexpr std::size_t kAccountMin = 6;
constexpr std::size_t kAccountMax = 15;
constexpr std::size_t kPasswordMin = 6;
constexpr std::size_t kPasswordMax = 15;
constexpr std::size_t kRealNameMax = 20;
constexpr std::size_t kEmailMax = 50;

// Empty text is not all digits, so an empty field fails here as well.
bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Both bounds are inclusive: with 6 and 15, both six and fifteen bytes pass.
bool Between(std::string_view text, std::size_t low, std::size_t high) {
  return text.size() >= low && text.size() <= high;
}

// Letters, digits, the underscore and Chinese characters; nothing that would
// need quoting in a page or a database query.
bool IsAccountText(std::string_view text) {
  if (!IsValidGbk(text)) return false;
  // After the GBK check, any byte of 0x80 or above passes as part of a two-byte character; ASCII
  // bytes must be letters, digits or '_'.
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  });
}

bool IsPrintable(std::string_view text) {
  return IsValidGbk(text) && std::none_of(text.begin(), text.end(), [](char c) {
           const auto u = static_cast<unsigned char>(c);
           // Control bytes below 0x20 and DEL fail; spaces pass.
           return u < 0x20 || u == 0x7F;
         });
}

// 15 digits (the old cards) or 18, the last of which may be X.
bool IsIdentityNumber(std::string_view text) {
  // Eighteen characters pass only as seventeen digits followed by a digit, 'X' or 'x'; sixteen or
  // seventeen characters fail at the size checks.
  if (text.size() == 15) return AllDigits(text);
  if (text.size() != 18) return false;
  const char last = text.back();
  return AllDigits(text.substr(0, 17)) && ((last >= '0' && last <= '9') || last == 'X' || last == 'x');
}

bool IsEmail(std::string_view text) {
  if (text.size() > kEmailMax || !IsPrintable(text)) return false;
  const auto at = text.find('@');
  if (at == 0 || at == std::string_view::npos || text.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  const std::string_view domain = text.substr(at + 1);
  const auto dot = domain.find('.');
  return dot != 0 && dot != std::string_view::npos && domain.back() != '.' &&
         domain.find(' ') == std::string_view::npos;
}

}  // namespace

const std::array<RegistrationInput, kRegistrationFieldCount>& RegistrationInputs() {
  // The entries follow the RegistrationField order, and for every field but the captcha max_length
  // equals the upper limit checked below.
  static const std::array<RegistrationInput, kRegistrationFieldCount> inputs = {{
      {"UserName", "用户帐号：", "text", 15},
      {"PassWord", "登陆密码：", "password", 15},
      {"PassWord2", "确认密码：", "password", 15},
      {"ZhenShiXingMing", "真实姓名：", "text", 20},
      {"ShenFenZheng", "身份证号：", "text", 18},
      {"DianHua", "联系电话：", "text", 20},
      // An input without a type attribute is a text input all the same.
      {"QQ", "QQ号码：", "", 11},
      {"Email", "电子邮箱：", "text", 50},
      {"VerifyCode", "验证码：", "text", 4},
  }};
  return inputs;
}

std::string CheckRegistration(const RegistrationForm& form) {
  const std::string& account = form[kAccount];
  // Length is checked before content, so an over-long account gets the length message even when
  // its characters would also be refused.
  if (!Between(account, kAccountMin, kAccountMax)) return "帐号长度必须为6至15个字符！";
  if (!IsAccountText(account)) return "帐号只能由字母、数字、下划线和汉字组成！";
  const std::string& password = form[kPassword];
  if (!Between(password, kPasswordMin, kPasswordMax)) return "密码长度必须为6至15个字符！";
  if (!IsPrintable(password)) return "密码含有非法字符！";
  // The repeat is compared byte for byte only after the first password passed its own checks.
  if (form[kPasswordAgain] != password) return "两次输入的密码不一致！";
  if (!Between(form[kRealName], 1, kRealNameMax) || !IsPrintable(form[kRealName])) {
    return "请正确填写真实姓名！";
  }
  if (!IsIdentityNumber(form[kIdentityNumber])) return "身份证号码格式不正确！";
  // A phone number must be 5 to 20 plain digits, so "010-12345678" fails on the hyphen.
  if (!Between(form[kPhone], 5, 20) || !AllDigits(form[kPhone])) return "联系电话格式不正确！";
  // The QQ number must be 5 to 11 digits; 11 is also its input's maxlength.
  if (!Between(form[kQq], 5, 11) || !AllDigits(form[kQq])) return "QQ号码格式不正确！";
  if (!IsEmail(form[kEmail])) return "电子邮箱格式不正确！";
  return {};
}

}  // namespace backoffice
