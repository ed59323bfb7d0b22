// The web-process extension: for every page it greets the program over the
// engine's own messages and receives the socket of the bridge's channel in
// the answer; and when the main frame gets a new window object it drops the
// old page's handles and makes the members we supply afresh, before the
// page's scripts run and out of their sight.

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/gtk/webkit/bridge_names.h"
#include "platform/gtk/webkit/extension/page_server.h"

namespace jlz::webkit {
namespace {

std::unordered_map<WebKitWebPage*, std::unique_ptr<PageServer>> pages;

PageServer* ServerOf(WebKitWebPage* page) {
  const auto found = pages.find(page);
  return found != pages.end() ? found->second.get() : nullptr;
}

// Serves the socket an engine message carries as the page's channel.
void ServeSocketOf(WebKitWebPage* page, WebKitUserMessage* message) {
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  if (fds == nullptr || g_unix_fd_list_get_length(fds) != 1) return;
  const int fd = g_unix_fd_list_get(fds, 0, nullptr);  // a copy of our own
  if (fd < 0) return;
  if (PageServer* server = ServerOf(page)) {
    server->Connect(fd);
  } else {
    close(fd);
  }
}

void OnGreetingAnswered(GObject* source, GAsyncResult* result, gpointer) {
  auto* page = WEBKIT_WEB_PAGE(source);
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(page, result, nullptr);
  if (reply == nullptr) return;  // a view without the bridge: the page is served by nothing
  ServeSocketOf(page, reply);
  g_object_unref(reply);
}

// The program closed this page's channel and hands over a new one.
gboolean OnViewMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (std::strcmp(webkit_user_message_get_name(message), kNewChannelMessage) != 0) return FALSE;
  ServeSocketOf(page, message);
  return TRUE;
}

void OnPageGone(gpointer, GObject* page) {
  pages.erase(reinterpret_cast<WebKitWebPage*>(page));
}

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  pages[page] = std::make_unique<PageServer>();
  g_object_weak_ref(G_OBJECT(page), OnPageGone, nullptr);
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnViewMessage), nullptr);
  WebKitUserMessage* greeting = webkit_user_message_new(kGreetingMessage, nullptr);
  webkit_web_page_send_message_to_view(page, greeting, nullptr, OnGreetingAnswered, nullptr);
}

// A frame's window object is new, and none of its page's scripts has run:
// the main frame's starts the page's table of handles and the members we
// supply, kept in the extension; another frame's lends its script engine.
void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  PageServer* server = ServerOf(page);
  if (server == nullptr) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  if (webkit_frame_is_main_frame(frame)) {
    server->objects().Reset(context);
  } else {
    server->objects().AdoptFrame(context);
  }
  g_object_unref(context);
}

}  // namespace
}  // namespace jlz::webkit

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                               const GVariant*) {
  using namespace jlz::webkit;
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(OnWindowObjectCleared),
                   nullptr);
}
