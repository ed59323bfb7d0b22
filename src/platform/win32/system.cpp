// Files, folders, libraries and the shell, on the system's own calls.

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/common/shell_address.h"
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

// Whether a file can be made in `folder`: a probe that goes again when it is closed.
bool Writable(const std::string& folder) {
  const std::string probe = folder + "\\jlz-probe-" + std::to_string(GetCurrentProcessId()) + ".tmp";
  HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

// The program's own folder in the user's local application data, made when
// missing; empty when it cannot be had, or is a link or no folder.
std::string PerUserFolder() {
  char base[MAX_PATH];
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, base))) {
    return {};
  }
  const std::string folder = std::string(base) + "\\Jilanzhou";
  CreateDirectoryA(folder.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  const bool plain_folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  return plain_folder ? folder : std::string();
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

// The folder the skin library is written to and loaded from: the system's
// where this user may write there (an administrator, or Windows before
// Vista), else the program's folder in the user's local application data,
// since a normal user cannot write the system folder. Never the program's
// own folder, which every user's copy of the program would load first.
// Chosen once, so that the library is loaded from where it was written.
std::string Win32Host::SystemDirectory() {
  if (!library_folder_) {
    const std::string system = FolderFrom([](char* b, DWORD n) { return GetSystemDirectoryA(b, n); });
    library_folder_ = !system.empty() && Writable(system) ? system : PerUserFolder();
  }
  return *library_folder_;
}

std::string Win32Host::TempDirectory() {
  return FolderFrom([](char* b, DWORD n) { return GetTempPathA(n, b); });
}

bool Win32Host::PathExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The bytes go to a new file beside the name, which takes the name only once
// all of them are written: a full disk half-way leaves at the name what was
// there before, never a cut-off library that every later start would load.
bool Win32Host::WriteFile(const std::string& path, const platform::Bytes& bytes) {
  if (path.empty()) return false;
  const std::string staging = path + "." + std::to_string(GetCurrentProcessId()) + ".new";
  HANDLE file = CreateFileA(staging.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool all = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != FALSE &&
                   written == bytes.size() && FlushFileBuffers(file) != FALSE;
  const bool closed = CloseHandle(file) != FALSE;
  const bool complete =
      all && closed && MoveFileExA(staging.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (!complete) DeleteFileA(staging.c_str());
  return complete;
}

namespace {

constexpr UINT kGbkCodePage = 936;

// Through UTF-16, as the system converts: each step strict, so a character
// that is invalid in `from` or has no form in `to` fails the whole text.
std::optional<std::string> Convert(std::string_view text, UINT from, UINT to) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int wide_length = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (wide_length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), wide_length);
  // CP_UTF8 takes no default character; every UTF-16 text has a UTF-8 form.
  BOOL used_default = FALSE;
  BOOL* lost = to == CP_UTF8 ? nullptr : &used_default;
  const DWORD flags = to == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int length = WideCharToMultiByte(to, flags, wide.data(), wide_length, nullptr, 0, nullptr, lost);
  if (length <= 0 || used_default) return std::nullopt;
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(to, flags, wide.data(), wide_length, out.data(), length, nullptr, lost);
  if (used_default) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> Win32Host::GbkToUtf8(std::string_view gbk) {
  return Convert(gbk, kGbkCodePage, CP_UTF8);
}

std::optional<std::string> Win32Host::Utf8ToGbk(std::string_view utf8) {
  return Convert(utf8, CP_UTF8, kGbkCodePage);
}

// A plain file read whole; a folder, a link (reparse point) or a device is
// not opened through.
std::optional<platform::Bytes> Win32Host::ReadFile(const std::string& path, std::size_t max_bytes) {
  if (path.empty()) return std::nullopt;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return std::nullopt;
  }
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<platform::Bytes> bytes;
  LARGE_INTEGER size{};
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) != FALSE && size.QuadPart >= 0 &&
      static_cast<unsigned long long>(size.QuadPart) <= max_bytes) {
    bytes.emplace(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes->size()) {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes->size() - done, 1u << 20));
      if (!::ReadFile(file, bytes->data() + done, want, &got, nullptr) || got == 0) break;
      done += got;
    }
    // A file that shrank or grew while it was read is not the file we sized.
    DWORD more = 0;
    char extra = 0;
    if (done != bytes->size() || (::ReadFile(file, &extra, 1, &more, nullptr) && more != 0)) bytes.reset();
  }
  CloseHandle(file);
  return bytes;
}

// The program's folder first, then the folder the skin library is written
// to (SystemDirectory, the user's own when the system's is closed to them),
// then the system's standard search.
platform::LibraryHandle Win32Host::LoadLibraryByName(const std::string& name) {
  if (name.find_first_of("\\/:") == std::string::npos) {
    if (HMODULE beside = LoadLibraryA((ProgramFolder() + name).c_str())) return beside;
    const std::string written = SystemDirectory();
    if (!written.empty()) {
      if (HMODULE found = LoadLibraryA((written + "\\" + name).c_str())) return found;
    }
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
  // An address past a sane length is no one's to open; a mail address
  // keeps only what its user sees.
  const std::optional<std::string> handed = common::AddressForDesktop(address);
  if (!handed) {
    LogFailure("no-browser", address + " was not opened: it is too long to hand to a program");
    return;
  }
  // The owner is the browser's main window when one is open, as the user's
  // browser then takes the address.
  HWND owner = FindWindowA(nullptr, "Microsoft Internet Explorer");
  ShellExecuteA(owner, verb.c_str(), handed->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Win32Host::LogFailure(std::string_view kind, const std::string& message) {
  // An address's query could carry a token or what a user typed.
  const std::string line = "jilanzhou: " + std::string(kind) + ": " + common::WithoutQueries(message) + "\n";
  OutputDebugStringA(line.c_str());
}

}  // namespace jlz::win32
