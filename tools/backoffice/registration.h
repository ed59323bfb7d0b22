#pragma once
// The registration form: its nine text inputs, in page order, and the checks
// that the back office makes on what it receives.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace backoffice {

enum RegistrationField : std::size_t {
  kAccount,
  kPassword,
  kPasswordAgain,
  kRealName,
  kIdentityNumber,
  kPhone,
  kQq,
  kEmail,
  kCaptcha,
  kRegistrationFieldCount,
};

struct RegistrationInput {
  const char* name;   // the input's name attribute, the key of the posted field
  const char* label;  // the caption beside it
  const char* type;   // its type attribute; empty when the page leaves it out
  int max_length;
};

// The inputs of form 1 of the registration page, in document order.
const std::array<RegistrationInput, kRegistrationFieldCount>& RegistrationInputs();

// Values as posted, GBK, one per field.
using RegistrationForm = std::array<std::string, kRegistrationFieldCount>;

// Checks everything but the captcha and whether the account is free, in page
// order. Returns the message for the first field that fails, or empty text.
// Lengths count GBK bytes.
std::string CheckRegistration(const RegistrationForm& form);

}  // namespace backoffice
