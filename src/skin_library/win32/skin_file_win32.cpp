// The skin file read on Windows.

#include <windows.h>

#include "skin_library/skin_file.h"

namespace skinlib {

std::optional<std::string> ReadSkinFile(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  // A link (reparse point) is not followed, a device or a pipe not opened.
  const DWORD attributes = GetFileAttributesA(path);
  // The attributes are checked before any open, so a missing path, a directory, a reparse point or
  // a device is refused without being opened.
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return std::nullopt;
  }
  // FILE_FLAG_OPEN_REPARSE_POINT opens a reparse point itself, not its target, should one appear
  // after the attribute check.
  HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<std::string> bytes;
  LARGE_INTEGER size{};
  // Only a disk file of 0 to kMaxSkinFileBytes bytes is read; pipes and character devices report
  // other file types.
  if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) != FALSE && size.QuadPart >= 0 &&
      static_cast<unsigned long long>(size.QuadPart) <= kMaxSkinFileBytes) {
    std::string read(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    // An empty file yields an empty string without any read. Otherwise one ReadFile must deliver
    // every byte, and a short read returns nothing.
    if (read.empty() || (::ReadFile(file, read.data(), static_cast<DWORD>(read.size()), &got, nullptr) != FALSE &&
                         got == read.size())) {
      bytes = std::move(read);
    }
  }
  CloseHandle(file);
  return bytes;
}

}  // namespace skinlib
