// Lines given to the page probe: the line parser, its JSON arguments and
// handles, against a page object of the in-memory host attached to nothing
// (every operation fails softly), with waits that take no time.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sim/sim_host.h"
#include "probe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static jlz::sim::SimHost host;
  static jlz::page::WebPage page(host, host);
  jlz::probe::Probe probe(page, {[] { return false; }, [](int) {}, [] { return std::vector<std::string>(); }});
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // One line at a time, as the probe reads them.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    (void)probe.Answer(text.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
