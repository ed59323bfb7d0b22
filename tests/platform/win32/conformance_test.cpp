// The conformance table's Windows column: runs win32_conformance.exe, the
// table built with the Windows host, under Wine and Xvfb, and fails on any
// case that failed. The output keeps the counts of cases run and passed and
// every case Wine cannot run, with its reason.

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/process.h"
#include "wine_support.h"

namespace jlz::wine {
namespace {

std::vector<std::string> Matching(const std::string& text, const std::string& part) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find(part) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

class WineConformance : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(EnsurePrefix()) << "cannot create the Wine prefix " << JLZ_WINE_PREFIX; }
  // Ends the prefix's Wine processes, ours alone.
  static void TearDownTestSuite() { e2e::Run("WINEPREFIX='" JLZ_WINE_PREFIX "' timeout 30 " JLZ_WINESERVER " -k"); }
};

TEST_F(WineConformance, EveryCaseTheWindowsHostCanRunPasses) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs a display: run under xvfb-run";
  // A case bounds its own waits; the whole table stays well inside this.
  const std::string output =
      RunToEnd(std::string(JLZ_WIN64_BIN) + "/win32_conformance.exe", {WindowsPath(JLZ_PICTURE_FIXTURES)}, 900);
  std::cout << output;
  // The summary line stands alone, where the test command looks for it.
  if (!output.empty() && output.back() != '\n') std::cout << '\n';
  const auto passed = Matching(output, " ok");
  const auto failed = Matching(output, " FAIL: ");
  const auto not_run = Matching(output, " not run: ");
  EXPECT_FALSE(passed.empty()) << "no case ran\n" << output;
  EXPECT_TRUE(failed.empty()) << failed.size() << " failed checks\n" << output;
  // The table ends with its summary; a runner that died midway has none.
  EXPECT_FALSE(Matching(output, "win32").empty()) << "no summary: the runner ended early\n" << output;
  for (const std::string& line : not_run) std::cout << "not run under Wine: " << line << "\n";
}

}  // namespace
}  // namespace jlz::wine
