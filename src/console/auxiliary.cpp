#include "console/auxiliary.h"

#include <array>

#include "app/application.h"
#include "app/config.h"

namespace jlz::console {
namespace {

// The four chat groups' numbers. Illustrative values.
constexpr std::array<const char*, 4> kChatGroups = {"10000001", "10000002", "10000003", "10000004"};

}  // namespace

std::string ChatGroupText() {
  std::string text;
  for (size_t i = 0; i < kChatGroups.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += "QQ群" + std::to_string(i + 1) + "：" + kChatGroups[i];
  }
  return text;
}

// The name, the build's version, the maker and its site, and the terms the
// program is given under (as the package's copyright file states them).
void ShowAbout() {
  app::Shell().ShowMessage(std::string("霁蓝舟建站用户端 V1.0\r\n版本：") + app::BuildVersion() +
                           "\r\n\r\n霁蓝舟建站官方制作\r\n官方网站：" + app::kMakerDomain + "（" + app::kMakerSite +
                           "）\r\n\r\n版权所有 (C) 2026 霁蓝舟建站，保留所有权利。\r\n"
                           "本软件仅供与霁蓝舟建站服务配合使用，按现状提供，不附任何担保。");
}

void ShowChatGroups() {
  app::Shell().ShowMessage(ChatGroupText());
}

void OpenMakerSite() {
  app::Shell().host().ShellOpen("open", app::kMakerSite);
}

void OpenMakerForum() {
  app::Shell().host().ShellOpen("open", app::kMakerForum);
}

}  // namespace jlz::console
