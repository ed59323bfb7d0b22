#include "platform/common/seam_rules.h"

#include "browser/text_rules.h"

namespace jlz::common {

namespace {

// How much of `text` fits in the dialog's rows, whole characters only, when
// its last row holds `last_row_bytes`.
size_t PageDialogFit(std::string_view text, size_t last_row_bytes) {
  int row = 1;
  size_t row_bytes = 0;
  size_t end = 0;
  while (end < text.size()) {
    const size_t width = text::GbkCharacterWidth(text, end);
    const bool breaks = text[end] == '\n';
    if (breaks || row_bytes + width > static_cast<size_t>(kPageDialogRowBytes)) {
      if (row == kPageDialogMaxRows) break;
      ++row;
      row_bytes = 0;
    }
    if (!breaks) {
      if (row == kPageDialogMaxRows && row_bytes + width > last_row_bytes) break;
      row_bytes += width;
    }
    end += width;
  }
  return end;
}

}  // namespace

std::string CutPageDialogText(std::string_view text) {
  if (PageDialogFit(text, kPageDialogRowBytes) == text.size()) return std::string(text);
  // "…" in GBK, written as its bytes whatever the source's character set;
  // it ends the last row.
  constexpr std::string_view kEllipsis = "\xA1\xAD";
  std::string cut(text.substr(0, PageDialogFit(text, kPageDialogRowBytes - kEllipsis.size())));
  while (!cut.empty() && (cut.back() == '\n' || cut.back() == '\r')) cut.pop_back();
  return cut + std::string(kEllipsis);
}

std::uint32_t RegisteredMessages::Register(std::string_view name) {
  std::string key = text::AsciiLowered(name);
  const auto next = platform::kFirstRegisteredMessage + static_cast<std::uint32_t>(numbers_.size());
  return numbers_.try_emplace(std::move(key), next).first->second;
}

}  // namespace jlz::common
