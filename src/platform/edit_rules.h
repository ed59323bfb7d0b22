#pragma once
// The input rules of single-line edit boxes, shared by every host: byte
// limits counted in GBK, the digit filter and the whole-number rewrite.

#include <string>
#include <string_view>

#include "platform/design.h"

namespace jlz::platform {

// Whether a typed character passes the box's filter. Control characters
// (backspace, the clipboard keys) always pass.
bool FilterAccepts(InputFilter filter, unsigned char typed);

// `text` cut to at most `max_bytes` bytes of GBK without splitting a
// two-byte character; no limit when max_bytes is 0.
std::string LimitToBytes(std::string_view text, int max_bytes);

// What a text with a pasted or typed insertion becomes in a box: the
// filter's refused characters dropped and the byte limit applied.
std::string ApplyEditRules(const EditOptions& options, std::string_view text);

// The whole-number rewrite when a box loses the focus: the decimal form of
// the whole number the text reads as (leading blanks, a sign, digits; the
// rest ignored), clamped to the signed 32-bit range; "0" becomes empty.
std::string WholeNumberText(std::string_view text);

}  // namespace jlz::platform
