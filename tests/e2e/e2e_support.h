#pragma once
// What the end-to-end tests share: a private network for every test
// process, windows found by title with xdotool, typing as a user types,
// screenshots, and the real client started with its folders inside the
// test's own and a spy that records the texts of its message boxes.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "process.h"

namespace jlz::e2e {

inline constexpr char kLoginTitle[] = "霁蓝舟建站用户端";
inline constexpr char kConsoleTitle[] = "霁蓝舟建站后台管理V1.0";
inline constexpr char kMessageTitle[] = "信息：";
// The client's compiled-in back office; free in the test's private network.
inline constexpr int kOfficePort = 8700;

// A screenshot of the whole screen (`window` empty) or of one window.
std::filesystem::path Screenshot(const std::string& name, const std::string& window = {});
double Seconds();
// A row of the reliability table (scripts/reliability.sh collects them from
// the tests' JSON output): the fault, the bound it is held to, the figure.
// A test with several rows numbers them.
void Figure(const std::string& fault, const std::string& bound, const std::string& measured, int row = 0);
std::string Fixed(double value, int decimals = 1);

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the client and waits for its login window.
  void StartClient();
  // The command that starts the client, the program first.
  virtual std::vector<std::string> ClientCommand() const;
  // Types the demo account, its password and `captcha`, then Return.
  void LogIn(const std::string& captcha, bool wait_for_captcha = true);
  void LogInAs(const std::string& account, const std::string& password, const std::string& captcha);
  // The client's visible window other than the login window (a dialog
  // without a title), waiting at most `timeout_ms`; empty when none came.
  std::string WaitForOtherWindow(int timeout_ms);
  // Clicks at a point of a window's client area.
  static void ClickAt(const std::string& window, int x, int y);
  // The text of the next message box the client shows, waiting at most
  // `timeout_ms`; empty when none came. The box is left up.
  std::string NextMessage(int timeout_ms);
  // Dismisses the message box that is up.
  void DismissMessage();

  std::filesystem::path home_;
  std::unique_ptr<Process> client_;
  std::string login_;

 private:
  size_t messages_seen_ = 0;
};

}  // namespace jlz::e2e
