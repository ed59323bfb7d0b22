// The client's host on Linux: GTK 3 on the display named by DISPLAY, with
// WebKitGTK browsers.

#include "client/host_factory.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gtk/gtk_host.h"
#include "platform/gtk/webkit/webkit_browsers.h"

namespace jlz::platform {

std::unique_ptr<Host> CreateHost() {
  std::unique_ptr<gtk::GtkHost> host = gtk::GtkHost::Create();
  if (host == nullptr) {
    std::fprintf(stderr, "jilanzhou: cannot open a display (is DISPLAY set?)\n");
    std::exit(1);
  }
  host->SetBrowserFactory(webkit::MakeWebKitBrowsers(*host));
  return host;
}

}  // namespace jlz::platform
