/*
 * Sets up the private network once for the whole test process and implements the helpers the
 * end-to-end tests share. ClientTest gives each test a temporary home named after the process id.
 * StartClient launches the client with its data folder, temp folder and message file inside that
 * home and the spy preloaded, then keeps the login window's id for later calls. LogIn and ClickAt
 * drive windows through xdotool, and NextMessage reads the spy's file, counting the lines it has
 * already returned. TearDown ends the client before removing the home, so the client is not left
 * writing into a deleted folder.
 */
#include "e2e_support.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "private_network.h"

namespace jlz::e2e {
namespace {

namespace fs = std::filesystem;

// Runs once, before any test, so every client started later inherits the private network and can
// bind to the compiled-in back-office port.
class PrivateNetwork : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string why = EnterPrivateNetwork();
    // An empty string means success, so a failure shows the reason from EnterPrivateNetwork next
    // to the hint.
    ASSERT_EQ(why, "") << "the tests need a network namespace of their own (user namespaces enabled, or root)";
  }
};

// Registers the environment during static initialisation; gtest owns the pointer and calls SetUp
// before the first test, while the process still has one thread.
[[maybe_unused]] const auto* const kNetwork = ::testing::AddGlobalTestEnvironment(new PrivateNetwork);

void Sleep(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

fs::path Screenshot(const std::string& name, const std::string& window) {
  fs::create_directories(JLZ_SHOTS);
  const fs::path file = fs::path(JLZ_SHOTS) / (name + ".png");
  // An empty window name falls back to "root", which captures the whole screen.
  Run("import -window " + (window.empty() ? std::string("root") : window) + " " + file.string());
  return file;
}

double Seconds() {
  // Steady-clock seconds are only meaningful as differences, such as the start and end of a wait.
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Figure(const std::string& fault, const std::string& bound, const std::string& measured, int row) {
  // Row 0 keeps the plain keys; row 2 records "fault2", "bound2" and "measured2", so several rows
  // in one test do not overwrite each other.
  const std::string suffix = row > 0 ? std::to_string(row) : "";
  ::testing::Test::RecordProperty("fault" + suffix, fault);
  ::testing::Test::RecordProperty("bound" + suffix, bound);
  ::testing::Test::RecordProperty("measured" + suffix, measured);
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

void ClientTest::SetUp() {
  ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs a display: run under xvfb-run";
  // Every test in one process gets the same path, so TearDown must remove it before the next test
  // runs.
  home_ = fs::temp_directory_path() / ("jlz-e2e-" + std::to_string(getpid()));
  fs::create_directories(home_ / "tmp");
}

void ClientTest::TearDown() {
  // Destroying the Process terminates the client before its folders are deleted.
  client_.reset();
  fs::remove_all(home_);
}

std::vector<std::string> ClientTest::ClientCommand() const {
  return {JLZ_CLIENT};
}

void ClientTest::StartClient() {
  // The client's folders inside this test's own.
  client_ = std::make_unique<Process>(
      ClientCommand(), std::map<std::string, std::string>{{"XDG_DATA_HOME", (home_ / "data").string()},
                                                          {"TMPDIR", (home_ / "tmp").string()},
                                                          {"LD_PRELOAD", JLZ_MESSAGE_SPY},
                                                          {"JLZ_E2E_MESSAGES", (home_ / "messages").string()}});
  login_ = WaitForWindow(kLoginTitle, 40000);  // generous: a loaded machine starts the engine slowly
  ASSERT_FALSE(login_.empty()) << "the login window did not come up";
}

void ClientTest::LogIn(const std::string& captcha, bool wait_for_captcha) {
  if (wait_for_captcha) Sleep(3500);  // the captcha comes 3 s after the window
  LogInAs("jlzdemo", "123456", captcha);
}

void ClientTest::LogInAs(const std::string& account, const std::string& password, const std::string& captcha) {
  TypeInto(login_, {"type --delay 20 " + account, "key Tab", "type --delay 20 " + password, "key Tab",
                    "type --delay 20 " + captcha, "key Return"});
}

std::string ClientTest::WaitForOtherWindow(int timeout_ms) {
  // Counts 100 ms sleeps rather than wall time, so slow searches can stretch the real wait past
  // timeout_ms. A timeout of 0 still searches once.
  for (int waited = 0; waited <= timeout_ms; waited += 100) {
    // grep -vx drops only the line that is exactly the login window's id; head keeps the first
    // remaining window.
    const std::string found = e2e::Run("xdotool search --onlyvisible --pid " + std::to_string(client_->pid()) +
                                       " 2>/dev/null | grep -vx " + login_ + " | head -n 1");
    if (!found.empty()) return found;
    Sleep(100);
  }
  return {};
}

void ClientTest::ClickAt(const std::string& window, int x, int y) {
  e2e::Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

std::string ClientTest::NextMessage(int timeout_ms) {
  for (int waited = 0; waited <= timeout_ms; waited += 100) {
    std::ifstream file(home_ / "messages");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    // A line is returned only while a message box is actually up. Each call advances by one, so
    // lines written in quick succession come out in order, one per call: with 3 lines and 1 seen,
    // this returns lines[1] and sets the count to 2.
    if (lines.size() > messages_seen_ && !WaitForWindow(kMessageTitle, 0).empty()) return lines[messages_seen_++];
    Sleep(100);
  }
  return {};
}

void ClientTest::DismissMessage() {
  const std::string box = WaitForWindow(kMessageTitle, 2000);
  if (!box.empty()) TypeInto(box, {"key Return"});
  // Waits up to 5 s for the box to close and ignores the result.
  WindowGone(kMessageTitle, 5000);
}

}  // namespace jlz::e2e
