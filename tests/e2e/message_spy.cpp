// Loaded into the client under test (LD_PRELOAD): every message box the
// client puts up is written, as one line of its text, to the file named by
// JLZ_E2E_MESSAGES, so a test reads what the client said rather than only
// that it said something. The client itself is unchanged.

#include <dlfcn.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern "C" void gtk_window_set_title(GtkWindow* window, const gchar* title) {
  using SetTitle = void (*)(GtkWindow*, const gchar*);
  static const auto real = reinterpret_cast<SetTitle>(dlsym(RTLD_NEXT, "gtk_window_set_title"));
  real(window, title);
  const char* file = std::getenv("JLZ_E2E_MESSAGES");
  if (file == nullptr || !GTK_IS_MESSAGE_DIALOG(window)) return;
  gchar* text = nullptr;
  g_object_get(window, "text", &text, nullptr);
  std::string line = text != nullptr ? text : "";
  g_free(text);
  for (char& c : line) {
    if (c == '\n') c = ' ';
  }
  line += '\n';
  const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  (void)!write(fd, line.data(), line.size());
  close(fd);
}
