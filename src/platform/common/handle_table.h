#pragma once
// The window tree as the Windows calls see it, for a host whose toolkit has
// none: handles that the host allocates for its windows and controls (and a
// browser host for its own windows), each with a class name and its
// children in creation order.
// Handle 0 stands for the desktop, whose children are the top-level windows.

#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

namespace jlz::common {

class HandleTable {
 public:
  platform::WindowHandle Add(platform::WindowHandle parent, std::string class_name);
  // Removes the window and all its descendants.
  void Remove(platform::WindowHandle window);
  bool Contains(platform::WindowHandle window) const { return nodes_.contains(window); }
  // Empty for an unknown window.
  std::string ClassName(platform::WindowHandle window) const;
  // The child after `after` (the first when `after` is 0); 0 when there is none.
  platform::WindowHandle NextChild(platform::WindowHandle parent, platform::WindowHandle after) const;

 private:
  struct Node {
    platform::WindowHandle parent = 0;
    std::string class_name;
    std::vector<platform::WindowHandle> children;
  };
  // Handles look like the system's: even, starting well above zero.
  platform::WindowHandle next_ = 0x00010010;
  std::map<platform::WindowHandle, Node> nodes_{{0, Node{}}};
};

}  // namespace jlz::common
