// Files, folders, libraries and the shell, on the system's own calls.

#include <windows.h>

#include <shellapi.h>

#include "platform/win32/win32_host.h"

namespace jlz::win32 {
namespace {

// A folder as a call with a buffer gives it; empty when the call fails.
template <typename Call>
std::string FolderFrom(Call call) {
  char buffer[MAX_PATH + 1];
  const DWORD length = call(buffer, static_cast<DWORD>(sizeof buffer));
  return length == 0 || length >= sizeof buffer ? std::string() : std::string(buffer, length);
}

}  // namespace

std::string Win32Host::ProgramFolder() {
  std::string path = FolderFrom([](char* b, DWORD n) { return GetModuleFileNameA(nullptr, b, n); });
  return path.substr(0, path.find_last_of('\\') + 1);
}

bool Win32Host::SetCurrentFolder(const std::string& path) {
  return SetCurrentDirectoryA(path.c_str()) != FALSE;
}

std::string Win32Host::CurrentFolder() {
  return FolderFrom([](char* b, DWORD n) { return GetCurrentDirectoryA(n, b); });
}

std::string Win32Host::SystemDirectory() {
  return FolderFrom([](char* b, DWORD n) { return GetSystemDirectoryA(b, n); });
}

std::string Win32Host::TempDirectory() {
  return FolderFrom([](char* b, DWORD n) { return GetTempPathA(n, b); });
}

bool Win32Host::PathExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32Host::WriteFile(const std::string& path, const platform::Bytes& bytes) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool all = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE &&
                   written == bytes.size();
  CloseHandle(file);
  return all;
}

platform::LibraryHandle Win32Host::LoadLibraryByName(const std::string& name) {
  // The program's folder first, then the system's standard search.
  if (name.find_first_of("\\/:") == std::string::npos) {
    if (HMODULE beside = LoadLibraryA((ProgramFolder() + name).c_str())) return beside;
  }
  return LoadLibraryA(name.c_str());
}

void* Win32Host::FindEntryPoint(platform::LibraryHandle library, const std::string& name) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
}

void Win32Host::FreeLibrary(platform::LibraryHandle library) {
  if (library != nullptr) ::FreeLibrary(static_cast<HMODULE>(library));
}

void Win32Host::ShellOpen(const std::string& verb, const std::string& address) {
  // The owner is the browser's main window when one is open, as the user's
  // browser then takes the address.
  HWND owner = FindWindowA(nullptr, "Microsoft Internet Explorer");
  ShellExecuteA(owner, verb.c_str(), address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace jlz::win32
