#pragma once
// The console's commands that do not navigate its browser.

#include <string>

namespace jlz::console {

void ShowAbout();
void ShowChatGroups();
void OpenMakerSite();
void OpenMakerForum();

// The chat-group list: four lines joined by CR LF, no break after the last.
std::string ChatGroupText();

}  // namespace jlz::console
