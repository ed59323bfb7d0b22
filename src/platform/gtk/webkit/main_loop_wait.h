#pragma once
// Waiting for the engine on the GUI thread: one round of the default main
// context (prepare, query, poll, check, dispatch) that also polls a socket
// of our own. The engine's messages, script dialogs included, keep flowing
// while the program waits for an answer on that socket.

#include <glib.h>

namespace jlz::webkit {

// Runs one round, polling `fd` for `events` together with the context's own
// descriptors for at most `timeout_ms`; what the poll reported for `fd`
// (0 when `fd` is -1 or not ready).
short PollWithMainContext(int fd, short events, int timeout_ms);

}  // namespace jlz::webkit
