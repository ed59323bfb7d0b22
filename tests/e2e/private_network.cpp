/*
 * Moves the calling process into a fresh network namespace, mapping its own ids into a new user
 * namespace when not root, then brings loopback up and returns the first failing step with errno's
 * text.
 */
#include "private_network.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace jlz::e2e {
namespace {

bool WriteTo(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

std::string Failure(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

std::string EnterPrivateNetwork() {
  // The ids are read before unshare because the maps written below must name the outer ids.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  // Without root a user namespace grants the right to make a network one;
  // inside it the test keeps its own user and group ids.
  if (unshare(CLONE_NEWNET | (uid != 0 ? CLONE_NEWUSER : 0)) != 0) return Failure("unshare");
  if (uid != 0) {
    // The kernel refuses an unprivileged gid_map write until setgroups is denied, so this step
    // must come first.
    if (!WriteTo("/proc/self/setgroups", "deny")) return Failure("setgroups");
    // Each map line reads "inside outside count"; "1000 1000 1" maps that one id onto itself.
    if (!WriteTo("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1"))
      return Failure("uid_map");
    if (!WriteTo("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
      return Failure("gid_map");
  }
  const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return Failure("socket");
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // Reads the current flags and adds up and running through the comma expression, then writes them
  // back, so the other loopback flags are kept.
  const bool up = ioctl(s, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags |= IFF_UP | IFF_RUNNING, true) &&
                  ioctl(s, SIOCSIFFLAGS, &request) == 0;
  const std::string why = up ? std::string() : Failure("loopback");
  close(s);
  return why;
}

}  // namespace jlz::e2e
