#include "platform/common/seam_rules.h"

#include <cctype>

#include "platform/edit_rules.h"

namespace jlz::common {

std::string CutTrayTip(std::string_view tip) {
  return platform::LimitToBytes(tip, platform::kTrayTipMaxBytes);
}

std::uint32_t RegisteredMessages::Register(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto next = platform::kFirstRegisteredMessage + static_cast<std::uint32_t>(numbers_.size());
  return numbers_.try_emplace(std::move(key), next).first->second;
}

}  // namespace jlz::common
