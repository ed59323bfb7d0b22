#pragma once
// Names both ends of the bridge agree on.

namespace jlz::webkit {

// The engine message a page sends to its view when it is created; the
// answer carries the socket of the page's channel.
inline constexpr char kGreetingMessage[] = "jlz-bridge-greeting";
// The engine message a view sends to its page when the program closed the
// page's channel (the page broke the format or its limits): it carries the
// socket of a new channel, which replaces the old one.
inline constexpr char kNewChannelMessage[] = "jlz-bridge-new-channel";

}  // namespace jlz::webkit
