// The client's host on Windows: the Win32 host with the system's browser
// control installed.

#include "client/host_factory.h"

#include "platform/win32/mshtml/mshtml_browsers.h"
#include "platform/win32/win32_host.h"

namespace jlz::platform {

std::unique_ptr<Host> CreateHost() {
  std::unique_ptr<win32::Win32Host> host = win32::Win32Host::Create();
  if (host == nullptr) {
    MessageBoxA(nullptr, "Cannot start the windowing system.", "jilanzhou", MB_OK | MB_ICONERROR | MB_TASKMODAL);
    ::ExitProcess(1);
  }
  host->SetBrowserFactory(mshtml::MakeMshtmlBrowsers());
  return host;
}

// The Windows program takes no options and may run more than once, as the
// original did.
std::unique_ptr<Host> CreateClientHost(int /*argc*/, char** /*argv*/) {
  return CreateHost();
}

}  // namespace jlz::platform
