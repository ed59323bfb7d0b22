#pragma once
// LoginWindow: the start-up window. The user types an account, a password
// and the captcha; the login button writes them into the server's own login
// form in a browser the user never sees, submits it, and five seconds later
// the title of the answer decides whether the login succeeded.

#include <string_view>

#include "platform/design.h"

namespace jlz::account {

const platform::WindowDesign& LoginWindow();

inline constexpr char kLoginPagePath[] = "/User_User/Admin_Login.asp";
// The back office's title: the answer to a successful login.
inline constexpr std::string_view kSuccessTitle = "霁蓝舟建站--建站后台管理 【请用1024x768浏览，以获得最佳效果】";

}  // namespace jlz::account
