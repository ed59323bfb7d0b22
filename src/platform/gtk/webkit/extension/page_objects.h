#pragma once
// One page's table of handles (kept in the page's engine by bridge.js) and
// the get, put, call and walk that the bridge asks for, carried out on the
// engine's object model through the JavaScriptCore GLib API in the page's
// own world, by the lookup of bridge.js. Member names and values arrive as
// values and are used as values: nothing here builds script text.

#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "browser/walk.h"
#include "platform/gtk/webkit/gobject_ptr.h"
#include "platform/gtk/webkit/wire.h"

namespace jlz::webkit {

using JsValue = GObjectPtr<JSCValue>;

class PageObjects {
 public:
  PageObjects() = default;

  // The main frame has a new window object: every handle of the old page
  // goes (and answers "stale" from now on), and the supplied members and
  // the helpers are made afresh in `main_world`, before the page's scripts.
  void Reset(JSCContext* main_world);
  // Another frame has a new window object, whose scripts have not run yet.
  void AdoptFrame(JSCContext* frame_world);
  // Runs one request; nothing for a request that wants no answer.
  std::optional<wire::Answer> Serve(const wire::Request& request);

  // Runs the walk whose program is `request.name` in the page's engine
  // (walk.js); a failure for bytes that are no sound program; nothing when
  // the page has no walk helpers.
  std::optional<wire::Answer> RunWalkInEngine(const wire::Request& request);

  // What a get, put or call came to; the value is the engine's own (empty for a put).
  struct Outcome {
    wire::Status status = wire::Status::Ok;
    JsValue value;
  };
  // One get, put (of args[0]) or call on `object`, through the member lookup
  // that every request takes; a walk reaches the page through it too.
  Outcome Apply(wire::Op op, JSCValue* object, const std::string& name, std::span<const JsValue> args);
  // The object a handle stands for; empty for a stale one.
  JsValue Target(std::uint64_t id);
  // A value as it travels: an object becomes a new handle in the table.
  wire::Value Export(JSCValue* value);
  JsValue Import(const wire::Value& value);

 private:
  JsValue CurrentDocument();
  void Release(std::span<const std::uint64_t> ids);
  // A member name as the engine's string. The names a page object asks for
  // are few and asked for again and again (a catalogue reads "type" some
  // thousands of times), so the first ones are kept for the page's life.
  JsValue Name(JSCContext* context, const std::string& name);
  static constexpr size_t kNamesKept = 256;

  // A list of walk.js (no prototype, `n` entries) holding `values`.
  JsValue ListOf(std::span<const JsValue> values);
  // A program decoded and made as walk.js takes it, once per page for each
  // program; null for bytes that are no sound program.
  struct CompiledWalk {
    browser::WalkProgram program;
    JsValue code;
  };
  const CompiledWalk* CompileWalk(const std::string& bytes);
  static constexpr size_t kWalksKept = 64;  // a find's text is in its program: many are made once
  // A walk's inputs in walk.js's form: a kind and a number each, the strings
  // apart, and the current document when an input stands for it.
  struct WalkInputs {
    JsValue count, kinds, numbers, strings, document;
  };
  WalkInputs EncodeWalkInputs(std::span<const wire::Value> args);
  // walk.js's encoded output lists; nothing when the walk threw past walk.js's own catch.
  std::optional<JsValue> RunCompiledWalk(const CompiledWalk& walk, const JsValue& root, const WalkInputs& inputs);
  // Those lists as the answer carries them, their strings exported; a failure
  // when their number is not the program's.
  wire::Answer DecodeWalkLists(JSCValue* out, std::uint32_t list_count);
  // What walk.js asks of the program's own rules, for the walk that runs.
  static double NumberOf(JSCValue* text, PageObjects* self);
  static gboolean SameText(JSCValue* value, gint constant, PageObjects* self);
  static JSCValue* ThroughProgram(JSCValue* text, PageObjects* self);

  GObjectPtr<JSCContext> main_world_;                     // the main frame's world, whose document is handle 0
  JsValue get_, put_, call_, adopt_frame_;                // bridge.js
  JsValue keep_, held_, release_;                         // its table of handles
  JsValue missing_, not_a_method_;                        // what its helpers answer for those (objects of its own)
  std::unordered_map<std::string, JsValue> names_;        // in the world of get_
  JsValue new_list_, collect_, compile_walk_, run_walk_;  // walk.js
  std::unordered_map<std::string, CompiledWalk> walks_;   // by their bytes
  const browser::WalkProgram* running_ = nullptr;         // the walk that runs, for the natives
};

}  // namespace jlz::webkit
