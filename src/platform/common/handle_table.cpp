/*
 * Keeps each window's parent, class name and children in one map keyed by handle, with the desktop
 * node 0 present from construction. Add hands out handles two apart and links each new one under
 * its parent. Remove drops a whole subtree depth-first and unlinks it from its parent. NextChild
 * walks a parent's children one at a time in the order they were added.
 */
#include "platform/common/handle_table.h"

#include <algorithm>

namespace jlz::common {

using platform::WindowHandle;

WindowHandle HandleTable::Add(WindowHandle parent, std::string class_name) {
  const WindowHandle handle = next_;
  next_ += 2;
  // A parent the table does not hold puts the new window under the desktop, 0.
  if (!nodes_.contains(parent)) parent = 0;
  nodes_[handle] = Node{parent, std::move(class_name), {}};
  nodes_[parent].children.push_back(handle);
  return handle;
}

void HandleTable::Remove(WindowHandle window) {
  const auto node = nodes_.find(window);
  if (window == 0 || node == nodes_.end()) return;
  // Walks a copy of the children, because each recursive Remove erases that child from this very
  // list.
  for (WindowHandle child : std::vector<WindowHandle>(node->second.children)) Remove(child);
  std::erase(nodes_[node->second.parent].children, window);
  nodes_.erase(window);
}

std::string HandleTable::ClassName(WindowHandle window) const {
  const auto node = nodes_.find(window);
  return window != 0 && node != nodes_.end() ? node->second.class_name : std::string();
}

WindowHandle HandleTable::NextChild(WindowHandle parent, WindowHandle after) const {
  const auto node = nodes_.find(parent);
  if (node == nodes_.end()) return 0;
  const auto& children = node->second.children;
  // An unknown `after`, or the last child, yields 0.
  if (after == 0) return children.empty() ? 0 : children.front();
  const auto at = std::find(children.begin(), children.end(), after);
  return at == children.end() || at + 1 == children.end() ? 0 : *(at + 1);
}

}  // namespace jlz::common
