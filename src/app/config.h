#pragma once
// The program's one configuration value, compiled in when it is built, and
// the maker's fixed addresses.

#include <string>

namespace jlz::app {

// The scheme and host of the back-office web server, without a trailing
// slash. Every server path, all of which begin with "/User_User/", is
// appended to it unchanged.
const std::string& BackOfficeBaseAddress();

// The version of this build ("1.0.3"), as --version prints it.
const char* BuildVersion();

// The maker's own addresses, opened in the user's default browser, and its
// contact address. Illustrative values: the service's real ones are set here.
inline constexpr const char* kMakerSite = "http://www.example.com/";
inline constexpr const char* kMakerForum = "http://bbs.example.com/";
inline constexpr const char* kMakerRegistrationPage = "http://www.example.com/register.html";
inline constexpr const char* kMakerEmail = "kf@jl.test";  // short: the note label is 480 pixels wide
inline constexpr const char* kMakerDomain = "example.com";

}  // namespace jlz::app
