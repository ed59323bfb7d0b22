// The real program: its banner, its flags, and that a signal ends it even
// while it holds requests back.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>

#include <gtest/gtest.h>

#include "pages.h"
#include "support.h"

extern char** environ;

namespace backoffice::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The program, started with a pipe on its standard output and error, and
// ended by SIGTERM (SIGKILL after ten seconds) when the object goes.
class Program {
 public:
  // `launcher`, when given, is a program that runs this one: its path and arguments.
  explicit Program(std::vector<std::string> args, std::vector<std::string> launcher = {}) {
    // The read end stays with the test and the write end goes to the program. If the pipe cannot
    // be made, pid_ and output_fd_ stay at -1, so running() is false and Terminate does nothing.
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams go into one pipe, so output() holds them interleaved in the order the program
    // wrote them. Usage and error text are found the same way as the banner.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    // The child has no use for the read end. Closing it there leaves the test's copy as the only
    // reader.
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The two inserts run in this order so that argv becomes the launcher's words, then the
    // program path, then the flags. With no launcher, argv[0] is the program itself.
    args.insert(args.begin(), BACKOFFICE_PROGRAM);
    args.insert(args.begin(), launcher.begin(), launcher.end());
    std::vector<char*> argv;
    // The pointers point into args, which lives until after the spawn; since C++17, data() gives a
    // writable char*.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // posix_spawn takes argv[0] as a path and does not search PATH, so a launcher must be given by
    // its full path.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    output_fd_ = out[0];
  }
  // Terminate runs before the pipe is closed, because a program still writing into a pipe with no
  // reader would get SIGPIPE instead of ending through SIGTERM.
  ~Program() {
    Terminate();
    if (output_fd_ >= 0) ::close(output_fd_);
  }

  // status_ is set only after waitpid has reaped the program, so a program that has died but has
  // not been waited for still counts as running.
  bool running() const { return pid_ > 0 && !status_; }

  // Reads output until `pattern` matches it, the program closes its output,
  // or `wait` runs out. The output so far stays in output().
  bool ReadUntil(const std::regex& pattern, milliseconds wait) {
    // Each pass polls for at most the time left, then appends whatever one read returns. The loop
    // stops on a match, a timeout, end of output or a read error, and never runs more than 1000
    // reads. The final search repeats the check, so a match in the last chunk still gives true.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (int reads = 0; reads < 1000 && !std::regex_search(output_, pattern); ++reads) {
      const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{output_fd_, POLLIN, 0};
      // A poll result of 0 means the wait ran out and a negative one means failure; both end the
      // loop without reading.
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[1024];
      const ssize_t n = ::read(output_fd_, buffer, sizeof buffer);
      // A result of 0 is end of output: every holder of the write end has closed it.
      if (n <= 0) break;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return std::regex_search(output_, pattern);
  }
  const std::string& output() const { return output_; }

