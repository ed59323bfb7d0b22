#pragma once
// The host this build was made for: each host provides CreateHost, and the
// build picks the host's sources.

#include <memory>

#include "platform/host.h"

namespace jlz::platform {

// Brings the GUI platform up on the calling thread (it becomes the GUI
// thread) and returns the host.
std::unique_ptr<Host> CreateHost();

// The client's host: CreateHost after the start a desktop program makes on
// this platform. The program itself reads no command line; the host reads
// it the platform's way and may end the process there (its --help and
// --version, or a second instance that hands over to the first).
std::unique_ptr<Host> CreateClientHost(int argc, char** argv);

}  // namespace jlz::platform
