#pragma once
// One page's table of handles and the get, put and call that the bridge
// asks for, carried out on the engine's object model through the
// JavaScriptCore GLib API in the page's own world. Member names and values
// arrive as values and are used as values: nothing here builds script text.

#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "browser/webkit/gobject_ptr.h"
#include "browser/webkit/wire.h"

namespace jlz::webkit {

using JsValue = GObjectPtr<JSCValue>;

class PageObjects {
 public:
  PageObjects() = default;

  // The main frame has a new window object: every handle of the old page
  // goes (and answers "stale" from now on), and the helpers are made afresh
  // in `main_world`.
  void Reset(JSCContext* main_world);
  // Runs one request; nothing for a request that wants no answer.
  std::optional<wire::Answer> Serve(const wire::Request& request);

  size_t HandleCount() const { return table_.size(); }

 private:
  JsValue Target(std::uint64_t id);
  JsValue CurrentDocument();
  // The member's own spelling, or nothing; `threw` tells a throwing lookup from a missing member.
  std::optional<std::string> Resolve(JSCValue* object, const std::string& name, bool& threw);
  wire::Answer Get(JSCValue* object, const std::string& key);
  wire::Answer Put(JSCValue* object, const std::string& key, const wire::Request& request);
  wire::Answer Call(JSCValue* object, const std::string& key, const wire::Request& request);
  wire::Value Export(JSCValue* value);
  JsValue Import(JSCContext* context, const wire::Value& value);

  GObjectPtr<JSCContext> main_world_;  // the main frame's world, whose document is handle 0
  std::unordered_map<std::uint64_t, JsValue> table_;
  JsValue resolve_, put_, invoke_;
};

}  // namespace jlz::webkit
