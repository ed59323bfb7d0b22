// HTTP: the scripted answers of the test's server, to the request the
// seam's entry point made.

#include "platform/sim/sim_host.h"

namespace jlz::sim {
using platform::WindowHandle;

platform::Bytes SimHost::DoHttpGet(const platform::HttpRequest& request) {
  http_requests_.push_back(request.address);
  return http_server_ ? http_server_(request) : platform::Bytes();
}

}  // namespace jlz::sim
