// Bytes arriving on the bridge's channel: frames taken from an inbox, their
// payloads read as requests and answers, and the JSON strings of the probe
// and the extension.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gtk/webkit/json_string.h"
#include "platform/gtk/webkit/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace wire = jlz::webkit::wire;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)wire::ParseRequest(bytes);
  (void)wire::ParseAnswer(bytes);
  (void)jlz::webkit::JsonStringToUtf8(bytes);
  std::string inbox = bytes;
  std::string payload;
  // Every frame taken shrinks the inbox, so this ends.
  while (wire::TakeFrame(inbox, payload) == wire::Take::Frame) {
    if (const auto request = wire::ParseRequest(payload)) {
      // What was read writes back to the same frame.
      std::string again;
      wire::AppendRequest(again, *request);
      std::string reread;
      if (wire::TakeFrame(again, reread) != wire::Take::Frame || !wire::ParseRequest(reread)) __builtin_trap();
    }
    (void)wire::ParseAnswer(payload);
  }
  return 0;
}
