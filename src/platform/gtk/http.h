#pragma once
// The HTTP read of the captcha picture, through libcurl.

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace jlz::gtk {

// The cookie store the read shares with the browsers; empty functions for none.
struct CookieHooks {
  std::function<std::string(const std::string& address)> header;  // the Cookie header value to send
  std::function<void(const std::string& address, const std::vector<std::string>& set_cookie)> take;
};

// How long and how much a read may take: it blocks the GUI thread.
struct HttpLimits {
  long connect_seconds = 10;
  long total_seconds = 30;
  size_t max_body_bytes = 8u << 20;
};

// GET over HTTP/1.0 of an http or https address ("#" and what follows cut
// off), with the agent "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)",
// "Accept: */*", no cache either way and no proxy. The body of any answer,
// whatever its status; what arrived when the transfer broke or a limit was
// reached; empty when nothing arrived.
platform::Bytes HttpGetBytes(const std::string& address, const CookieHooks& cookies, const HttpLimits& limits = {});

}  // namespace jlz::gtk
