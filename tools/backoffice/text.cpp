#include "text.h"

#include <iconv.h>

#include <cstddef>

namespace backoffice {

namespace {

bool IsLead(unsigned char c) {
  return c >= 0x81 && c <= 0xFE;
}
bool IsTrail(unsigned char c) {
  return c >= 0x40 && c <= 0xFE && c != 0x7F;
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool IsValidGbk(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) continue;
    if (!IsLead(c) || i + 1 >= text.size() || !IsTrail(static_cast<unsigned char>(text[i + 1]))) {
      return false;
    }
    ++i;
  }
  return true;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string GbkToUtf8(std::string_view gbk) {
  iconv_t cd = iconv_open("UTF-8", "GBK");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(gbk);
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  std::size_t i = 0;
  while (i < gbk.size()) {
    // One character at a time, so that a byte iconv refuses is copied and
    // the rest still converts.
    const auto c = static_cast<unsigned char>(gbk[i]);
    std::size_t len = (c >= 0x80 && i + 1 < gbk.size()) ? 2 : 1;
    char in_buf[2] = {gbk[i], len == 2 ? gbk[i + 1] : '\0'};
    char out_buf[8];
    char* in_ptr = in_buf;
    char* out_ptr = out_buf;
    std::size_t in_left = len;
    std::size_t out_left = sizeof out_buf;
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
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
    if (IsLead(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) {
      out[i + 1] = '\x7F';
      ++i;
    }
  }
  return out;
}

}  // namespace backoffice
