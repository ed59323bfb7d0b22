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

// How long a start waits for the running instance to answer: a hung one,
// or another program holding the name, must not keep the user waiting.
constexpr int kAskMs = 2000;
constexpr char kObjectPath[] = "/test/jl/jilanzhou";

enum class Running { None, Answered, Silent };

// Whether another process owns the program's name on `bus`, and whether it
// answered a request to present its windows within kAskMs.
Running AskRunningInstance(GDBusConnection* bus) {
  GVariant* owned = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kApplicationId), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, kAskMs, nullptr, nullptr);
  gboolean has_owner = FALSE;
  if (owned != nullptr) {
    g_variant_get(owned, "(b)", &has_owner);
    g_variant_unref(owned);
  }
  if (!has_owner) return Running::None;
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_sync(bus, kApplicationId, kObjectPath, "org.freedesktop.Application",
                                                 "Activate", g_variant_new("(a{sv})", nullptr), nullptr,
                                                 G_DBUS_CALL_FLAGS_NO_AUTO_START, kAskMs, nullptr, &error);
  if (answer == nullptr) {
    LogFailure("instance-silent", "another process holds %s and did not answer within %d ms (%s): starting anyway",
               kApplicationId, kAskMs, error->message);
    g_error_free(error);
    return Running::Silent;
  }
  g_variant_unref(answer);
  LogFailure("instance-running", "the running instance was asked to present its windows; this start ends");
  return Running::Answered;
}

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

// The name is asked about with a bounded call of our own first: GLib's
// registration, finding the name taken, reads the owner's actions with a
// call of 25 s, and its activation is never answered at all.
bool ClaimSession(GtkHost& host) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    LogFailure("no-session-bus", "running without the one-instance check: %s", error->message);
    g_error_free(error);
    return true;
  }
  const Running running = AskRunningInstance(bus);
  g_object_unref(bus);
  if (running == Running::Answered) return false;
  if (running == Running::Silent) return true;  // alone, without the name
  g_application = gtk_application_new(kApplicationId, static_cast<GApplicationFlags>(0));
  g_signal_connect(g_application, "activate", G_CALLBACK(OnActivate), &host);
  if (!g_application_register(G_APPLICATION(g_application), nullptr, &error)) {
    LogFailure("no-session-bus", "running without the one-instance check: %s", error->message);
    g_error_free(error);
    return true;
  }
  if (!g_application_get_is_remote(G_APPLICATION(g_application))) return true;
  // Another start took the name a moment ago.
  GDBusConnection* remote = g_application_get_dbus_connection(G_APPLICATION(g_application));
  return remote == nullptr || AskRunningInstance(remote) != Running::Answered;
}

}  // namespace jlz::gtk
