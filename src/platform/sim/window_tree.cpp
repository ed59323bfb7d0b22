// The window tree and the document message: class names, children in
// creation order, registered messages, and the document window's answer.

#include "platform/sim/sim_host.h"

#include <algorithm>

#include "platform/sim/browser_document.h"
#include "platform/vocabulary.h"

namespace jlz::sim {
using platform::WindowHandle;

WindowHandle SimHost::NewTreeWindow(WindowHandle parent, const std::string& class_name) {
  // Handles start at next_handle_ and step by 2, so this host never hands out the same handle
  // twice.
  const WindowHandle handle = next_handle_;
  next_handle_ += 2;
  tree_[handle] = TreeNode{parent, class_name, {}, {}};
  // The child is appended, which keeps children in creation order for FindNextChild.
  if (parent != 0) tree_[parent].children.push_back(handle);
  return handle;
}

void SimHost::RemoveTreeWindow(WindowHandle window) {
  const auto node = tree_.find(window);
  if (node == tree_.end()) return;
  // The loop walks a copy of the children, because each recursive removal erases the child from
  // this node's own list.
  for (WindowHandle child : std::vector<WindowHandle>(node->second.children)) RemoveTreeWindow(child);
  const WindowHandle parent = node->second.parent;
  tree_.erase(window);
  // The window is erased first and then taken off its parent's list; a parent of 0, or one already
  // gone, is skipped.
  if (const auto up = tree_.find(parent); up != tree_.end()) std::erase(up->second.children, window);
}

WindowHandle SimHost::AddLooseWindow(WindowHandle parent, const std::string& class_name) {
  return NewTreeWindow(parent, class_name);
}

void SimHost::SetLooseDocument(WindowHandle window, browser::DispatchRef document) {
  // operator[] adds a default node if the window is not yet in the tree.
  tree_[window].loose_document = std::move(document);
}

std::string SimHost::ReadClassName(WindowHandle window, int max_chars) {
  // Every requested buffer size is recorded, including calls that then return empty.
  class_name_buffers_.push_back(max_chars);
  const auto node = tree_.find(window);
  if (node == tree_.end() || max_chars <= 0) return {};
  // At most max_chars - 1 characters are kept, leaving room for a terminator. For example,
  // max_chars 5 on "Button" gives "Butt".
  return node->second.class_name.substr(0, static_cast<size_t>(max_chars - 1));
}

WindowHandle SimHost::FindNextChild(WindowHandle parent, WindowHandle after) {
  const auto node = tree_.find(parent);
  if (node == tree_.end()) return 0;
  const auto& children = node->second.children;
  // An after of 0 asks for the first child. An unknown after, or the last child, gives 0.
  if (after == 0) return children.empty() ? 0 : children.front();
  const auto at = std::find(children.begin(), children.end(), after);
  if (at == children.end() || at + 1 == children.end()) return 0;
  return *(at + 1);
}

std::uint32_t SimHost::RegisterMessage(std::string_view name) {
  return registered_messages_.Register(name);
}

std::intptr_t SimHost::SendMessageWithTimeout(WindowHandle window, std::uint32_t message, std::uintptr_t wparam,
                                              std::intptr_t lparam, int timeout_ms) {
  // Every send is recorded before any check, including sends that get no answer.
  sent_.push_back({window, message, timeout_ms, wparam, lparam});
  // Only the registered document-object message gets an answer, and documents_mute_ silences every
  // window.
  if (documents_mute_ || message != RegisterMessage(platform::kDocumentObjectMessage)) return 0;
  const auto node = tree_.find(window);
  if (node == tree_.end() || node->second.class_name != platform::kDocumentWindowClass) return 0;
  // The answer is the document window's own handle, which ObjectFromResult later maps back to that
  // window's document.
  if (SimControl* browser = BrowserOfDocumentWindow(window)) return browser->document ? window : 0;
  return node->second.loose_document ? window : 0;
}

browser::DispatchRef SimHost::ObjectFromResult(std::intptr_t result) {
  // A result names the document window that answered; the object is its
  // current document, with a new reference.
  const auto window = static_cast<WindowHandle>(result);
  if (result == 0) return {};
  if (SimControl* browser = BrowserOfDocumentWindow(window)) {
    // Share hands out a new reference to the browser's live document. A browser without a document
    // gives a null reference.
    return browser->document ? browser::DispatchRef::Share(browser->live_document) : browser::DispatchRef();
  }
  const auto node = tree_.find(window);
  return node != tree_.end() ? node->second.loose_document : browser::DispatchRef();
}

}  // namespace jlz::sim
