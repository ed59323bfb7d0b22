#include "platform/gtk/webkit/web_context.h"

#include <unistd.h>

#include <climits>

#include "platform/gtk/environment.h"

namespace jlz::webkit {
namespace {

constexpr char kExtensionFolder[] = "jlz-web-extensions";
constexpr char kExtensionFile[] = "libjlz_web_extension.so";

void OnInitializeExtensions(WebKitWebContext* context, gpointer) {
  static const std::string directory = ExtensionDirectory();
  webkit_web_context_set_web_extensions_directory(context, directory.c_str());
}

}  // namespace

std::string ExtensionDirectory() {
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length > 0) {
    program[length] = '\0';
    gchar* bin = g_path_get_dirname(program);
    gchar* candidate = g_build_filename(bin, "..", "lib", kExtensionFolder, nullptr);
    gchar* module = g_build_filename(candidate, kExtensionFile, nullptr);
    const bool found = g_file_test(module, G_FILE_TEST_IS_REGULAR);
    std::string directory = found ? candidate : "";
    g_free(module);
    g_free(candidate);
    g_free(bin);
    if (found) return directory;
  }
  return JLZ_WEB_EXTENSION_DIR;
}

GObjectPtr<WebKitWebContext> MakeWebContext() {
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
  // The browsers draw without hardware acceleration, and the display was
  // opened without GTK's OpenGL: the engine need not ask GTK for a GL
  // context to carry accelerated frames (it would only warn that there is
  // none).
  GObjectPtr<WebKitWebContext> context;
  {
    const gtk::DefaultDuring no_dmabuf("WEBKIT_DISABLE_DMABUF_RENDERER", "1");
    context = GObjectPtr<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(data));
  }
  g_object_unref(data);
  g_signal_connect(context.get(), "initialize-web-extensions", G_CALLBACK(OnInitializeExtensions), nullptr);
  return context;
}

}  // namespace jlz::webkit
