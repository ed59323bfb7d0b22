// Files, folders, libraries and the shell. Paths cross the seam as the
// program's text (GBK) and reach the file system as UTF-8.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include <gio/gio.h>

#include "platform/gtk/gtk_host.h"
#include "platform/gtk/text.h"

namespace jlz::gtk {
namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A folder of this user's own: created 0700 when missing, and accepted only
// if it is a real directory (not a link) that this user owns and no one else
// may write to. Empty when it cannot be had.
std::string PrivateFolder(const std::string& utf8_path) {
  if (g_mkdir_with_parents(utf8_path.c_str(), 0700) != 0) return {};
  struct stat info {};
  if (lstat(utf8_path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return {};
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && chmod(utf8_path.c_str(), 0700) != 0) return {};
  return ToGbk(utf8_path);
}

bool WriteAll(int fd, const platform::Bytes& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool IsFile(const std::string& utf8_path) {
  struct stat info {};
  return stat(utf8_path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string GtkHost::ProgramFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string exe(path, static_cast<size_t>(n));
  return ToGbk(exe.substr(0, exe.rfind('/') + 1));
}

bool GtkHost::SetCurrentFolder(const std::string& path) {
  return !path.empty() && chdir(ToUtf8(path).c_str()) == 0;
}

std::string GtkHost::CurrentFolder() {
  char path[PATH_MAX];
  return getcwd(path, sizeof path) != nullptr ? ToGbk(path) : std::string();
}

// The system directory of this host is $XDG_DATA_HOME/jilanzhou/system: the
// program writes a library there and loads it back, so it must be a folder
// no other user can write to. Without a trailing separator, as
// GetSystemDirectoryA gives it.
std::string GtkHost::SystemDirectory() {
  return PrivateFolder(std::string(g_get_user_data_dir()) + "/jilanzhou/system");
}

// A per-user folder under the temporary directory, with a trailing separator
// as GetTempPathA gives it.
std::string GtkHost::TempDirectory() {
  const std::string folder =
      PrivateFolder(WithoutTrailingSlash(g_get_tmp_dir()) + "/jilanzhou-" + std::to_string(getuid()));
  return folder.empty() ? folder : folder + "/";
}

bool GtkHost::PathExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(ToUtf8(path).c_str(), &info) == 0;
}

bool GtkHost::WriteFile(const std::string& path, const platform::Bytes& bytes) {
  const int fd = ::open(ToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes);
  return ::close(fd) == 0 && written;
}

// LoadLibraryA's order: the program's folder, then the system directory,
// then the standard search. The first file found is the one loaded or not.
platform::LibraryHandle GtkHost::LoadLibraryByName(const std::string& name) {
  if (name.empty()) return nullptr;
  const std::string file = ToUtf8(name);
  if (file.find('/') != std::string::npos) return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  for (const std::string& folder : {ToUtf8(ProgramFolder()), ToUtf8(SystemDirectory())}) {
    if (folder.empty()) continue;
    const std::string path = WithoutTrailingSlash(folder) + "/" + file;
    if (IsFile(path)) return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GtkHost::FindEntryPoint(platform::LibraryHandle library, const std::string& name) {
  return library != nullptr && !name.empty() ? dlsym(library, name.c_str()) : nullptr;
}

void GtkHost::FreeLibrary(platform::LibraryHandle library) {
  if (library != nullptr) dlclose(library);
}

// Only web and mail addresses are opened: a local path or a file address,
// which the original shell would run as a program, opens nothing.
void GtkHost::ShellOpen(const std::string& verb, const std::string& address) {
  if (g_ascii_strcasecmp(verb.c_str(), "open") != 0) return;
  const std::string uri = ToUtf8(address);
  gchar* scheme = g_uri_parse_scheme(uri.c_str());
  const bool allowed =
      scheme != nullptr && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0 ||
                            g_ascii_strcasecmp(scheme, "mailto") == 0);
  g_free(scheme);
  if (!allowed || uri.find_first_of("\r\n") != std::string::npos) return;
  if (shell_opener_) {
    shell_opener_(uri);
    return;
  }
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    g_clear_error(&error);
    // Without a desktop to ask, xdg-open chooses; it is started, not waited for.
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(uri.c_str()), nullptr};
    g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr);
  }
}

}  // namespace jlz::gtk
