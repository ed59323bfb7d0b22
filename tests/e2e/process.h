#pragma once
// Child processes for the end-to-end tests: started with extra environment,
// their first output line awaited with a bound, ended when the test ends.

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace jlz::e2e {

class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The next line of its standard output, waiting at most `timeout_ms`.
  std::optional<std::string> ReadLine(int timeout_ms);
  // Its exit code once it has ended within `timeout_ms`, nothing otherwise.
  std::optional<int> WaitForExit(int timeout_ms);
  void Terminate();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffer_;
  std::optional<int> exit_code_;
};

// Every process below `pid` (children, their children ...): the engine's
// web and network processes under the client.
std::vector<pid_t> Descendants(pid_t pid);

// Runs a shell command and returns what it printed (trailing newline removed).
std::string Run(const std::string& command);

// The first visible window whose title holds `title`, waiting at most
// `timeout_ms`; empty when none came.
std::string WaitForWindow(const std::string& title, int timeout_ms);
// Whether no visible window's title holds `title` within `timeout_ms`.
bool WindowGone(const std::string& title, int timeout_ms);
// Types into the window as a user would: focus it, then one xdotool
// command per step ("type 123", "key Tab").
void TypeInto(const std::string& window, const std::vector<std::string>& steps);

}  // namespace jlz::e2e
