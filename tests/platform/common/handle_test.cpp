// Window handles: as wide as a pointer, carried to the page object's callers
// as their 32-bit number and widened back as the system widens them; and the
// handle table of a host whose toolkit keeps no window tree.

#include "platform/common/handle_table.h"

#include <gtest/gtest.h>

namespace jlz::common {
namespace {

using platform::HandleToNumber;
using platform::NumberToHandle;
using platform::WindowHandle;

TEST(WindowHandles, CrossAsTheir32BitNumberAndWidenWithTheSign) {
  static_assert(sizeof(WindowHandle) == sizeof(void*));
  struct Case {
    std::uint32_t number;
    WindowHandle handle;
  };
  const Case cases[] = {
      {0, 0},
      {0x00010010u, 0x00010010u},
      {0x7FFFFFFFu, 0x7FFFFFFFu},
      // The high half of a 32-bit number sign-extends, as LongToHandle does.
      {0x80000000u, static_cast<WindowHandle>(static_cast<std::intptr_t>(INT32_MIN))},
      {0xFFFFFFFFu, static_cast<WindowHandle>(static_cast<std::intptr_t>(-1))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumberToHandle(c.number), c.handle) << c.number;
    EXPECT_EQ(HandleToNumber(c.handle), c.number) << c.number;
  }
}

TEST(HandleTable, ChildrenInCreationOrderAndRemovalTakesDescendants) {
  HandleTable table;
  const WindowHandle window = table.Add(0, "JlzWindow");
  const WindowHandle first = table.Add(window, "Edit");
  const WindowHandle group = table.Add(window, "Button");
  const WindowHandle inner = table.Add(group, "Static");
  EXPECT_EQ(table.NextChild(0, 0), window);
  EXPECT_EQ(table.NextChild(window, 0), first);
  EXPECT_EQ(table.NextChild(window, first), group);
  EXPECT_EQ(table.NextChild(window, group), 0u);
  EXPECT_EQ(table.NextChild(window, 12345), 0u) << "after a window that is not a child";
  EXPECT_EQ(table.ClassName(inner), "Static");
  EXPECT_EQ(table.ClassName(0), "") << "the desktop has no class here";
  const WindowHandle orphan = table.Add(999, "Orphan");
  EXPECT_EQ(table.NextChild(0, window), orphan) << "an unknown parent puts a window at the top";
  table.Remove(group);
  EXPECT_FALSE(table.Contains(group));
  EXPECT_FALSE(table.Contains(inner));
  EXPECT_EQ(table.NextChild(window, first), 0u);
  table.Remove(0);
  EXPECT_TRUE(table.Contains(window)) << "the desktop is never removed";
}

}  // namespace
}  // namespace jlz::common
