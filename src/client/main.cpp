// The client: start-up on the host this build was made for, the login
// window first, then the message loop until the last window is gone.

#include <cstdlib>
#include <new>

#include "account/login_window.h"
#include "app/application.h"
#include "client/host_factory.h"
#include "skin/skin.h"

// Every allocation of the program goes through here, so that one that fails
// ends the program with the fatal error naming the bytes asked for.
void* operator new(std::size_t size) {
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  jlz::app::FatalAllocationFailure(size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}

int main(int argc, char** argv) {
  const auto host = jlz::platform::CreateClientHost(argc, argv);
  jlz::app::Application app(*host);
  return app.Run({.before_first_window = jlz::skin::InstallSkinLibrary, .first_window = &jlz::account::LoginWindow()});
}
