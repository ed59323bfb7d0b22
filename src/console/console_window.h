#pragma once
// ConsoleWindow: the main window once a user has logged in, a frame around
// one browser showing the back office, with the navigation commands.

#include <cstdint>

#include "platform/design.h"
#include "platform/vocabulary.h"
#include "platform/window.h"

namespace jlz::console {

const platform::WindowDesign& ConsoleWindow();

// "显示主界面", and the console's return after a lapsed session: shown,
// restored if it was minimised, in front.
void ShowMainWindow(platform::Window& console);

// The notification-area icon of the console.
inline constexpr std::uint32_t kTrayIconId = 100;
inline constexpr std::uint32_t kTrayCallbackMessage = 32868;  // 0x8064

}  // namespace jlz::console
