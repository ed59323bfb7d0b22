// Files, folders, libraries and the shell, all inside the host's temporary folder.

#include "platform/sim/sim_host.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <filesystem>
#include <fstream>

namespace jlz::sim {
namespace fs = std::filesystem;
using platform::WindowHandle;

namespace {

#ifdef _WIN32
// Built for Windows (the COM cases run this host under Wine): through
// UTF-16 as the system converts, each step strict.
std::optional<std::string> Convert(std::string_view text, UINT from, UINT to) {
  // An empty text returns at once, because a zero length would make the measuring call below
  // return 0, which would read as a failure.
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  // This first call only measures the UTF-16 length, since it passes no buffer.
  // MB_ERR_INVALID_CHARS makes a malformed byte sequence fail the call instead of being replaced.
  const int wide_length = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (wide_length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  // This call fills the buffer and its result goes unchecked. It reads the same input that was
  // just measured successfully.
  MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), wide_length);
  BOOL used_default = FALSE;
  // The lost-character flag is passed only for a target other than UTF-8, because
  // WideCharToMultiByte refuses a non-null flag for CP_UTF8. When converting to GBK, a character
  // with no GBK form sets the flag and the conversion fails instead of writing the default
  // character.
  BOOL* lost = to == CP_UTF8 ? nullptr : &used_default;
  const int length = WideCharToMultiByte(to, 0, wide.data(), wide_length, nullptr, 0, nullptr, lost);
  // The conversion gives nullopt if measuring fails or if any character had to be replaced by the
  // default.
  if (length <= 0 || used_default) return std::nullopt;
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(to, 0, wide.data(), wide_length, out.data(), length, nullptr, lost);
  return out;
}
constexpr UINT kGbk = 936, kUtf8 = CP_UTF8;
#else
// One call over the whole text into a buffer that always suffices (a byte of
// code page 936 becomes at most three of UTF-8, and never the other way).
std::optional<std::string> Convert(std::string_view text, const char* from, const char* to) {
  // iconv_open takes the target encoding first and the source second.
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;  // NOLINT(performance-no-int-to-ptr)
  std::string in(text);
  // For example, 5 input bytes get a 19-byte buffer.
  std::string out(in.size() * 3 + 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t src_left = in.size();
  size_t dst_left = out.size();
  // All input goes through in a single call. A result of (size_t)-1 covers invalid input and input
  // cut off mid-character. The descriptor is closed before that check so that neither path leaks
  // it.
  const size_t done = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return std::nullopt;
  // The output is trimmed to the bytes actually written, which is the buffer size minus the space
  // left unused.
  out.resize(out.size() - dst_left);
  return out;
}
constexpr const char *kGbk = "CP936", *kUtf8 = "UTF-8";
#endif

}  // namespace

std::optional<std::string> SimHost::GbkToUtf8(std::string_view gbk) {
  return Convert(gbk, kGbk, kUtf8);
}

std::optional<std::string> SimHost::Utf8ToGbk(std::string_view utf8) {
  return Convert(utf8, kUtf8, kGbk);
}

std::string SimHost::ProgramFolder() {
  // The trailing separator lets callers append a bare file name, as LoadLibraryByName does.
  return (root_ / "program").string() + PathSeparator();
}

bool SimHost::SetCurrentFolder(const std::string& path) {
  // Only an existing directory is accepted; on false the previous current folder stays in place.
  if (!fs::is_directory(path)) return false;
  current_folder_ = path;
  return true;
}

std::string SimHost::Resolve(const std::string& path) const {
  // A relative path is relative to the program's current folder, never to the test's.
  return path.empty() || path[0] == '/' ? path : current_folder_ + path;
}

bool SimHost::PathExists(const std::string& path) {
  // The error_code overload turns a failed query into false rather than an exception. An empty
  // path is rejected before Resolve runs.
  std::error_code error;
  return !path.empty() && fs::exists(Resolve(path), error);
}

bool SimHost::WriteFile(const std::string& path, const platform::Bytes& bytes) {
  // The file is created if it is absent and emptied if it exists. A folder that does not exist
  // makes the open fail, and the function returns false.
  std::ofstream out(Resolve(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The result reflects the stream state after the write, so a short write also gives false.
  return static_cast<bool>(out);
}

std::optional<platform::Bytes> SimHost::ReadFile(const std::string& path, std::size_t max_bytes) {
  std::error_code error;
  const fs::path file = Resolve(path);
  // symlink_status does not follow links, so a symbolic link counts as not a regular file and is
  // refused, even if it points at one.
  if (path.empty() || !fs::is_regular_file(fs::symlink_status(file, error))) return std::nullopt;
  const std::uintmax_t size = fs::file_size(file, error);
  // The size limit is checked before any byte is read. For example, with max_bytes 8, a 9-byte
  // file gives nullopt.
  if (error || size > max_bytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  platform::Bytes bytes(static_cast<std::size_t>(size));
  // A read that delivers fewer bytes than the measured size gives nullopt rather than a partly
  // filled buffer.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  return bytes;
}

platform::LibraryHandle SimHost::LoadLibraryByName(const std::string& name) {
  const auto library = libraries_.find(name);
  // Only names registered with ProvideLibrary can load; any other name gives null without looking
  // at the disk.
  if (library == libraries_.end()) return nullptr;
  // The program's folder first, then the system directory, as a standard search would.
  const bool found = PathExists(ProgramFolder() + name) ||
                     (!SystemDirectory().empty() && PathExists((fs::path(SystemDirectory()) / name).string()));
  if (!found) return nullptr;
  // The handle is the address of a heap string owned by library_handles_, and unique_ptr keeps
  // that address fixed as the vector grows. Each load makes a new handle, even for a name already
  // loaded.
  library_handles_.push_back(std::make_unique<std::string>(name));
  return library_handles_.back().get();
}

void* SimHost::FindEntryPoint(platform::LibraryHandle library, const std::string& name) {
  if (library == nullptr) return nullptr;
  // A handle holds the name it was loaded under, and that name was present in libraries_ at load
  // time.
  const auto& entries = libraries_[*static_cast<std::string*>(library)];
  const auto entry = entries.find(name);
  return entry != entries.end() ? entry->second : nullptr;
}

void SimHost::FreeLibrary(platform::LibraryHandle library) {
  // Freeing only records the name. The handle's string stays owned by library_handles_, so
  // FindEntryPoint can still read it.
  if (library != nullptr) freed_.push_back(*static_cast<std::string*>(library));
}

void SimHost::ShellOpen(const std::string& verb, const std::string& address) {
  // Nothing is opened; the request is only recorded.
  shell_opens_.emplace_back(verb, address);
}

void SimHost::ProvideLibrary(const std::string& name, std::map<std::string, void*> entry_points) {
  // A second call with the same name replaces the whole entry table.
  libraries_[name] = std::move(entry_points);
}

void SimHost::LogFailure(std::string_view kind, const std::string& message) {
  logged_.push_back(std::string(kind) + ": " + message);
}

}  // namespace jlz::sim
