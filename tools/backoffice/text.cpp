/*
 * Checks, converts and defaces GBK byte strings, each walking the text with GbkCharacterWidth so
 * that bytes pair up exactly as the client pairs them.
 */
#include "text.h"

#include <iconv.h>

#include <cstddef>

namespace backoffice {

bool IsValidGbk(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) continue;
    // A byte of 0x80 or above must start a two-byte character; its trail byte is then skipped.
    if (jlz::text::GbkCharacterWidth(text, i) != 2) return false;
    ++i;
  }
  return true;
}

std::string GbkToUtf8(std::string_view gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  // When no converter can be opened, the input is returned as it is.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(gbk);
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  std::size_t i = 0;
  while (i < gbk.size()) {
    // One character at a time, so that a byte iconv refuses is copied and
    // the rest still converts.
    const std::size_t len = jlz::text::GbkCharacterWidth(gbk, i);
    char in_buf[2] = {gbk[i], len == 2 ? gbk[i + 1] : '\0'};
    char out_buf[8];
    char* in_ptr = in_buf;
    char* out_ptr = out_buf;
    std::size_t in_left = len;
    std::size_t out_left = sizeof out_buf;
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      // Resets the converter's state so that the failed byte leaves nothing behind for the next
      // character.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      out += gbk[i];
      ++i;
      continue;
    }
    out.append(out_buf, static_cast<std::size_t>(out_ptr - out_buf));
    i += len;
  }
  iconv_close(cd);
  return out;
}

std::string BreakGbkCharacters(std::string_view gbk) {
  std::string out(gbk);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (jlz::text::GbkCharacterWidth(out, i) == 2) {
      out[i + 1] = '\x7F';
      ++i;
    }
  }
  return out;
}

}  // namespace backoffice
