#pragma once
// LoginWindow: the start-up window. The user types an account, a password
// and the captcha; the login button writes them into the server's own login
// form in a browser the user never sees, submits it, and five seconds later
// the title of the answer decides whether the login succeeded.

#include <string>
#include <string_view>

#include "console/navigation.h"
#include "platform/design.h"
#include "platform/host.h"

namespace jlz::account {

const platform::WindowDesign& LoginWindow();

using console::kLoginPagePath;
// Why a login failed, for the line under "登陆失败": the browser's failure
// to reach the server, or the reason the server's answer gives
// (ReasonOnPage), or that the answer was some other page.
std::string LoginFailureCause(const platform::BrowserLocation& answer, std::string_view page_text);
// The first line of a page's text that ends in an exclamation mark, as the
// back office words a refusal ("帐号或密码错误！"), cut to kReasonMaxBytes; empty when none.
std::string ReasonOnPage(std::string_view text);
inline constexpr int kReasonMaxBytes = 80;

// A lapsed session: the login window shown again, ready for a fresh login
// with a new server session and captcha.
void AskToLogInAgain();

// The back office's title: the answer to a successful login.
inline constexpr std::string_view kSuccessTitle = "霁蓝舟建站--建站后台管理 【请用1024x768浏览，以获得最佳效果】";

}  // namespace jlz::account
