#pragma once
// The rules that go with the seam's vocabulary (platform/vocabulary.h) that
// a host applies inside its own calls: the cut of a page's dialog text, the
// numbering of registered messages, and a window that wants no events. The
// rules of a seam's call itself (the tray tip's cut, the HTTP read's
// address, agent and bound) are applied by its entry point in host.h.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/vocabulary.h"

namespace jlz::common {

// A page's alert, confirm or prompt text as a message box shows it: at most
// kPageDialogMaxRows rows of at most kPageDialogRowBytes bytes (a longer
// line takes several rows, as the box wraps it), so about 2 KB at most, GBK
// characters whole; a text cut ends with "…". A page's text can be any
// size, and a box as tall as the text would come late and have its button
// off the screen.
inline constexpr int kPageDialogMaxRows = 30;
inline constexpr int kPageDialogRowBytes = 60;
std::string CutPageDialogText(std::string_view text);

// RegisterWindowMessageA's numbering: the same number for the same name
// throughout the run (names compare without regard to case, as Windows
// compares them), new names from kFirstRegisteredMessage up.
class RegisteredMessages {
 public:
  std::uint32_t Register(std::string_view name);

 private:
  std::map<std::string, std::uint32_t> numbers_;
};

// A window whose owner wants none of its events: tools, probes and tests
// that open windows only to hold a browser.
class NullWindowEvents final : public platform::WindowEvents {
 public:
  void OnControlEvent(int) override {}
  void OnTimer(int) override {}
  void OnMenu(const std::vector<int>&) override {}
  void OnCloseRequest() override {}
  void OnTray(int) override {}
};

}  // namespace jlz::common
