// Text crossing the toolkit boundary: GBK to UTF-8 and back, and the display
// form. Whatever goes in, UTF-8 comes out where UTF-8 is promised.

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gtk/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& utf8 : {jlz::gtk::ToUtf8(bytes), jlz::gtk::ToDisplayUtf8(bytes)}) {
    if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) __builtin_trap();
  }
  (void)jlz::gtk::ToGbk(bytes);
  return 0;
}
