#pragma once
// The HTTP read's view of the browsers' one cookie store: before a request
// it takes the store's cookies for the address, after the answer it puts
// back every cookie the answer set. So the captcha belongs to the server
// session of the login page, and the later form post carries what the
// captcha's answer set.

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "platform/gtk/webkit/bridge.h"

namespace jlz::webkit {

class CookieJar {
 public:
  CookieJar(WebKitCookieManager* manager, Bridge& bridge) : manager_(manager), bridge_(bridge) {}

  // The Cookie header value for `address` (as the program gives it); empty when none.
  std::string Header(const std::string& address);
  // Stores the Set-Cookie values an answer from `address` brought, each as
  // the browser would have taken it from that address.
  void Take(const std::string& address, const std::vector<std::string>& set_cookie);

 private:
  WebKitCookieManager* manager_;
  Bridge& bridge_;
};

}  // namespace jlz::webkit
