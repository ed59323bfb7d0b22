// Files, folders, libraries and the shell. Paths cross the seam as the
// program's text (GBK) and reach the file system as UTF-8.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>

#include "browser/text_rules.h"
#include "platform/common/seam_rules.h"
#include "platform/common/shell_address.h"
#include "platform/gtk/gtk_host.h"
#include "platform/gtk/logging.h"
#include "platform/gtk/text.h"
#include "platform/gtk/user_folders.h"

namespace jlz::gtk {
namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A directory on the way to a private folder, which no one but this user
// and root may change: owned by one of them, and writable by others only
// when sticky (as /tmp is), where others cannot move or replace what is
// ours. A link on the way is followed only when one of them made it.
bool TrustedOnTheWay(const struct stat& info) {
  if (info.st_uid != 0 && info.st_uid != getuid()) return false;
  return S_ISLNK(info.st_mode) || (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0;
}

}  // namespace

// A folder of this user's own, checked component by component from the
// root. The last `own` components are the program's: created 0700 when
// missing, and accepted only as real directories (not links) that this user
// owns, closed to everyone else. Empty when it cannot be had.
std::string PrivateFolder(const std::string& utf8_path, int own) {
  std::vector<std::string> parts;
  gchar** split = g_strsplit(utf8_path.c_str(), "/", -1);
  for (gchar** part = split; *part != nullptr; ++part) {
    if (**part != '\0' && std::strcmp(*part, ".") != 0) parts.emplace_back(*part);
  }
  g_strfreev(split);
  if (utf8_path.empty() || utf8_path[0] != '/' || parts.empty()) return {};
  int dir = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (size_t i = 0; i < parts.size() && dir >= 0; ++i) {
    const bool ours = i + static_cast<size_t>(own) >= parts.size();
    const char* name = parts[i].c_str();
    struct stat info {};
    if (parts[i] == ".." ||
        (fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) != 0 &&
         (errno != ENOENT || mkdirat(dir, name, 0700) != 0 || fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) != 0))) {
      info.st_mode = 0;  // refused
    }
    const bool acceptable = ours ? S_ISDIR(info.st_mode) && info.st_uid == getuid()
                                 : (S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode)) && TrustedOnTheWay(info);
    const int next = acceptable ? openat(dir, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (ours ? O_NOFOLLOW : 0)) : -1;
    ::close(dir);
    dir = next;
    // What a link led to is checked as a directory of its own.
    if (dir >= 0 && (fstat(dir, &info) != 0 || (!ours && !TrustedOnTheWay(info)) ||
                     (ours && (info.st_mode & 077) != 0 && fchmod(dir, 0700) != 0))) {
      ::close(dir);
      dir = -1;
    }
  }
  if (dir < 0) {
    gtk::LogFailure("folder-refused", "the folder %s cannot be used as this user's own", utf8_path.c_str());
    return {};
  }
  ::close(dir);
  return ToGbk(utf8_path);
}

