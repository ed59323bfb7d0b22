#pragma once
// The host this build was made for: each host provides CreateHost, and the
// build picks the host's sources.

#include <memory>

#include "platform/host.h"

namespace jlz::platform {

// Brings the GUI platform up on the calling thread (it becomes the GUI
// thread) and returns the host. The program reads no command line.
std::unique_ptr<Host> CreateHost();

}  // namespace jlz::platform
