// A skin file's bytes: its header and the stylesheet check in front of GTK.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "skin_library/skin_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)skinlib::StylesheetOf(bytes);
  (void)skinlib::StylesheetAcceptable(bytes);
  return 0;
}
