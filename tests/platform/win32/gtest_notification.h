#pragma once
// GoogleTest's Notification for MinGW's win32 thread model, which has no
// std::mutex. GoogleTest uses it only to start threads of its own, which the
// Windows build's cases never do; a flag serves.

#include <atomic>

namespace testing::internal {

class Notification {
 public:
  void Notify() { notified_ = true; }
  void WaitForNotification() {
    while (!notified_) {
    }
  }

 private:
  std::atomic<bool> notified_{false};
};

}  // namespace testing::internal
