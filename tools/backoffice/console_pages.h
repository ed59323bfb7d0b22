#pragma once
// The table of console pages that the back office serves behind its session.

#include <span>
#include <string_view>

namespace backoffice {

struct ConsolePage {
  const char* group;    // menu group of the command, empty for a button
  const char* name;     // the command's caption, which names the page
  const char* address;  // path and query string, exactly as the command writes it
};

// The 75 console addresses, one row each, in menu order.
std::span<const ConsolePage> ConsolePages();

// The name of the page at `script` (path without query, compared without
// regard to case, as the web server does) and `query`: the row with exactly
// this address, else the first row of the same script. Empty when the script
// is not a console page.
std::string_view ConsolePageName(std::string_view script, std::string_view query);

}  // namespace backoffice