  // Waits for the program to end by itself; its exit code, or nothing.
  std::optional<int> WaitForExit(milliseconds wait) {
    // Calls waitpid without blocking, every 10 ms. A 10 s wait is about 1000 polls, well below the
    // 10000 cap. Once the program is reaped its status is kept, so later calls answer from it
    // without waiting.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (int polls = 0; polls < 10000 && !status_; ++polls) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) break;
      std::this_thread::sleep_for(milliseconds(10));
    }
    // A program ended by a signal has a status but no exit code, so it also gives nothing.
    if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
    return WEXITSTATUS(*status_);
  }

  // SIGTERM, then SIGKILL if it is still there after ten seconds.
  std::optional<int> Terminate() {
    // No program was started, so there is nothing to signal.
    if (pid_ <= 0) return std::nullopt;
    if (!status_) {
      ::kill(pid_, SIGTERM);
      // An exit code that arrives within ten seconds is returned at once. If the program died of a
      // signal, status_ is set and the final return gives nothing.
      if (auto code = WaitForExit(milliseconds(10'000))) return code;
      if (!status_) {
        ::kill(pid_, SIGKILL);
        // A program ended by SIGKILL has no exit code, so nothing is returned even after it is
        // reaped.
        WaitForExit(milliseconds(10'000));
        return std::nullopt;
      }
    }
    // This is also reached on a second call, or when WaitForExit already reaped the program, so
    // the stored status gives the same answer each time.
    return WIFEXITED(*status_) ? std::optional<int>(WEXITSTATUS(*status_)) : std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int output_fd_ = -1;
  std::string output_;
  std::optional<int> status_;
};

// Group 1 is the port the program listens on, group 2 the demo account and group 3 its password.
// The dot does not match a newline, so the account line must come right after the address line,
// with two spaces before "password:".
const std::regex kBanner(
    R"(http://127\.0\.0\.1:(\d+)/User_User/Admin_Login\.asp\n.*Demo account: (\S+)  password: (\S+)\n)");

// With "--port 0" the system picks the port, so the banner is the only way to learn it. Returns -1
// when no banner has been read.
int PortOf(const Program& program) {
  std::smatch match;
  if (!std::regex_search(program.output(), match, kBanner)) return -1;
  return std::stoi(match[1]);
}

TEST(Program, PrintsAddressAndDemoAccountThenServesTheLogin) {
  // "--captcha 1234" fixes the code so that the login below can give it.
  Program program({"--port", "0", "--captcha", "1234"});
  ASSERT_TRUE(program.ReadUntil(kBanner, milliseconds(10'000))) << program.output();
  std::smatch match;
  ASSERT_TRUE(std::regex_search(program.output(), match, kBanner));
  EXPECT_EQ(match[2], kDemoAccount);
  EXPECT_EQ(match[3], kDemoPassword);

  Browser browser(PortOf(program));
  // Asking for the captcha picture puts the code on the browser's session, and the login that
  // follows needs it.
  ASSERT_TRUE(browser.Get("/User_User/Admin_VerifyCode.asp").ok);
  EXPECT_EQ(TitleOf(LogIn(browser, match[2], match[3], "1234").body), kBackOfficeTitle);
  // An exit code of 0 shows that the program ends normally on SIGTERM.
  EXPECT_EQ(program.Terminate(), 0);
}

TEST(Program, SignalEndsItWhileItHoldsARequest) {
  Program program({"--port", "0", "--hang"});
  ASSERT_TRUE(program.ReadUntil(kBanner, milliseconds(10'000))) << program.output();
  const int port = PortOf(program);
  // The request runs on its own thread because the "--hang" program holds it without answering.
  // The thread checks that no page came back before the connection ended or 5 s passed.
  std::thread held([port] {
    const RawExchange exchange =
        ExchangeRaw(port, "GET /User_User/Admin_Login.asp HTTP/1.0\r\n\r\n", milliseconds(5000));
    EXPECT_EQ(exchange.received.find("<title>"), std::string::npos);
  });
  // Gives the request time to reach the program, so the signal arrives while the request is held.
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_TRUE(program.running());
  EXPECT_EQ(program.Terminate(), 0);
  // Joined only after Terminate, because the held request ends only when the program closes the
  // connection or the 5 s wait runs out.
  held.join();
}

TEST(Program, CaptchaGarbageFlagReachesTheServer) {
  Program program({"--port", "0", "--captcha-garbage"});
  ASSERT_TRUE(program.ReadUntil(kBanner, milliseconds(10'000))) << program.output();
  Browser browser(PortOf(program));
  const Answer answer = browser.Get("/User_User/Admin_VerifyCode.asp");
  ASSERT_TRUE(answer.ok);
  // The picture is served, but its body does not decode as a JPEG.
  EXPECT_FALSE(DecodeJpeg(answer.body).ok);
}

TEST(Program, RefusesBadArgumentsWithUsage) {
  for (const auto& args : {std::vector<std::string>{"--port", "x"}, std::vector<std::string>{"--captcha", "12a4"},
                           std::vector<std::string>{"--bogus"}}) {
    Program program(args);
    // Exit code 2 is the bad-argument ending. Each flag set runs as its own process, and args[0]
    // names the case in a failure.
    EXPECT_EQ(program.WaitForExit(milliseconds(10'000)), 2) << args[0];
    // Reads until the usage text shows "--captcha-truncated". The program has already exited, so
    // if that flag never appears the read stops at the end of output.
    program.ReadUntil(std::regex("--captcha-truncated"), milliseconds(2000));
    EXPECT_NE(program.output().find("usage: backoffice"), std::string::npos) << args[0];
  }
}

TEST(Program, HelpShowsTheFlags) {
  Program program({"--help"});
  EXPECT_EQ(program.WaitForExit(milliseconds(10'000)), 0);
  // The program has already exited, so the read stops at the end of its output if "--only" never
  // appears.
  program.ReadUntil(std::regex("--only"), milliseconds(2000));
  for (const char* flag : {"--port", "--captcha", "--slow", "--hang", "--truncate", "--broken-encoding",
                           "--captcha-garbage", "--captcha-truncated", "--only"}) {
    EXPECT_NE(program.output().find(flag), std::string::npos) << flag;
  }
}

TEST(Program, VersionIsOneLineAndNeedsNoPort) {
  Program program({"--version"});
  EXPECT_EQ(program.WaitForExit(milliseconds(10'000)), 0);
  program.ReadUntil(std::regex("\n"), milliseconds(2000));
  // regex_match must cover the whole output, so any second line fails. The output must be
  // "backoffice", a dotted number, anything else on that line, and one newline.
  EXPECT_TRUE(std::regex_match(program.output(), std::regex("backoffice [0-9]+\\.[0-9]+[^\n]*\n"))) << program.output();
}

// A data file in a folder of its own, which goes with the object.
class DataFolder {
 public:
  // The pid in the name keeps test processes that run at the same time apart. remove_all clears
  // anything an earlier run with the same pid left behind.
  DataFolder() : folder_(fs::temp_directory_path() / ("jlz-data-" + std::to_string(::getpid()))) {
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    // Read and search rights for group and others let a program running under another user reach
    // the file inside.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
  }
  // Removes the folder, and the data file with it, when the test ends, whatever its outcome.
  ~DataFolder() { fs::remove_all(folder_); }
  std::string file() const { return (folder_ / "site.db").string(); }

 private:
  fs::path folder_;
};

TEST(Program, SaysThatItHoldsTheDataFileAndASecondOneOnItEndsWithAnError) {
  DataFolder folder;
  Program first({"--port", "0", "--data", folder.file()});
  // The first program must report its data file before the second starts, so that it already holds
  // the file when the second tries.
  ASSERT_TRUE(first.ReadUntil(std::regex("Data file: .*\\n"), milliseconds(10'000))) << first.output();
  EXPECT_NE(first.output().find(folder.file()), std::string::npos) << first.output();
  Program second({"--port", "0", "--data", folder.file()});
  // Exit code 1 is a failed start: the second program gives up instead of sharing the file.
  EXPECT_EQ(second.WaitForExit(milliseconds(10'000)), 1);
  second.ReadUntil(std::regex("in use"), milliseconds(2000));
  EXPECT_NE(second.output().find("in use"), std::string::npos) << second.output();
  // The refused start leaves the first program running.
  EXPECT_TRUE(first.running());
  EXPECT_EQ(first.Terminate(), 0);
}

TEST(Program, ADataFileThatCannotBeWrittenEndsItWithAnError) {
  DataFolder folder;
  {
    // This run creates the data file. Leaving the scope ends it with SIGTERM.
    Program maker({"--port", "0", "--data", folder.file()});
    ASSERT_TRUE(maker.ReadUntil(kBanner, milliseconds(10'000))) << maker.output();
  }
  // Read-only for everyone, so a start that needs to write the file fails.
  fs::permissions(folder.file(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // The superuser may write any file, so then the program runs as nobody.
  std::vector<std::string> launcher;
  // setpriv sets the real and effective user and group ids to 65534 and drops the supplementary
  // groups, then runs the program named after it.
  if (::geteuid() == 0) launcher = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  Program program({"--port", "0", "--data", folder.file()}, launcher);
  EXPECT_EQ(program.WaitForExit(milliseconds(10'000)), 1);
  program.ReadUntil(std::regex("not written"), milliseconds(2000));
  EXPECT_NE(program.output().find("data file"), std::string::npos) << program.output();
  EXPECT_NE(program.output().find("not written"), std::string::npos) << program.output();
}

TEST(Program, PortInUseEndsItWithAnError) {
  // A test server already listens on this port, so the program given the same port cannot bind it.
  TestServer taken;
  ASSERT_TRUE(taken.started());
  Program program({"--port", std::to_string(taken.port())});
  EXPECT_EQ(program.WaitForExit(milliseconds(10'000)), 1);
  program.ReadUntil(std::regex("cannot listen"), milliseconds(2000));
  EXPECT_NE(program.output().find("cannot listen"), std::string::npos);
}

}  // namespace
}  // namespace backoffice::testing
