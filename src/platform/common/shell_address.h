#pragma once
// What a host does with an address it hands the desktop, shows or logs:
// an address any length a page likes must not reach a program's command
// line (which holds 128 KB at most), a message box or a log line whole, and
// what it carries after its "?" (a token, what a user typed) stays out of
// the log. Bytes in, bytes out: an address is ASCII in GBK and UTF-8 alike.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace jlz::common {

// Longer than any address a person follows, far below what a command line takes.
inline constexpr std::size_t kDesktopAddressMaxBytes = 8192;
// What a box shows of an address, and a log line of each address in it.
inline constexpr std::size_t kShownAddressBytes = 256;

// The address as the desktop's programs get it, or nothing when it is
// longer than kDesktopAddressMaxBytes. A "mailto:" address keeps its
// recipient, "subject" and "body" and nothing else: "attach", "cc" and the
// rest would have the mail program do what the user never saw.
std::optional<std::string> AddressForDesktop(std::string_view address);

// The address cut to kShownAddressBytes, ending with "..." when cut.
std::string ShownAddress(std::string_view address);

// `line` with every address in it ("scheme://..." or "mailto:...") without
// its query and fragment, and cut as ShownAddress cuts it.
std::string WithoutQueries(std::string_view line);

}  // namespace jlz::common
