#pragma once
// Running the Windows build under Wine from the tests: one prefix per build
// folder, created without a display (so that Wine shows no dialog), every
// call bounded by `timeout`, and the Chinese locale, whose ANSI code page is
// 936, so that the program's GBK texts come out right.

#include <map>
#include <string>
#include <vector>

namespace jlz::wine {

// The prefix, created on first use; false when it cannot be made.
bool EnsurePrefix();
// The environment for a program under Wine.
std::map<std::string, std::string> Environment();
// The command line that runs a Windows program under Wine, for Process.
std::vector<std::string> Command(const std::string& program, const std::vector<std::string>& args);
// Runs a Windows program to its end, at most `timeout_seconds`; its output.
std::string RunToEnd(const std::string& program, const std::vector<std::string>& args, int timeout_seconds = 60);
// A Linux path as Wine's Z: drive shows it.
std::string WindowsPath(const std::string& path);
// The prefix's C: drive.
std::string DriveC();

}  // namespace jlz::wine
