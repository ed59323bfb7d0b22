#pragma once
// RegisterWindow: creates an account with the service by filling in the
// server's own registration form, in a browser out of the user's sight,
// with the user's four entries and filler values for the rest.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/design.h"

namespace jlz::account {

const platform::WindowDesign& RegisterWindow();

inline constexpr char kRegistrationPagePath[] = "/User_User/Admin_ZhuCe.asp?menu=WriteProfile";

// The filler values of the fields the window does not ask for. `draw(low,
// high)` yields a random whole number in [low, high].
using DrawNumber = std::function<std::int64_t(std::int64_t low, std::int64_t high)>;
std::string IdentityFiller(const DrawNumber& draw);
std::string NumberFiller(const DrawNumber& draw);
std::string EmailFiller(const DrawNumber& draw);

// The random source of the fillers; tests replace it to see the draws.
void SetNumberSource(DrawNumber draw);

}  // namespace jlz::account
