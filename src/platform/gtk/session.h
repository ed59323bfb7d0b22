#pragma once
// A desktop program's start, the GLib and GTK way: the command line read
// with GOptionContext (--help, --version and GTK's own options), and one
// instance per user session through GtkApplication, where a second start
// asks the first to present its window and ends.

namespace jlz::gtk {

class GtkHost;

// The application's identifier on the session bus.
inline constexpr char kApplicationId[] = "test.jl.jilanzhou";

// Reads the command line before the display is opened. --help prints the
// options and --version the program's name and `version`, and the process
// ends with 0; an option it does not know prints why and ends it with 2.
void ReadCommandLine(int argc, char** argv, const char* version);

// Makes this process the session's one instance of the program: true when
// it is (or when there is no session bus to ask, and it runs alone). False
// when another instance runs: that one has been asked to present its
// window, and this one should end.
bool ClaimSession(GtkHost& host);

}  // namespace jlz::gtk
