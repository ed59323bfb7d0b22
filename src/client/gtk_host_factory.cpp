// The client's host on Linux: GTK 3 on the display named by DISPLAY, with
// WebKitGTK browsers.

#include "client/host_factory.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gtk/gtk_host.h"
#include "platform/gtk/session.h"
#include "platform/gtk/webkit/webkit_browsers.h"

namespace jlz::platform {

namespace {

std::unique_ptr<gtk::GtkHost> CreateGtkHost() {
  std::unique_ptr<gtk::GtkHost> host = gtk::GtkHost::Create();
  if (host == nullptr) {
    std::fprintf(stderr, "jilanzhou: cannot open a display (is DISPLAY set?)\n");
    std::exit(1);
  }
  host->SetBrowserFactory(webkit::MakeWebKitBrowsers(*host));
  return host;
}

}  // namespace

std::unique_ptr<Host> CreateHost() {
  return CreateGtkHost();
}

std::unique_ptr<Host> CreateClientHost(int argc, char** argv) {
  gtk::ReadCommandLine(argc, argv, JLZ_VERSION);
  std::unique_ptr<gtk::GtkHost> host = CreateGtkHost();
  // A second start hands over to the first: its window comes to the front.
  if (!gtk::ClaimSession(*host)) std::exit(0);
  return host;
}

}  // namespace jlz::platform
