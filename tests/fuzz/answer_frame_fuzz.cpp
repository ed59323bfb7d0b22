// Bytes arriving from the web process on the bridge's channel, as the
// program takes them: frames from the inbox, each read as an answer, its
// value and its lists turned into the program's values. Whatever the bytes,
// the work holds at most 64 MB at once for an input of up to 1 MB (the
// fuzz command's longest): a frame of one-byte values once cost forty times
// its size.

#include <cstddef>
#include <cstdint>
#include <string>

#include "memory_watch.h"
#include "platform/gtk/webkit/engine_text.h"
#include "platform/gtk/webkit/walk_answer.h"
#include "platform/gtk/webkit/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace wire = jlz::webkit::wire;
  jlz::fuzz::WithinMemory(std::size_t{64} << 20, [&] {
    std::string inbox(reinterpret_cast<const char*>(data), size);
    std::string payload;
    // Every frame taken shrinks the inbox, so this ends.
    while (wire::TakeFrame(inbox, payload) == wire::Take::Frame) {
      auto answer = wire::ParseAnswer(payload);
      if (!answer) continue;
      (void)jlz::webkit::ProgramValue(answer->value);
      const auto lists = static_cast<std::uint32_t>(answer->lists.size());
      (void)jlz::webkit::TakeWalkLists(std::move(*answer), lists,
                                       [](wire::ObjectId) { return jlz::browser::Variant(); });
    }
  });
  return 0;
}
