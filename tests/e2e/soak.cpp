// A soak of the real client against the simulator, for the reliability
// table (scripts/reliability.sh runs it; it is not one of the tests):
// failed logins one after another, then a login and console navigations,
// with the client's memory, its browsers' memory (the engine's processes)
// and its open descriptors at the start and the end of each part. How many
// of each come from JLZ_SOAK_LOGINS and JLZ_SOAK_NAVIGATIONS.

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "e2e_support.h"

namespace jlz::e2e {
namespace {

struct Usage {
  long client_kb = 0;
  long browsers_kb = 0;
  int descriptors = 0;
};

long ResidentKb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Every process below `pid`: the engine's web and network processes.
long DescendantsKb(int pid) {
  long kb = 0;
  for (const pid_t below : Descendants(pid)) kb += ResidentKb(below);
  return kb;
}

int Descriptors(int pid) {
  int count = 0;
  DIR* fds = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  for (dirent* entry = fds != nullptr ? readdir(fds) : nullptr; entry != nullptr; entry = readdir(fds)) {
    if (entry->d_name[0] != '.') ++count;
  }
  if (fds != nullptr) closedir(fds);
  return count;
}

Usage Measure(int pid) {
  return {ResidentKb(pid), DescendantsKb(pid), Descriptors(pid)};
}

std::string Change(const Usage& start, const Usage& end) {
  const auto mb = [](long kb) { return Fixed(static_cast<double>(kb) / 1024.0); };
  return "client " + mb(start.client_kb) + " → " + mb(end.client_kb) + " MB; browsers " + mb(start.browsers_kb) +
         " → " + mb(end.browsers_kb) + " MB; descriptors " + std::to_string(start.descriptors) + " → " +
         std::to_string(end.descriptors);
}

int Count(const char* variable, int otherwise) {
  const char* value = std::getenv(variable);
  return value != nullptr ? std::atoi(value) : otherwise;
}

void Pause(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class Soak : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    server_ = std::make_unique<Process>(
        std::vector<std::string>{JLZ_BACKOFFICE, "--port", std::to_string(kOfficePort), "--captcha", "1234"});
    ASSERT_TRUE(server_->ReadLine(5000).has_value());
    StartClient();
  }
  void TearDown() override {
    ClientTest::TearDown();
    server_.reset();
  }
  // Replaces a box's text as a user would: click, select all, type.
  void Retype(int x, int y, const std::string& text) {
    ClickAt(login_, x, y);
    e2e::Run("xdotool key ctrl+a BackSpace type --delay 10 '" + text + "'");
  }
  std::string Attempt(const std::string& captcha) {
    Retype(104, 21, "jlzdemo");
    Retype(104, 58, "123456");
    Retype(73, 93, captcha);
    e2e::Run("xdotool key Return");
    return NextMessage(15000);
  }

  std::unique_ptr<Process> server_;
};

TEST_F(Soak, LoginsThenConsoleNavigations) {
  const int logins = Count("JLZ_SOAK_LOGINS", 20);
  const int navigations = Count("JLZ_SOAK_NAVIGATIONS", 200);
  const int pid = client_->pid();
  Pause(4000);  // the first captcha
  const Usage before_logins = Measure(pid);
  for (int i = 0; i < logins; ++i) {
    const std::string said = Attempt("0000");
    ASSERT_EQ(said.substr(0, said.find(' ')), "登陆失败") << "login " << i << ": " << said;
    DismissMessage();
    Pause(1500);  // the fresh captcha
  }
  const Usage after_logins = Measure(pid);
  Figure("soak: " + std::to_string(logins) + " failed logins", "memory and descriptors flat",
         Change(before_logins, after_logins), 1);
  ASSERT_EQ(Attempt("1234"), "登陆成功！");
  DismissMessage();
  const std::string console = WaitForWindow(kConsoleTitle, 10000);
  ASSERT_FALSE(console.empty());
  Pause(4000);  // the console's first page
  const Usage before_navigations = Measure(pid);
  for (int i = 0; i < navigations; ++i) {
    ClickAt(console, i % 2 == 0 ? 144 : 232, 56);  // two quick buttons in turn
    Pause(400);
  }
  Pause(2000);
  Screenshot("soak_console", console);
  const Usage after_navigations = Measure(pid);
  Figure("soak: " + std::to_string(navigations) + " console navigations", "memory and descriptors flat",
         Change(before_navigations, after_navigations), 2);
}

}  // namespace
}  // namespace jlz::e2e
