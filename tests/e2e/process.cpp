/*
 * Process forks a child whose standard output goes into a pipe, reads lines from that pipe against
 * a deadline, and ends the child with SIGTERM and then SIGKILL. The exit code is cached once the
 * child is reaped, so later waits and Terminate return at once. Descendants walks /proc for the
 * whole tree under a pid. Run executes shell commands through popen, and the window helpers poll
 * xdotool searches built on Run against a wall-clock deadline.
 */
#include "process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace jlz::e2e {

Process::Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& environment) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("pipe");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
    // The child keeps the parent's environment; these entries are added and override any of the
    // same name.
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // execv does no PATH search, so argv[0] must be a path to the program.
    execv(args[0], args.data());
    // _exit skips the parent's atexit handlers and stdio flushing, which would otherwise run a
    // second time in the child.
    _exit(127);
  }
  // Closing the parent's write end lets reads see end of file once the child side closes.
  close(pipe_ends[1]);
  output_ = pipe_ends[0];
}

Process::~Process() {
  Terminate();
  if (output_ >= 0) close(output_);
}

// Bytes after the first newline stay in buffer_ for the next call. Reading "a\nb" returns "a" and
// keeps "b", and a line already buffered is returned without waiting.
std::optional<std::string> Process::ReadLine(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    if (const auto end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // On timeout, any partial line stays in buffer_ for a later call.
    if (left.count() <= 0) return std::nullopt;
    pollfd wait{output_, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char chunk[512];
    const ssize_t got = read(output_, chunk, sizeof chunk);
    // End of file or a read error also yields nothing, and the partial line is kept.
    if (got <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<size_t>(got));
  }
}

std::optional<int> Process::WaitForExit(int timeout_ms) {
  if (exit_code_) return exit_code_;
  // Steps of 20 ms are counted rather than wall time, and a timeout of 0 still checks once.
  for (int waited = 0; waited <= timeout_ms; waited += 20) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // A child killed by a signal reports 128 plus the signal number, as shells do: SIGKILL gives
      // 137.
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return exit_code_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

void Process::Terminate() {
  // This covers both a process that never started and one already reaped, so no signal is sent to
  // a pid the system may have reused.
  if (pid_ <= 0 || exit_code_) return;
  kill(pid_, SIGTERM);
  if (!WaitForExit(3000)) {
    kill(pid_, SIGKILL);
    WaitForExit(3000);
  }
}

namespace {

pid_t ParentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), {});
  // The stat line reads "pid (name) state ppid …". The last ')' is used because the name itself
  // may contain ')' or spaces, and +2 skips ") ".
  const size_t end = text.rfind(')');  // the name before it may hold anything
  // A process that vanished gives empty text and therefore 0.
  if (end == std::string::npos) return 0;
  std::istringstream rest(text.substr(end + 2));
  std::string state;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

}  // namespace

std::vector<pid_t> Descendants(pid_t pid) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  for (dirent* entry = proc != nullptr ? readdir(proc) : nullptr; entry != nullptr; entry = readdir(proc)) {
    // atoi gives 0 for non-numeric entries such as "self", and those are skipped.
    const pid_t child = std::atoi(entry->d_name);
    if (child <= 0 || ParentOf(child) != pid) continue;
    found.push_back(child);
    // Each child rescans /proc recursively, and every child comes before its own descendants in
    // the result.
    for (const pid_t below : Descendants(child)) found.push_back(below);
  }
  if (proc != nullptr) closedir(proc);
  return found;
}

std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[256];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

namespace {

// Polls `probe` every 100 ms until it holds or `timeout_ms` of wall time have
// passed (a search itself takes time, so the polls are not counted instead).
bool PollUntil(const std::function<bool()>& probe, int timeout_ms) {
  // The deadline is in wall time, so slow searches count against it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    if (probe()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::string FindWindow(const std::string& title) {
  // The title goes inside single quotes for the shell, and only the first visible match is kept.
  return Run("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null | head -n 1");
}

}  // namespace

std::string WaitForWindow(const std::string& title, int timeout_ms) {
  std::string found;
  // The assignment inside the probe keeps the last search result, so a timeout returns empty.
  PollUntil([&] { return !(found = FindWindow(title)).empty(); }, timeout_ms);
  return found;
}

bool WindowGone(const std::string& title, int timeout_ms) {
  return PollUntil([&] { return FindWindow(title).empty(); }, timeout_ms);
}

void TypeInto(const std::string& window, const std::vector<std::string>& steps) {
  // windowactivate fails without a window manager, so windowfocus is the fallback.
  Run("xdotool windowactivate --sync " + window + " 2>/dev/null || xdotool windowfocus --sync " + window);
  for (const std::string& step : steps) Run("xdotool " + step);
}

}  // namespace jlz::e2e
