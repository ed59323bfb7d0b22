#include "platform/gtk/session.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gtk/environment.h"
#include "platform/gtk/gtk_host.h"
#include "platform/gtk/logging.h"

namespace jlz::gtk {
namespace {

// The one GtkApplication of the process, held for the whole run: it owns
// the name on the session bus.
GtkApplication* g_application = nullptr;

// Another start of the program asked for it: the windows the user can see
// come to the front; with none shown (the console hidden to its tray icon),
// the windows that have a tray icon come back.
void OnActivate(GApplication*, gpointer data) {
  static_cast<GtkHost*>(data)->PresentProgram();
}

}  // namespace

void ReadCommandLine(int argc, char** argv, const char* version) {
  gboolean show_version = FALSE;
  const GOptionEntry entries[] = {
      {"version", 'v', G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE, &show_version, "Print the version and exit", nullptr},
      {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};
  GOptionContext* context = g_option_context_new(nullptr);
  g_option_context_set_summary(context, "The desktop client of the Jilanzhou website-building service.");
  g_option_context_add_main_entries(context, entries, nullptr);
  // GTK's own options (--display and the like), without opening the display.
  g_option_context_add_group(context, gtk_get_option_group(FALSE));
  GError* error = nullptr;
  const WithoutGtkGl no_gl;  // GDK reads its variables as its options are parsed
  const bool parsed = g_option_context_parse(context, &argc, &argv, &error) != FALSE;
  g_option_context_free(context);
  if (!parsed) {
    std::fprintf(stderr, "jilanzhou: %s\nTry \"jilanzhou --help\".\n", error->message);
    g_error_free(error);
    std::exit(2);
  }
  if (show_version) {
    std::printf("jilanzhou %s\n", version);
    std::exit(0);
  }
}

bool ClaimSession(GtkHost& host) {
  g_application = gtk_application_new(kApplicationId, static_cast<GApplicationFlags>(0));
  g_signal_connect(g_application, "activate", G_CALLBACK(OnActivate), &host);
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(g_application), nullptr, &error)) {
    LogFailure("no-session-bus", "running without the one-instance check: %s", error->message);
    g_error_free(error);
    return true;
  }
  if (!g_application_get_is_remote(G_APPLICATION(g_application))) return true;
  g_application_activate(G_APPLICATION(g_application));
  // The request goes out before this process ends.
  if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(g_application))) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
  return false;
}

}  // namespace jlz::gtk
