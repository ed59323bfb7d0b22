// A walk's answer as the program decodes it: the first byte is the number
// of lists the walk asked for, the rest the answer's payload. A decoded
// answer has exactly that many lists, stays within the wire's caps and
// holds at most 64 MB at once for an input of up to 1 MB.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "memory_watch.h"
#include "platform/gtk/webkit/walk_answer.h"
#include "platform/gtk/webkit/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace wire = jlz::webkit::wire;
  if (size == 0) return 0;
  const std::uint32_t asked = data[0];
  const std::string_view payload(reinterpret_cast<const char*>(data + 1), size - 1);
  jlz::fuzz::WithinMemory(std::size_t{64} << 20, [&] {
    auto answer = wire::ParseAnswer(payload);
    if (!answer) return;
    std::size_t objects = 0;
    const auto lists = jlz::webkit::TakeWalkLists(std::move(*answer), asked, [&](wire::ObjectId) {
      ++objects;
      return jlz::browser::Variant();
    });
    if (!lists) return;
    std::size_t values = 0;
    for (const auto& list : *lists) values += list.size();
    if (lists->size() != asked || values > wire::kMaxAnswerValues || objects > values) __builtin_trap();
  });
  return 0;
}
