/*
 * Serves one page's share of the bridge. Serve drops the request's released handles, then either
 * hands a walk to ServeWalk or finds the target object and runs a get, put or call on it through
 * Apply. Apply first looks up the member's real spelling with Resolve and then acts on it. Results
 * leave through Export, which files each object in table_ under a fresh handle, and arguments
 * arrive through Import, which maps handles back to objects. Reset must succeed before anything is
 * served: it fills main_world_ and the three helpers from the bridge script, and until then Apply
 * answers stale.
 */
#include "browser/webkit/extension/page_objects.h"

#include <vector>

#include "browser/webkit/extension/page_walk.h"
#include "browser/webkit/extension/scripts.h"
#include "browser/webkit/json_string.h"

namespace jlz::webkit {
namespace {

// Handles are never reused, in any page of this process: an old handle can
// only ever answer "stale", never reach another object.
std::uint64_t next_handle = 0;

// Whether the last call made through `through` threw; clears the exception.
bool Threw(JSCValue* through) {
  // The exception is read from the context the value belongs to, so `through` must be a value of
  // the world the call ran in.
  JSCContext* context = jsc_value_get_context(through);
  if (jsc_context_get_exception(context) == nullptr) return false;
  jsc_context_clear_exception(context);
  return true;
}

// Every answer starts with sequence 0, and Serve copies the request's sequence in at the end.
wire::Answer Answer(wire::Status status, wire::Value value = {}) {
  return wire::Answer{0, status, std::move(value)};
}

}  // namespace

void PageObjects::Reset(JSCContext* main_world) {
  // The table goes first, so any handle the old page handed out now misses in Target and answers
  // stale.
  table_.clear();
  resolve_ = put_ = invoke_ = JsValue();
  main_world_ = GObjectPtr<JSCContext>::Share(main_world);
  // The script's result is an array, and its items 0, 1 and 2 are taken below as resolve, put and
  // invoke.
  JsValue helpers(jsc_context_evaluate_with_source_uri(main_world, kBridgeScript, -1, "jlz:bridge.js", 1));
  // If the script throws, the helpers stay empty and Apply answers stale to every get, put and
  // call until the next Reset.
  if (jsc_context_get_exception(main_world) != nullptr) {
    jsc_context_clear_exception(main_world);
    return;
  }
  resolve_ = JsValue(jsc_value_object_get_property_at_index(helpers.get(), 0));
  put_ = JsValue(jsc_value_object_get_property_at_index(helpers.get(), 1));
  invoke_ = JsValue(jsc_value_object_get_property_at_index(helpers.get(), 2));
}

std::optional<wire::Answer> PageObjects::Serve(const wire::Request& request) {
  // Releases ride on every request, not only on Release, and are dropped before the operation
  // runs, so a handle released in the same request is already gone as a target.
  for (std::uint64_t id : request.releases) table_.erase(id);
  if (request.op == wire::Op::Release) return std::nullopt;
  // Stale is the default, and it stands when the target handle is unknown or the document cannot
  // be reached.
  wire::Answer answer = Answer(wire::Status::Stale);
  if (request.op == wire::Op::Walk) {
    // The walk's answer is used whole, and only its sequence is overwritten below.
    answer = ServeWalk(*this, request);
  } else if (const JsValue target = Target(request.target)) {
    std::vector<JsValue> args;
    args.reserve(request.args.size());
    for (const wire::Value& arg : request.args) args.push_back(Import(arg));
    const Outcome outcome = Apply(request.op, target.get(), request.name, args);
    answer.status = outcome.status;
    // Put yields no value, so its answer carries the empty value.
    if (outcome.value) answer.value = Export(outcome.value.get());
  }
  answer.seq = request.seq;
  return answer;
}

PageObjects::Outcome PageObjects::Apply(wire::Op op, JSCValue* object, const std::string& name,
                                        std::span<const JsValue> args) {
  // Without the helpers, because Reset failed or never ran, no member can be resolved.
  if (!resolve_) return {wire::Status::Stale, {}};
  // A NUL would cut the name short and reach another member.
  const bool usable = !name.empty() && name.find('\0') == std::string::npos;
  // An empty name, or one holding a NUL, skips Resolve, so threw stays false and the answer is
  // missing rather than failed.
  bool threw = false;
  const auto key = usable ? Resolve(object, name, threw) : std::nullopt;
  if (!key) return {threw ? wire::Status::Failed : wire::Status::Missing, {}};
  if (op == wire::Op::Get) return Get(object, *key);
  if (op == wire::Op::Put) return Put(object, *key, args);
  if (op == wire::Op::Call) return Call(object, *key, args);
  // Only Get, Put and Call act here; any other code answers failed.
  return {wire::Status::Failed, {}};
}

JsValue PageObjects::Target(std::uint64_t id) {
  // The document is looked up afresh on each request, so this handle follows the frame's present
  // document and never goes stale.
  if (id == wire::kCurrentDocument) return CurrentDocument();
  const auto found = table_.find(id);
  return found != table_.end() ? found->second : JsValue();
}

JsValue PageObjects::CurrentDocument() {
  if (!main_world_) return {};
  const JsValue global(jsc_context_get_global_object(main_world_.get()));
  JsValue document(jsc_value_object_get_property(global.get(), "document"));
  // A throwing getter, or a document that is not an object, gives no target.
  if (Threw(global.get()) || !jsc_value_is_object(document.get())) return {};
  return document;
}

std::optional<std::string> PageObjects::Resolve(JSCValue* object, const std::string& name, bool& threw) {
  // The exact spelling is by far the most common; only a miss asks the page's world.
  const bool exact = jsc_value_object_has_property(object, name.c_str());
  // A throwing property check ends the lookup as failed, not missing.
  if (Threw(object)) {
    threw = true;
    return std::nullopt;
  }
  if (exact) return name;
  // On a miss the page's resolve helper is asked for the member's key, and what it returns is used
  // as the key when it is a string.
  JSCContext* context = jsc_value_get_context(resolve_.get());
  const JsValue wanted(jsc_value_new_string(context, name.c_str()));
  JSCValue* params[] = {object, wanted.get()};
  const JsValue key(jsc_value_function_callv(resolve_.get(), 2, params));
  threw = Threw(resolve_.get());
  // A non-string result leaves threw false, which Apply reports as missing.
  if (threw || !jsc_value_is_string(key.get())) return std::nullopt;
  char* text = jsc_value_to_string(key.get());
  std::string spelled(text);
  g_free(text);
  return spelled;
}

PageObjects::Outcome PageObjects::Get(JSCValue* object, const std::string& key) {
  JsValue value(jsc_value_object_get_property(object, key.c_str()));
  // A throwing getter turns into failed; a property that is absent was already turned away by
  // Resolve.
  if (Threw(object)) return {wire::Status::Failed, {}};
  return {wire::Status::Ok, std::move(value)};
}

PageObjects::Outcome PageObjects::Put(JSCValue* object, const std::string& key, std::span<const JsValue> args) {
  JSCContext* context = jsc_value_get_context(put_.get());
  // With no arguments the member is set to undefined, and only the first argument is ever used.
  const JsValue value = args.empty() ? JsValue(jsc_value_new_undefined(context)) : args.front();
  const JsValue name(jsc_value_new_string(context, key.c_str()));
  JSCValue* params[] = {object, name.get(), value.get()};
  const JsValue accepted(jsc_value_function_callv(put_.get(), 3, params));
  // The put helper's result decides, and any falsy value counts as a refused write.
  if (Threw(put_.get()) || !jsc_value_to_boolean(accepted.get())) return {wire::Status::Failed, {}};
  return {wire::Status::Ok, {}};
}

PageObjects::Outcome PageObjects::Call(JSCValue* object, const std::string& key, std::span<const JsValue> args) {
  const JsValue method(jsc_value_object_get_property(object, key.c_str()));
  if (Threw(object) || !jsc_value_is_function(method.get())) return {wire::Status::Failed, {}};
  // invoke gets (method, self, ...args) in this order, so the method runs with the object as its
  // receiver.
  std::vector<JSCValue*> params = {method.get(), object};
  for (const JsValue& arg : args) params.push_back(arg.get());
  JsValue result(jsc_value_function_callv(invoke_.get(), static_cast<guint>(params.size()), params.data()));
  if (Threw(invoke_.get())) return {wire::Status::Failed, {}};
  return {wire::Status::Ok, std::move(result)};
}

wire::Value PageObjects::Export(JSCValue* value) {
  if (jsc_value_is_object(value)) {
    // Each export takes a new handle, even for an object already in the table, so one object can
    // stand under several handles until each is released.
    const std::uint64_t id = ++next_handle;
    table_.emplace(id, JsValue::Share(value));
    return wire::ObjectId{id};
  }
  if (jsc_value_is_string(value)) {
    // The JSON form keeps NUL characters and lone surrogates, which the
    // plain string conversion would cut the text at.
    char* json = jsc_value_to_json(value, 0);
    // A JSON form that cannot be read leaves as the empty string rather than as an error.
    auto text = json != nullptr ? JsonStringToUtf8(json) : std::nullopt;
    g_free(json);
    return text ? std::move(*text) : std::string();
  }
  if (jsc_value_is_number(value)) return jsc_value_to_double(value);
  if (jsc_value_is_boolean(value)) return static_cast<bool>(jsc_value_to_boolean(value));
  // Null, undefined and any other kind leave as the empty value.
  return std::monostate();
}

JsValue PageObjects::Import(const wire::Value& value) {
  JSCContext* context = main_world_.get();
  // Both numeric kinds become script numbers.
  if (const auto* i = std::get_if<std::int32_t>(&value)) return JsValue(jsc_value_new_number(context, *i));
  if (const auto* d = std::get_if<double>(&value)) return JsValue(jsc_value_new_number(context, *d));
  if (const auto* b = std::get_if<bool>(&value)) return JsValue(jsc_value_new_boolean(context, *b));
  if (const auto* text = std::get_if<std::string>(&value)) {
    // The string is built from the bytes and their length, so a NUL inside the text reaches the
    // engine instead of ending it.
    GBytes* bytes = g_bytes_new(text->data(), text->size());
    JsValue string(jsc_value_new_string_from_bytes(context, bytes));
    g_bytes_unref(bytes);
    return string;
  }
  if (const auto* object = std::get_if<wire::ObjectId>(&value)) {
    JsValue found = Target(object->id);
    // A released or unknown handle arrives as null rather than failing the request.
    return found ? found : JsValue(jsc_value_new_null(context));
  }
  // The empty value arrives as undefined.
  return JsValue(jsc_value_new_undefined(context));
}

}  // namespace jlz::webkit
