// The placeholder browsers: an empty sunken frame in each browser's place.
// They navigate nowhere and have no document.

#include "platform/win32/browser_factory.h"

namespace jlz::win32 {
namespace {

class PlaceholderBrowsers final : public BrowserFactory {
 public:
  HWND CreateBrowser(HWND parent, const RECT& place, int id, const std::string&) override {
    return CreateWindowExA(WS_EX_CLIENTEDGE, "STATIC", "", WS_CHILD | WS_VISIBLE, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  }
  void Navigate(HWND, const std::string&) override {}
  bool Busy(HWND) override { return false; }
  platform::BrowserReport Report(HWND) override { return {}; }
  void DestroyBrowser(HWND) override {}
  browser::DispatchRef ObjectFromResult(std::intptr_t) override { return {}; }
  bool TranslateKey(MSG&) override { return false; }
};

}  // namespace

std::unique_ptr<BrowserFactory> MakePlaceholderBrowsers() {
  return std::make_unique<PlaceholderBrowsers>();
}

}  // namespace jlz::win32
