/*
 * Both values come from build definitions; the address is copied into a string once.
 */
#include "app/config.h"

namespace jlz::app {

const std::string& BackOfficeBaseAddress() {
  static const std::string address = JLZ_BACKOFFICE_BASE_ADDRESS;
  return address;
}

const char* BuildVersion() {
  return JLZ_VERSION;
}

}  // namespace jlz::app
