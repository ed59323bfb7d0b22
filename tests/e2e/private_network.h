#pragma once
// The end-to-end tests run in a network of their own: the client's
// back-office address is compiled in (127.0.0.1:8700), and in a private
// network namespace that port is always free, whatever else the machine
// runs. Only loopback exists there, so nothing leaves the machine either.

#include <string>

namespace jlz::e2e {

// Moves this process (and the children it starts later) into a new network
// namespace with loopback up; a user namespace as well when not root. Must
// run while the process has one thread. Empty on success, else why not.
std::string EnterPrivateNetwork();

}  // namespace jlz::e2e
