// Text crossing the toolkit boundary: GBK to UTF-8 and back, and the display
// form. Whatever goes in, UTF-8 comes out where UTF-8 is promised.

#include <glib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gtk/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const std::string& utf8 : {jlz::gtk::ToUtf8(bytes), jlz::gtk::ToDisplayUtf8(bytes)}) {
    // NUL is text too; GLib's check stops at it, so each stretch is checked.
    for (std::size_t start = 0; start <= utf8.size();) {
      const std::size_t end = std::min(utf8.find('\0', start), utf8.size());
      if (!g_utf8_validate(utf8.data() + start, static_cast<gssize>(end - start), nullptr)) __builtin_trap();
      start = end + 1;
    }
  }
  (void)jlz::gtk::ToGbk(bytes);
  return 0;
}
