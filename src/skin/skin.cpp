#include "skin/skin.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "app/application.h"
#include "resources/constant_data.h"

namespace jlz::skin {
namespace {

constexpr std::array<std::string_view, 23> kSkinNames = {
    "aero",  "asus",   "black",     "compact",  "darkroyale", "dogmax",   "elegance",   "enjoy",
    "gem",   "hlong",  "homestead", "insomnia", "itunes",     "longhorn", "office2007", "ouframe",
    "pixos", "qq2008", "royale",    "storm",    "vista",      "wish",     "xmp",
};

// The library's entry point: the path of the skin file and a password, both
// zero-terminated ANSI texts; the result is ignored.
using AttachSkin = int(JLZ_WINAPI*)(const char* skin_file, const char* password);

int RowOf(int number) {
  return number < 1 || number > 23 ? 1 : number;
}

// A directory as the platform reports it, with one separator at its end.
std::string WithSeparator(std::string directory, char separator) {
  if (!directory.empty() && directory.back() != separator) directory.push_back(separator);
  return directory;
}

void WriteConstantFile(const std::string& path, const std::uint8_t* record) {
  const auto bytes = resources::RecordBytes(record);
  app::Shell().host().WriteFile(path, platform::Bytes(bytes.begin(), bytes.end()));
}

}  // namespace

std::string_view SkinName(int number) {
  return kSkinNames[RowOf(number) - 1];
}

void InstallSkinLibrary() {
  platform::Host& host = app::Shell().host();
  // A refused system directory is no reason to write anywhere else (the
  // program's folder, say, where libraries are looked for first).
  const std::string directory = host.SystemDirectory();
  if (directory.empty()) return;
  const std::string path = WithSeparator(directory, host.PathSeparator()) + kLibraryName;
  // A copy is reused only when it is the program's own library: one cut short
  // by a full disk would bring down every later start that loads it, and one
  // left by an earlier version would run old code. Anything else is written
  // again (a directory at the name refuses the write and stays).
  const auto library = resources::RecordBytes(resources::kSkinLibraryRecord);
  const auto on_disk = host.ReadFile(path, library.size());
  if (on_disk && std::equal(on_disk->begin(), on_disk->end(), library.begin(), library.end())) return;
  WriteConstantFile(path, resources::kSkinLibraryRecord);
}

void ApplySkin(int number, std::string* skin_file, const std::string* password) {
  platform::Host& host = app::Shell().host();
  // Without its private folders the program writes nothing there, and goes
  // on unskinned: every window works without the skin.
  if (host.SystemDirectory().empty()) return;
  std::string path = skin_file != nullptr ? *skin_file : std::string();
  if (path.empty() || !host.PathExists(path)) {
    const std::string temp = host.TempDirectory();
    if (temp.empty()) return;
    const int row = RowOf(number);
    path = WithSeparator(temp, host.PathSeparator()) + std::string(kSkinNames[row - 1]) + ".she";
    if (!host.PathExists(path)) WriteConstantFile(path, resources::kSkinRecords[row - 1]);
    if (skin_file != nullptr) *skin_file = path;
  }
  const platform::LibraryHandle library = app::Shell().LoadLibrary(kLibraryName);
  // A library that could not be put in place (something else was planted at
  // its name) costs the skin, not the program.
  if (library == nullptr) return;
  void* entry = host.FindEntryPoint(library, kEntryPointName);
  if (entry == nullptr) {
    char message[256];
    std::snprintf(message, sizeof message, "无法找到指定DLL库文件“%s”中的输出命令“%s”", kLibraryName, kEntryPointName);
    app::Shell().Fatal(message);
  }
  const std::string no_password;
  reinterpret_cast<AttachSkin>(entry)(path.c_str(), (password != nullptr ? *password : no_password).c_str());
}

}  // namespace jlz::skin
