#include "platform/gtk/logging.h"

#include <cstdarg>
#include <string>

#include "platform/common/shell_address.h"

namespace jlz::gtk {

void LogFailure(const char* kind, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  gchar* text = g_strdup_vprintf(format, arguments);
  va_end(arguments);
  // A message, not a warning: a server that does not answer is the user's
  // weather, not the program's fault, and tests run with warnings fatal.
  // An address's query could carry a token or what a user typed: no line keeps one.
  const std::string line = common::WithoutQueries(text);
  g_free(text);
  g_log_structured(kLogDomain, G_LOG_LEVEL_MESSAGE, "JLZ_FAILURE", kind, "MESSAGE", "%s", line.c_str());
}

}  // namespace jlz::gtk
