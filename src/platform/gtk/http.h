#pragma once
// The HTTP read of the captcha picture, through libcurl.

#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace jlz::gtk {

// The cookie store the read shares with the browsers; empty functions for none.
struct CookieHooks {
  std::function<std::string(const std::string& address)> header;  // the Cookie header value to send
  std::function<void(const std::string& address, const std::vector<std::string>& set_cookie)> take;
};

// Waits until `done` holds; the transfer runs on another thread meanwhile
// and wakes the default main context when it ends. Empty: the read runs on
// the calling thread.
using HttpWait = std::function<void(const std::function<bool()>& done)>;

// GET over HTTP/1.0 of a request the seam made (platform::HttpRequest::For:
// its address, agent, header lines and bounds), with no proxy. Redirects are
// followed one step at a time, each new address read through the seam's
// rules: each step sends the cookies the store holds for its own address and
// gives back what its answer set under that same address, so a host the
// read is sent to never speaks for another. The body of any answer,
// whatever its status; what arrived when the transfer broke or a bound was
// reached; empty when nothing arrived.
platform::Bytes HttpGetBytes(const platform::HttpRequest& request, const CookieHooks& cookies,
                             const HttpWait& wait = {});

}  // namespace jlz::gtk
