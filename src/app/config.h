#pragma once
// The program's one configuration value, compiled in when it is built.

#include <string>

namespace jlz::app {

// The scheme and host of the back-office web server, without a trailing
// slash. Every server path, all of which begin with "/User_User/", is
// appended to it unchanged.
const std::string& BackOfficeBaseAddress();

}  // namespace jlz::app
