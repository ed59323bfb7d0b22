#pragma once
// The HTTP read of the captcha picture, through libcurl.

#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/vocabulary.h"

namespace jlz::gtk {

// The cookie store the read shares with the browsers; empty functions for none.
struct CookieHooks {
  std::function<std::string(const std::string& address)> header;  // the Cookie header value to send
  std::function<void(const std::string& address, const std::vector<std::string>& set_cookie)> take;
};

// How long and how much a read may take: the seam's bounds, which tests
// shorten.
struct HttpLimits {
  long connect_ms = platform::kHttpConnectTimeoutMs;
  long total_ms = platform::kHttpTotalTimeoutMs;
  size_t max_body_bytes = platform::kHttpMaxBodyBytes;
  int max_redirects = 5;
};

// Waits until `done` holds; the transfer runs on another thread meanwhile
// and wakes the default main context when it ends. Empty: the read runs on
// the calling thread.
using HttpWait = std::function<void(const std::function<bool()>& done)>;

// GET over HTTP/1.0 of an http or https address ("#" and what follows cut
// off), with the agent "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)",
// "Accept: */*", no cache either way and no proxy. Redirects are followed
// one step at a time: each step sends the cookies the store holds for its
// own address and gives back what its answer set under that same address,
// so a host the read is sent to never speaks for another. The body of any
// answer, whatever its status; what arrived when the transfer broke or a
// limit was reached; empty when nothing arrived.
platform::Bytes HttpGetBytes(const std::string& address, const CookieHooks& cookies, const HttpLimits& limits = {},
                             const HttpWait& wait = {});

}  // namespace jlz::gtk
