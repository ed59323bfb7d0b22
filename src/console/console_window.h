#pragma once
// ConsoleWindow: the main window once a user has logged in, a frame around
// one browser showing the back office, with the navigation commands.

#include <cstdint>

#include "platform/design.h"
#include "platform/vocabulary.h"

namespace jlz::console {

const platform::WindowDesign& ConsoleWindow();

// The notification-area icon of the console.
inline constexpr std::uint32_t kTrayIconId = 100;
inline constexpr std::uint32_t kTrayCallbackMessage = 32868;  // 0x8064

}  // namespace jlz::console
