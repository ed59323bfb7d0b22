// HTTP: the scripted answers of the test's server.

#include "platform/sim/sim_host.h"

namespace jlz::sim {
using platform::WindowHandle;

platform::Bytes SimHost::HttpGet(const std::string& address) {
  http_requests_.push_back(address);
  return http_server_ ? http_server_(address) : platform::Bytes();
}

}  // namespace jlz::sim
