#include "platform/gtk/webkit/main_loop_wait.h"

#include <algorithm>
#include <vector>

namespace jlz::webkit {

short PollWithMainContext(int fd, short events, int timeout_ms) {
  GMainContext* context = g_main_context_default();
  if (!g_main_context_acquire(context)) {
    // Another thread runs the loop (never the case for the GUI thread):
    // wait on the socket alone.
    GPollFD only{fd, static_cast<gushort>(events), 0};
    g_poll(&only, fd >= 0 ? 1 : 0, timeout_ms);
    return static_cast<short>(only.revents);
  }
  // Kept between rounds: a call waits through many of them.
  static std::vector<GPollFD> fds(16);
  gint priority = 0;
  g_main_context_prepare(context, &priority);
  gint timeout = -1;
  gint count = 0;
  while ((count = g_main_context_query(context, priority, &timeout, fds.data(), static_cast<gint>(fds.size()))) >
         static_cast<gint>(fds.size()) - 1) {
    fds.resize(static_cast<size_t>(count) + 16);  // room for our socket too
  }
  fds[static_cast<size_t>(count)] = GPollFD{fd, static_cast<gushort>(events), 0};
  const int wait = timeout < 0 ? timeout_ms : std::min(timeout, timeout_ms);
  g_poll(fds.data(), static_cast<guint>(count + (fd >= 0 ? 1 : 0)), wait);
  const short ours = fd >= 0 ? static_cast<short>(fds[static_cast<size_t>(count)].revents) : 0;
  g_main_context_check(context, priority, fds.data(), count);
  g_main_context_dispatch(context);
  g_main_context_release(context);
  return ours;
}

}  // namespace jlz::webkit
