#pragma once
// The load a benchmark measures beside: two threads at normal priority that
// keep a core each busy for as long as the object lives, as the rest of a
// user's machine would.

#include <atomic>
#include <cstdint>
#include <thread>

namespace jlz::bench {

class BusyLoad {
 public:
  explicit BusyLoad(bool on) {
    if (!on) return;
    for (auto& thread : threads_) {
      thread = std::thread([this] {
        volatile std::uint64_t spins = 0;
        while (!stop_.load(std::memory_order_relaxed)) spins = spins + 1;
      });
    }
  }
  ~BusyLoad() {
    stop_ = true;
    for (auto& thread : threads_) {
      if (thread.joinable()) thread.join();
    }
  }
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread threads_[2];
};

}  // namespace jlz::bench
