#include "platform/gtk/text.h"

#include <iconv.h>

#include <cerrno>

#include "browser/text_rules.h"

namespace jlz::gtk {
namespace {

// How many bytes the character starting at `text[0]` takes in the source
// encoding, so that a character the target lacks is replaced whole.
size_t CharacterWidth(std::string_view text, bool from_gbk) {
  if (from_gbk) return text::GbkCharacterWidth(text, 0);
  const auto lead = static_cast<unsigned char>(text[0]);
  size_t width = 1;
  if (lead >= 0xF0 && lead <= 0xF4) {
    width = 4;
  } else if (lead >= 0xE0) {
    width = 3;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    width = 2;
  }
  if (width > text.size()) return 1;
  for (size_t i = 1; i < width; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 1;
  }
  return width;
}

// The text in the other encoding. A character the target lacks (or one
// that is not valid in the source) becomes one "?" each, or, when `strict`,
// makes the whole conversion fail.
std::optional<std::string> Convert(std::string_view text, const char* to, const char* from, bool from_gbk,
                                   bool strict) {
  iconv_t cd = iconv_open(to, from);
  // iconv_open reports failure as the pointer value -1.
  if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr)
    return strict ? std::nullopt : std::optional<std::string>(std::string(text.size(), '?'));
  }
  std::string out;
  out.reserve(text.size() * 3 / 2 + 4);
  char buffer[256];
  bool whole = true;
  while (!text.empty() && whole) {
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* put = buffer;
    size_t put_left = sizeof buffer;
    const size_t done = iconv(cd, &in, &in_left, &put, &put_left);
    out.append(buffer, put - buffer);
    text.remove_prefix(text.size() - in_left);
    if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
    if (strict) {
      whole = false;
      continue;
    }
    out.push_back('?');
    text.remove_prefix(CharacterWidth(text, from_gbk));
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  if (!whole) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> ToUtf8Strictly(std::string_view gbk) {
  return Convert(gbk, "UTF-8", "CP936", true, true);
}

std::optional<std::string> ToGbkStrictly(std::string_view utf8) {
  return Convert(utf8, "CP936", "UTF-8", false, true);
}

std::string ToUtf8(std::string_view gbk) {
  return *Convert(gbk, "UTF-8", "CP936", true, false);
}

std::string ToGbk(std::string_view utf8) {
  return *Convert(utf8, "CP936", "UTF-8", false, false);
}

std::string ToDisplayUtf8(std::string_view gbk) {
  std::string text = ToUtf8(gbk);
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    shown.push_back(text[i]);
  }
  return shown;
}

}  // namespace jlz::gtk
