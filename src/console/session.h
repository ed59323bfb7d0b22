#pragma once
// The back-office session as the console watches it: when the server has
// forgotten the login (the session lapsed, or the server was restarted), its
// pages answer with the login page. The console then hides, tells the user,
// hands over to the login window, and comes back to the page the user was
// on after the next login.

#include <functional>
#include <string>
#include <string_view>

#include "platform/window.h"

namespace jlz::console {

// How often the console looks at what its browser shows; reading the
// browser's address and title costs no request to the server, so the
// watching never keeps a session alive.
inline constexpr int kSessionCheckMs = 1000;
// What the user is told.
inline constexpr char kSessionLapsedText[] = "登陆已超时，请重新登陆";
// The notice by which the back office's login page says why it is shown.
inline constexpr char kLapsedNotice[] = "登陆已超时";

// Who shows the login window again once the console has stepped aside.
void SetLogInAgain(std::function<void()> log_in_again);

// Whether a page is the back office's login page: by its address, or by the
// notice in its text.
bool IsLoginAddress(std::string_view address);
bool IsLoginPage(std::string_view address, std::string_view page_text);

// Starts watching, every kSessionCheckMs, from whatever the browser shows next.
void WatchSession(platform::Window& console);
// The session timer's tick.
void CheckSession(platform::Window& console);

// After a successful login: the console shown again on the page it was on.
void ResumeAfterLogin(platform::Window& console);

}  // namespace jlz::console
