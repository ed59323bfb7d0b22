#pragma once
// The most memory a fuzz target's work may hold at once. Under
// AddressSanitizer (the fuzz build, and the sanitizer build's replays) every
// allocation is watched and the live bytes' peak above the start of the
// work is kept; a peak over the limit stops the run as a crash would. In
// other builds nothing is watched.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define JLZ_WATCH_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JLZ_WATCH_MEMORY 1
#endif
#endif

#ifdef JLZ_WATCH_MEMORY
#include <sanitizer/allocator_interface.h>
#endif

namespace jlz::fuzz {

#ifdef JLZ_WATCH_MEMORY
inline std::size_t peak_bytes = 0;

inline void NoteAllocation(const volatile void*, std::size_t) {
  const std::size_t live = __sanitizer_get_current_allocated_bytes();
  if (live > peak_bytes) peak_bytes = live;
}
inline void NoteRelease(const volatile void*) {}
#endif

// Runs `work` and stops the run when it held more than `limit` bytes at once.
template <typename Work>
void WithinMemory(std::size_t limit, Work work) {
#ifdef JLZ_WATCH_MEMORY
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteRelease) != 0;
  const std::size_t start = __sanitizer_get_current_allocated_bytes();
  peak_bytes = start;
  work();
  if (installed && peak_bytes - start > limit) __builtin_trap();
#else
  (void)limit;
  work();
#endif
}

}  // namespace jlz::fuzz
