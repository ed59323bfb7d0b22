// The window tree: handles, class names, children in creation order,
// registered messages, and the document message that the browser host answers.

#include <algorithm>
#include <cctype>

#include "platform/gtk/gtk_host.h"

namespace jlz::gtk {

using platform::WindowHandle;

WindowHandle GtkHost::AddTreeWindow(WindowHandle parent, const std::string& class_name) {
  return tree_.Add(parent, class_name);
}

void GtkHost::RemoveTreeWindow(WindowHandle window) {
  tree_.Remove(window);
}

std::string GtkHost::ReadClassName(WindowHandle window, int max_chars) {
  if (max_chars <= 0) return {};
  return tree_.ClassName(window).substr(0, static_cast<size_t>(max_chars - 1));
}

WindowHandle GtkHost::FindNextChild(WindowHandle parent, WindowHandle after) {
  return tree_.NextChild(parent, after);
}

std::uint32_t GtkHost::RegisterMessage(std::string_view name) {
  return registered_messages_.Register(name);
}

std::intptr_t GtkHost::SendMessageWithTimeout(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                              std::intptr_t lparam, int timeout_ms) {
  // The host's own windows answer no message the program sends; the windows
  // a browser added answer through the browser host.
  if (!tree_.Contains(window)) return 0;
  return browsers_->AnswerMessage(window, message, wparam, lparam, timeout_ms);
}

browser::DispatchRef GtkHost::ObjectFromResult(std::intptr_t result) {
  if (result == 0) return {};
  return browsers_->ObjectFromResult(result);
}

}  // namespace jlz::gtk
