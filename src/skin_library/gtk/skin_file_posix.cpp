// The skin file read on a POSIX system.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "skin_library/skin_file.h"

namespace skinlib {

std::optional<std::string> ReadSkinFile(const char* path) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, and
  // O_NONBLOCK keeps a FIFO's open from waiting for a writer; the file's type is checked
  // afterwards, on the descriptor itself.
  const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> bytes;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= kMaxSkinFileBytes) {
    std::string read(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    // n starts at 1 only so that the loop is entered; it stops when every byte is in or read
    // returns 0 (end of file) or a negative count (failure), and only positive counts are added to
    // done.
    for (ssize_t n = 1; done < read.size() && n > 0; done += n > 0 ? static_cast<std::size_t>(n) : 0) {
      n = ::read(fd, read.data() + done, read.size() - done);
    }
    // A file that shrank after fstat leaves done short of the size, and nothing is returned.
    if (done == read.size()) bytes = std::move(read);
  }
  close(fd);
  return bytes;
}

}  // namespace skinlib
