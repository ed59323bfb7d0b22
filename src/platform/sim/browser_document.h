#pragma once
// What a browser's document window hands out on the in-memory host.

#include <optional>
#include <span>
#include <string_view>

#include "browser/dispatch.h"
#include "platform/sim/sim_host.h"

namespace jlz::sim {

// The document a browser's document window hands out. Like the document
// reference of the original platform, it follows the browser: every call
// goes to the page the browser shows at that moment, and fails softly once
// the browser is gone.
class BrowserDocument final : public browser::Dispatch {
 public:
  void AddRef() override { ++refs_; }
  void Release() override { --refs_; }
  void Detach() { browser_ = nullptr; }
  void Attach(SimControl* browser) { browser_ = browser; }

 private:
  browser::DispatchRef Current() const { return browser_ != nullptr ? browser_->document : browser::DispatchRef(); }
  std::optional<browser::Variant> DoGet(std::string_view member) override {
    const auto current = Current();
    return current ? current->Get(member) : std::nullopt;
  }
  bool DoPut(std::string_view member, const browser::Variant& value) override {
    const auto current = Current();
    return current && current->Put(member, value);
  }
  std::optional<browser::Variant> DoCall(std::string_view member, std::span<const browser::Variant> args) override {
    const auto current = Current();
    return current ? current->Call(member, args) : std::nullopt;
  }

  SimControl* browser_ = nullptr;
  int refs_ = 0;
};

}  // namespace jlz::sim
