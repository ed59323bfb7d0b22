#pragma once
// Failures worth a trace, through GLib's structured logging (the journal
// where there is one, standard error otherwise), in the domain "jilanzhou"
// with the kind of failure in the field JLZ_FAILURE. A message names
// addresses, paths and counts; never a password, a form's values or a cookie.

#include <glib.h>

namespace jlz::gtk {

inline constexpr char kLogDomain[] = "jilanzhou";

// `kind`: a short fixed word ("no-answer", "no-form", "folder-refused", ...).
void LogFailure(const char* kind, const char* format, ...) G_GNUC_PRINTF(2, 3);

}  // namespace jlz::gtk