namespace {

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

// A plain file, not a link to one: what is loaded is what lies in the folder.
bool IsPlainFile(const std::string& utf8_path) {
  struct stat info {};
  return lstat(utf8_path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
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
  return PrivateFolder(WithoutTrailingSlash(g_get_user_data_dir()) + "/jilanzhou/system", 2);
}

// A per-user folder under the temporary directory, with a trailing separator
// as GetTempPathA gives it.
std::string GtkHost::TempDirectory() {
  const std::string folder =
      PrivateFolder(WithoutTrailingSlash(g_get_tmp_dir()) + "/jilanzhou-" + std::to_string(getuid()), 1);
  return folder.empty() ? folder : folder + "/";
}

bool GtkHost::PathExists(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(ToUtf8(path).c_str(), &info) == 0;
}

// A link or anything but a plain file at the name is refused, never
// followed or waited on: a FIFO would hold the program before its first
// window, a link would send the bytes wherever it points. The bytes go to a
// new file in the same folder, which takes the name only once all of them
// are on disk: a full disk or a crash half-way leaves at the name what was
// there before, never a cut-off library that every later start would load.
bool GtkHost::WriteFile(const std::string& path, const platform::Bytes& bytes) {
  const std::string name = ToUtf8(path);
  if (name.empty()) return false;
  struct stat info {};
  if (lstat(name.c_str(), &info) == 0 && !(S_ISREG(info.st_mode) && info.st_nlink == 1)) {
    gtk::LogFailure("write-refused", "%s is not a plain file of its own: nothing written", name.c_str());
    return false;
  }
  std::string staging = name + ".XXXXXX";
  const int fd = mkostemp(staging.data(), O_CLOEXEC);
  if (fd < 0) {
    gtk::LogFailure("write-refused", "no file can be made beside %s: %s", name.c_str(), g_strerror(errno));
    return false;
  }
  const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
  // rename() replaces whatever is at the name itself: a link planted there
  // since the look above is replaced, never followed.
  const bool complete = ::close(fd) == 0 && written && rename(staging.c_str(), name.c_str()) == 0;
  if (!complete) {
    gtk::LogFailure("write-failed", "%s could not be written whole; it holds what it held before", name.c_str());
    unlink(staging.c_str());
  }
  return complete;
}

std::optional<std::string> GtkHost::GbkToUtf8(std::string_view gbk) {
  return ToUtf8Strictly(gbk);
}

std::optional<std::string> GtkHost::Utf8ToGbk(std::string_view utf8) {
  return ToGbkStrictly(utf8);
}

// A plain file at the name, read whole; a link, a FIFO or a device is not
// opened through or waited on.
std::optional<platform::Bytes> GtkHost::ReadFile(const std::string& path, std::size_t max_bytes) {
  if (path.empty()) return std::nullopt;
  const int fd = ::open(ToUtf8(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<platform::Bytes> bytes;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) <= max_bytes) {
    bytes.emplace(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t n = ::read(fd, bytes->data() + done, bytes->size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // A file that shrank or grew while it was read is not the file we sized.
    char more = 0;
    if (done != bytes->size() || ::read(fd, &more, 1) != 0) bytes.reset();
  }
  ::close(fd);
  return bytes;
}

// LoadLibraryA's order: the program's folder, then the system directory,
// then the standard search. The first plain file found is the one loaded or
// not; a link planted at the name is passed over. An installed program's
// package puts its libraries in lib/jilanzhou/skin beside its bin folder:
// that copy is loaded in place of the system directory's while the two are
// the same bytes (the program has written its own there first), so the
// library in use is the package's and never a file in the user's folder.
platform::LibraryHandle GtkHost::LoadLibraryByName(const std::string& name) {
  if (name.empty()) return nullptr;
  const std::string file = ToUtf8(name);
  if (file.find('/') != std::string::npos) return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  const std::string program = ProgramFolder(), system = SystemDirectory();  // program text, as the seam's paths
  if (!program.empty() && !system.empty() && !IsPlainFile(ToUtf8(WithoutTrailingSlash(program) + "/" + name))) {
    constexpr std::size_t kLibraryLimit = 64u << 20;
    const std::string packaged = WithoutTrailingSlash(program) + "/../lib/jilanzhou/skin/" + name;
    const auto ours = ReadFile(WithoutTrailingSlash(system) + "/" + name, kLibraryLimit);
    if (ours && ReadFile(packaged, kLibraryLimit) == ours)
      return dlopen(ToUtf8(packaged).c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  for (const std::string& folder : {ToUtf8(program), ToUtf8(system)}) {
    if (folder.empty()) continue;
    const std::string path = WithoutTrailingSlash(folder) + "/" + file;
    if (IsPlainFile(path)) return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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
  if (!text::EqualsIgnoreCase(verb, "open")) return;
  const std::optional<std::string> handed = common::AddressForDesktop(address);
  const std::string uri = ToUtf8(handed.value_or(address));
  gchar* scheme = g_uri_parse_scheme(uri.c_str());
  const bool allowed =
      scheme != nullptr && (text::EqualsIgnoreCase(scheme, "http") || text::EqualsIgnoreCase(scheme, "https") ||
                            text::EqualsIgnoreCase(scheme, "mailto"));
  g_free(scheme);
  if (!allowed || uri.find_first_of("\r\n") != std::string::npos) return;
  if (!handed) {
    ReportUnopened(uri, "it is too long to hand to a program", "网址太长，不能交给浏览器。");
    return;
  }
  if (shell_opener_) {
    shell_opener_(uri);
    return;
  }
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return;
  g_clear_error(&error);
  // Without a desktop to ask, xdg-open chooses; it is started, not waited
  // for, and says by its exit status whether anything took the address.
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(uri.c_str()), nullptr};
  GPid child = 0;
  if (!g_spawn_async(nullptr, argv, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr,
                     nullptr, &child, nullptr)) {
    ReportNoBrowser(uri);
    return;
  }
  struct Watch {
    GtkHost* host;
    std::string uri;
  };
  g_child_watch_add_full(
      G_PRIORITY_DEFAULT, child,
      [](GPid pid, gint status, gpointer data) {
        g_spawn_close_pid(pid);
        const auto* watch = static_cast<const Watch*>(data);
        if (!g_spawn_check_wait_status(status, nullptr)) watch->host->ReportNoBrowser(watch->uri);
      },
      new Watch{this, uri}, [](gpointer data) { delete static_cast<Watch*>(data); });
}

void GtkHost::LogFailure(std::string_view kind, const std::string& message) {
  gtk::LogFailure(std::string(kind).c_str(), "%s", ToUtf8(message).c_str());
}

// As the Windows shell does when no program takes an address, the user is
// told, in the program's own message box.
void GtkHost::ReportNoBrowser(const std::string& uri) {
  ReportUnopened(uri, "no program of the desktop opens it", "桌面上没有可以打开它的浏览器。");
}

// The box shows the address cut, as a page's dialog is cut: a box as long
// as a page's address comes late and runs off the screen.
void GtkHost::ReportUnopened(const std::string& uri, const char* logged, const std::string& shown) {
  gtk::LogFailure("no-browser", "%s was not opened: %s", uri.c_str(), logged);
  const std::string text = ToGbk("无法打开网址：" + common::ShownAddress(uri) + "\r\n\r\n" + shown);
  Deliver(
      [this, text] { ShowMessageBox(common::CutPageDialogText(text), ToGbk("信息："), platform::MessageIcon::None); });
}

}  // namespace jlz::gtk
