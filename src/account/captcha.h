#pragma once
// The captcha picture: a plain HTTP GET made outside the browsers, sharing
// their cookies, so that it belongs to the server session of the page that
// submits the form.

#include <string>

#include "platform/window.h"

namespace jlz::account {

inline constexpr char kCaptchaPath[] = "/User_User/Admin_VerifyCode.asp";
// What the panel shows in the picture's place when the fetch brought none.
inline constexpr char kNoCaptchaText[] = "获取失败";

// A captcha timer's one tick, or a click on the panel: fetch the picture,
// show it on the panel (or kNoCaptchaText), stop the timer.
void FetchCaptcha(platform::Window& window, const std::string& panel, const std::string& timer);

}  // namespace jlz::account
