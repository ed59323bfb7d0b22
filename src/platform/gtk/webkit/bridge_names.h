#pragma once
// Names both ends of the bridge agree on.

namespace jlz::webkit {

// The engine message a page sends to its view when it is created; the
// answer carries the socket of the page's channel.
inline constexpr char kGreetingMessage[] = "jlz-bridge-greeting";

}  // namespace jlz::webkit
