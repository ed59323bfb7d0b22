#include "platform/gtk/webkit/extension/page_objects.h"

#include <string_view>
#include <vector>

#include "platform/gtk/webkit/extension/page_walk.h"
#include "platform/gtk/webkit/extension/scripts.h"

namespace jlz::webkit {
namespace {

// Handles are never reused, in any page of this process: an old handle can
// only ever answer "stale", never reach another object.
std::uint64_t next_handle = 0;

// Whether the last evaluation or call in `context` threw; clears the exception.
bool Threw(JSCContext* context) {
  if (jsc_context_get_exception(context) == nullptr) return false;
  jsc_context_clear_exception(context);
  return true;
}
bool Threw(JSCValue* through) {
  return Threw(jsc_value_get_context(through));
}

wire::Answer Answer(wire::Status status, wire::Value value = {}) {
  return wire::Answer{0, status, std::move(value)};
}

}  // namespace

void PageObjects::Reset(JSCContext* main_world) {
  table_.clear();
  get_ = put_ = call_ = adopt_frame_ = missing_ = not_a_method_ = JsValue();
  names_.clear();
  main_world_ = GObjectPtr<JSCContext>::Share(main_world);
  const JsValue compat(jsc_context_evaluate_with_source_uri(main_world, kCompatScript, -1, "jlz:compat.js", 1));
  if (Threw(main_world)) return;
  const JsValue make(jsc_context_evaluate_with_source_uri(main_world, kBridgeScript, -1, "jlz:bridge.js", 1));
  if (Threw(main_world) || !jsc_value_is_function(make.get())) return;
  JSCValue* params[] = {compat.get()};
  const JsValue helpers(jsc_value_function_callv(make.get(), 1, params));
  if (Threw(make.get())) return;
  get_ = JsValue(jsc_value_object_get_property_at_index(helpers.get(), 0));
  put_ = JsValue(jsc_value_object_get_property_at_index(helpers.get(), 1));
  call_ = JsValue(jsc_value_object_get_property_at_index(helpers.get(), 2));
  adopt_frame_ = JsValue(jsc_value_object_get_property_at_index(helpers.get(), 3));
  missing_ = JsValue(jsc_value_object_get_property_at_index(helpers.get(), 4));
  not_a_method_ = JsValue(jsc_value_object_get_property_at_index(helpers.get(), 5));
}

void PageObjects::AdoptFrame(JSCContext* frame_world) {
  if (!adopt_frame_) return;
  const JsValue global(jsc_context_get_global_object(frame_world));
  const JsValue eval(jsc_value_object_get_property(global.get(), "eval"));
  if (Threw(global.get())) return;
  JSCValue* params[] = {global.get(), eval.get()};
  const JsValue done(jsc_value_function_callv(adopt_frame_.get(), 2, params));
  Threw(adopt_frame_.get());
}

std::optional<wire::Answer> PageObjects::Serve(const wire::Request& request) {
  for (std::uint64_t id : request.releases) table_.erase(id);
  if (request.op == wire::Op::Release) return std::nullopt;
  wire::Answer answer = Answer(wire::Status::Stale);
  if (request.op == wire::Op::Walk) {
    answer = ServeWalk(*this, request);
  } else if (const JsValue target = Target(request.target)) {
    std::vector<JsValue> args;
    args.reserve(request.args.size());
    for (const wire::Value& arg : request.args) args.push_back(Import(arg));
    const Outcome outcome = Apply(request.op, target.get(), request.name, args);
    answer.status = outcome.status;
    if (outcome.value) answer.value = Export(outcome.value.get());
  }
  answer.seq = request.seq;
  return answer;
}

JsValue PageObjects::Target(std::uint64_t id) {
  if (id == wire::kCurrentDocument) return CurrentDocument();
  const auto found = table_.find(id);
  return found != table_.end() ? found->second : JsValue();
}

JsValue PageObjects::CurrentDocument() {
  if (!main_world_) return {};
  const JsValue global(jsc_context_get_global_object(main_world_.get()));
  JsValue document(jsc_value_object_get_property(global.get(), "document"));
  if (Threw(global.get()) || !jsc_value_is_object(document.get())) return {};
  return document;
}

PageObjects::Outcome PageObjects::Apply(wire::Op op, JSCValue* object, const std::string& name,
                                        std::span<const JsValue> args) {
  if (!get_) return {wire::Status::Stale, {}};
  // A NUL would cut the name short and reach another member.
  if (name.empty() || name.find('\0') != std::string::npos) return {wire::Status::Missing, {}};
  JSCContext* context = jsc_value_get_context(get_.get());
  std::vector<JsValue> values = {Name(context, name)};
  values.insert(values.end(), args.begin(), args.end());
  // A write takes exactly one value; a read none.
  if (op == wire::Op::Put && values.size() < 2) values.push_back(JsValue(jsc_value_new_undefined(context)));
  if (op != wire::Op::Call) values.resize(op == wire::Op::Put ? 2 : 1);
  std::vector<JSCValue*> params = {object};
  for (const JsValue& value : values) params.push_back(value.get());
  const JsValue& helper = op == wire::Op::Get ? get_ : op == wire::Op::Put ? put_ : call_;
  JsValue result(jsc_value_function_callv(helper.get(), static_cast<guint>(params.size()), params.data()));
  if (jsc_context_get_exception(context) != nullptr) {
    jsc_context_clear_exception(context);  // the page's own getter or method threw
    return {wire::Status::Failed, {}};
  }
  // The engine keeps one wrapper per object, so the lookup's own answers
  // come back as the very wrappers held here.
  if (result.get() == missing_.get()) return {wire::Status::Missing, {}};
  if (result.get() == not_a_method_.get()) return {wire::Status::Failed, {}};
  // A write answers only whether the member took the value.
  if (op == wire::Op::Put) return {jsc_value_to_boolean(result.get()) ? wire::Status::Ok : wire::Status::Failed, {}};
  return {wire::Status::Ok, std::move(result)};
}

JsValue PageObjects::Name(JSCContext* context, const std::string& name) {
  if (const auto found = names_.find(name); found != names_.end()) return found->second;
  JsValue value(jsc_value_new_string(context, name.c_str()));
  if (names_.size() < kNamesKept) names_.emplace(name, value);
  return value;
}

wire::Value PageObjects::Export(JSCValue* value) {
  if (jsc_value_is_object(value)) {
    const std::uint64_t id = ++next_handle;
    table_.emplace(id, JsValue::Share(value));
    return wire::ObjectId{id};
  }
  if (jsc_value_is_string(value)) {
    // The conversion with a length keeps NUL characters. The lookup hands out
    // strings well formed: a lone surrogate, which would cut the text short
    // here, is U+FFFD already.
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(bytes != nullptr ? g_bytes_get_data(bytes, &size) : nullptr);
    std::string text(data != nullptr ? data : "", data != nullptr ? size : 0);
    if (bytes != nullptr) g_bytes_unref(bytes);
    return text;
  }
  if (jsc_value_is_number(value)) return jsc_value_to_double(value);
  if (jsc_value_is_boolean(value)) return static_cast<bool>(jsc_value_to_boolean(value));
  return std::monostate();
}

JsValue PageObjects::Import(const wire::Value& value) {
  JSCContext* context = main_world_.get();
  if (const auto* i = std::get_if<std::int32_t>(&value)) return JsValue(jsc_value_new_number(context, *i));
  if (const auto* d = std::get_if<double>(&value)) return JsValue(jsc_value_new_number(context, *d));
  if (const auto* b = std::get_if<bool>(&value)) return JsValue(jsc_value_new_boolean(context, *b));
  if (const auto* text = std::get_if<std::string>(&value)) {
    GBytes* bytes = g_bytes_new(text->data(), text->size());
    JsValue string(jsc_value_new_string_from_bytes(context, bytes));
    g_bytes_unref(bytes);
    return string;
  }
  if (const auto* object = std::get_if<wire::ObjectId>(&value)) {
    JsValue found = Target(object->id);
    return found ? found : JsValue(jsc_value_new_null(context));
  }
  return JsValue(jsc_value_new_undefined(context));
}

}  // namespace jlz::webkit
