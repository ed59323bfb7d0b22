/*
 * Builds the commands that run Windows programs under Wine for the tests. Environment gives the
 * prefix, silenced debug output and the Chinese locale; EnvironmentPrefix turns that into an `env`
 * command line that RunToEnd and EnsurePrefix put before each bounded `wine` call. Command builds
 * an argument list for Process instead.
 */
#include "wine_support.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/process.h"

namespace jlz::wine {
namespace {

// Single-quotes text for the shell; each embedded quote becomes '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// `env` with the Wine environment; `display` false leaves DISPLAY out.
std::string EnvironmentPrefix(bool display = true) {
  std::string command = display ? "env" : "env -u DISPLAY";
  for (const auto& [name, value] : Environment()) command += " " + name + "=" + Quoted(value);
  return command;
}

}  // namespace

std::map<std::string, std::string> Environment() {
  return {{"WINEPREFIX", JLZ_WINE_PREFIX}, {"WINEDEBUG", "-all"}, {"LANG", "zh_CN.UTF-8"}, {"LC_ALL", "zh_CN.UTF-8"}};
}

bool EnsurePrefix() {
  const std::filesystem::path prefix(JLZ_WINE_PREFIX);
  // A system.reg means wineboot already made the prefix, so creation is skipped.
  if (std::filesystem::exists(prefix / "system.reg")) return true;
  // Without DISPLAY and without the .NET and HTML engines, whose installers
  // would otherwise ask.
  e2e::Run(EnvironmentPrefix(false) + " WINEDLLOVERRIDES='mscoree,mshtml=' timeout 120 " JLZ_WINE
                                      " wineboot -i >/dev/null 2>&1");
  // Waits for the wineserver to exit, so the prefix's files are written before system.reg is
  // checked.
  e2e::Run("WINEPREFIX=" + Quoted(JLZ_WINE_PREFIX) + " timeout 30 " JLZ_WINESERVER " -w");
  return std::filesystem::exists(prefix / "system.reg");
}

std::vector<std::string> Command(const std::string& program, const std::vector<std::string>& args) {
  // An argument vector, not a shell line, so nothing needs quoting.
  std::vector<std::string> argv = {"/usr/bin/timeout", "120", JLZ_WINE, program};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::string RunToEnd(const std::string& program, const std::vector<std::string>& args, int timeout_seconds) {
  std::string command =
      EnvironmentPrefix() + " timeout " + std::to_string(timeout_seconds) + " " JLZ_WINE " " + Quoted(program);
  for (const std::string& arg : args) command += " " + Quoted(arg);
  // Windows programs end their lines with CR LF.
  std::string output = e2e::Run(command + " 2>/dev/null");
  std::erase(output, '\r');
  return output;
}

std::string WindowsPath(const std::string& path) {
  // For example, /tmp/x/a.exe becomes Z:\tmp\x\a.exe.
  std::string out = "Z:" + path;
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

std::string DriveC() {
  return std::string(JLZ_WINE_PREFIX) + "/drive_c";
}

}  // namespace jlz::wine
