/*
 * Keeps, for each page of the web process, the main world's script helpers, and serves the
 * bridge's requests against them. Reset evaluates the compat, bridge and walk scripts for each new
 * main-frame window object and takes the helper functions, by index, out of the arrays those
 * scripts return. Every request then goes through Serve, which first releases the handles the
 * program dropped and then either runs a walk or applies one get, put or call to the object a
 * handle names. Objects cross to the program only as numeric handles taken from one counter for
 * the whole process, and the keep helper holds them in the page until they are released.
 */
#include "platform/gtk/webkit/extension/page_objects.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/gtk/webkit/engine_text.h"
#include "platform/gtk/webkit/extension/page_walk.h"
#include "platform/gtk/webkit/extension/scripts.h"
#include "platform/gtk/webkit/extension/walk_format.h"

namespace jlz::webkit {
namespace {

// Handles are never reused, in any page of this process: an old handle can
// only ever answer "stale", never reach another object.
std::uint64_t next_handle = 0;

// Whether the last evaluation or call in `context` threw; clears the exception.
bool Threw(JSCContext* context) {
  // The exception is cleared so that the next check in the same context does not see this one
  // again and report a throw that did not happen.
  if (jsc_context_get_exception(context) == nullptr) return false;
  jsc_context_clear_exception(context);
  return true;
}
// Checks the context the value belongs to, for calls made through a function value.
bool Threw(JSCValue* through) {
  return Threw(jsc_value_get_context(through));
}

// The sequence is 0 here; Serve writes the request's sequence over it.
wire::Answer Answer(wire::Status status, wire::Value value = {}) {
  return wire::Answer{0, status, std::move(value)};
}

// A value's kind as it sits in walk.js's arrays of kinds.
constexpr std::uint8_t KindByte(WalkValueKind kind) {
  return static_cast<std::uint8_t>(kind);
}

// A constant's text when a comparison with it can be made in the page's
// engine: ASCII without "?", which no other text becomes in GBK.
std::optional<std::string> PlainText(const browser::Variant& constant) {
  // A constant with no text gives the empty string, which passes the test.
  const std::string text = constant.ToText().value_or(std::string());
  // For example, "abc" is kept, while "a?c" or any text with a byte of 0x80 or above gives
  // nothing, and that constant's slot in the texts list becomes null.
  if (!IsAscii(text) || text.find('?') != std::string::npos) return std::nullopt;
  return text;
}

// The program's numbers as walk.js's `compile` takes them (walk_format.h):
// the header, each step's fields, then each call's argument registers.
std::string WalkCode(const browser::WalkProgram& program) {
  // Take header size H and step size S. In a walk of two steps whose second is a call with
  // argument registers 4 and 5, that call's Args field is set to H+2S, the position just after all
  // the steps, and ",2,4,5" is appended: a count followed by the registers. A further call would
  // point at H+2S+3.
  std::array<std::size_t, kWalkHeaderSize> header{};
  header[static_cast<std::size_t>(WalkHeader::Registers)] = program.registers;
  header[static_cast<std::size_t>(WalkHeader::Lists)] = program.lists;
  header[static_cast<std::size_t>(WalkHeader::StepCount)] = program.steps.size();
  std::string code;
  for (const std::size_t number : header) code += (code.empty() ? "" : ",") + std::to_string(number);
  std::string calls;  // the calls' argument registers, after the steps
  std::size_t call_at = kWalkHeaderSize + kWalkStepSize * program.steps.size();
  for (const browser::WalkStep& step : program.steps) {
    std::array<std::uint32_t, kWalkStepSize> fields{};
    const auto field = [&](WalkStepField f) -> std::uint32_t& { return fields[static_cast<std::size_t>(f)]; };
    field(WalkStepField::Op) = static_cast<std::uint32_t>(step.op);
    field(WalkStepField::A) = step.a;
    field(WalkStepField::B) = step.b;
    field(WalkStepField::K) = step.k;
    field(WalkStepField::Target) = step.target;
    // Only calls carry an Args field; other steps leave it 0.
    if (step.op == browser::WalkOp::Call) {
      field(WalkStepField::Args) = static_cast<std::uint32_t>(call_at);
      calls += ',' + std::to_string(step.args.size());
      for (std::uint16_t arg : step.args) calls += ',' + std::to_string(arg);
      call_at += 1 + step.args.size();
    }
    for (const std::uint32_t number : fields) code += ',' + std::to_string(number);
  }
  return code + calls;
}

}  // namespace

// Every helper and both caches are dropped before the new scripts run, since compiled walks and
// names belong to the old context. If a step below throws, the helpers not yet reached stay empty,
// and each user of a helper checks it before calling.
void PageObjects::Reset(JSCContext* main_world) {
  keep_ = held_ = release_ = JsValue();
  get_ = put_ = call_ = adopt_frame_ = missing_ = not_a_method_ = JsValue();
  new_list_ = collect_ = compile_walk_ = run_walk_ = JsValue();
  walks_.clear();
  names_.clear();
  main_world_ = GObjectPtr<JSCContext>::Share(main_world);
  const JsValue compat(jsc_context_evaluate_with_source_uri(main_world, kCompatScript, -1, "jlz:compat.js", 1));
  if (Threw(main_world)) return;
  const JsValue make(jsc_context_evaluate_with_source_uri(main_world, kBridgeScript, -1, "jlz:bridge.js", 1));
  if (Threw(main_world) || !jsc_value_is_function(make.get())) return;
  JSCValue* params[] = {compat.get()};
  // bridge.js evaluates to a function. Called with compat's value, it returns an array read by
  // position: 0 get, 1 put, 2 call, 3 adopt frame, 4 and 5 the answers for a missing member and
  // for a non-method, 6 the lookup handed to walk.js, and 7 to 9 keep, held and release.
  const JsValue helpers(jsc_value_function_callv(make.get(), 1, params));
  if (Threw(make.get())) return;
  const auto helper = [&](guint i) { return JsValue(jsc_value_object_get_property_at_index(helpers.get(), i)); };
  get_ = helper(0);
  put_ = helper(1);
  call_ = helper(2);
  adopt_frame_ = helper(3);
  missing_ = helper(4);
  not_a_method_ = helper(5);
  keep_ = helper(7);
  held_ = helper(8);
  release_ = helper(9);

  const JsValue lookup = helper(6);
  const JsValue make_walk(jsc_context_evaluate_with_source_uri(main_world, kWalkScript, -1, "jlz:walk.js", 0));
  if (Threw(main_world) || !jsc_value_is_function(make_walk.get())) return;
  // The three native callbacks for walk.js receive this object as their last argument, which is
  // how SameText reaches running_.
  const JsValue number_of(jsc_value_new_function(main_world, nullptr, G_CALLBACK(NumberOf), this, nullptr,
                                                 G_TYPE_DOUBLE, 1, JSC_TYPE_VALUE));
  const JsValue same_text(jsc_value_new_function(main_world, nullptr, G_CALLBACK(SameText), this, nullptr,
                                                 G_TYPE_BOOLEAN, 2, JSC_TYPE_VALUE, G_TYPE_INT));
  const JsValue through_program(jsc_value_new_function(main_world, nullptr, G_CALLBACK(ThroughProgram), this, nullptr,
                                                       JSC_TYPE_VALUE, 1, JSC_TYPE_VALUE));
  JSCValue* walk_params[] = {lookup.get(), number_of.get(), same_text.get(), through_program.get()};
  const JsValue walk(jsc_value_function_callv(make_walk.get(), 4, walk_params));
  if (Threw(make_walk.get())) return;
  const auto made = [&](guint i) { return JsValue(jsc_value_object_get_property_at_index(walk.get(), i)); };
  // walk.js's function returns its own array by position: a list maker, a collector that appends
  // to a list, the compiler and the runner.
  new_list_ = made(0);
  collect_ = made(1);
  compile_walk_ = made(2);
  run_walk_ = made(3);
}

// The list is made in the page and filled through collect, whose first argument is the list and
// whose other arguments are the values to append.
JsValue PageObjects::ListOf(std::span<const JsValue> values) {
  JsValue list(jsc_value_function_callv(new_list_.get(), 0, nullptr));
  // A call's arguments are bounded: the values go in chunks.
  constexpr std::size_t kChunk = 1024;
  std::vector<JSCValue*> params;
  // With 2500 values, three calls go out with 1024, 1024 and 452 values, each preceded by the list
  // itself.
  for (std::size_t start = 0; start < values.size(); start += kChunk) {
    params.assign(1, list.get());
    for (std::size_t i = start; i < std::min(values.size(), start + kChunk); ++i) params.push_back(values[i].get());
    const JsValue done(jsc_value_function_callv(collect_.get(), static_cast<guint>(params.size()), params.data()));
  }
  return list;
}

const PageObjects::CompiledWalk* PageObjects::CompileWalk(const std::string& bytes) {
  // The cache is keyed by the walk's encoded bytes, so the same request compiles only once while
  // it is kept.
  if (const auto found = walks_.find(bytes); found != walks_.end()) return &found->second;
  auto decoded = browser::DecodeWalk(bytes);
  // A walk that fails to decode or to check is not cached, so it is decoded again on every request
  // that carries it.
  if (!decoded || !browser::CheckWalk(*decoded)) return nullptr;
  const browser::WalkProgram& program = *decoded;
  JSCContext* context = main_world_.get();
  const std::string code = WalkCode(program);
  std::vector<JsValue> names;
  // One name per step, in step order; a step with no usable name still takes a slot, holding null.
  for (const browser::WalkStep& step : program.steps) {
    // As a single request's: a name no member can have reaches none.
    const bool usable = !step.name.empty() && step.name.find('\0') == std::string::npos;
    names.push_back(usable ? Name(context, EngineText(step.name)) : JsValue(jsc_value_new_null(context)));
  }
  std::vector<JsValue> constants;
  std::vector<JsValue> numbers;
  std::vector<JsValue> texts;
  // Each constant goes over three ways, at the same index in each list: as its engine value, as a
  // number (0 when it has none) and as plain text or null.
  for (const browser::Variant& constant : program.constants) {
    constants.push_back(Import(EngineValue(constant).value_or(std::monostate())));
    numbers.emplace_back(jsc_value_new_number(context, constant.ToNumber().value_or(0.0)));
    const auto text = PlainText(constant);
    texts.push_back(text ? Import(*text) : JsValue(jsc_value_new_null(context)));
  }
  const JsValue code_text(jsc_value_new_string(context, code.c_str()));
  const JsValue name_array = ListOf(names);
  const JsValue constant_array = ListOf(constants);
  const JsValue number_array = ListOf(numbers);
  const JsValue text_array = ListOf(texts);
  JSCValue* params[] = {code_text.get(), name_array.get(), constant_array.get(), number_array.get(), text_array.get()};
  JsValue compiled(jsc_value_function_callv(compile_walk_.get(), 5, params));
  if (Threw(context)) return nullptr;
  // At the cap, the whole cache is emptied rather than trimmed before the new walk goes in, so it
  // never holds more than kWalksKept walks. Returned pointers stay valid only until that clear or
  // the next Reset.
  if (walks_.size() >= kWalksKept) walks_.clear();
  return &walks_.emplace(bytes, CompiledWalk{std::move(*decoded), std::move(compiled)}).first->second;
}

std::optional<wire::Answer> PageObjects::RunWalkInEngine(const wire::Request& request) {
  // Nothing is returned when Reset did not set up walk.js.
  if (!run_walk_) return std::nullopt;
  const CompiledWalk* walk = CompileWalk(request.name);
  if (walk == nullptr) return wire::Answer{request.seq, wire::Status::Failed, {}};
  const WalkInputs inputs = EncodeWalkInputs(request.args);
  // The start: a stale one is the empty value, as the interpreter has it.
  JsValue root = Target(request.target);
  if (!root) root = JsValue(jsc_value_new_undefined(main_world_.get()));
  const std::optional<JsValue> out = RunCompiledWalk(*walk, root, inputs);
  if (!out) return wire::Answer{0, wire::Status::Failed, {}};
  // The runner's result is decoded against the program's own count of lists.
  return DecodeWalkLists(out->get(), walk->program.lists);
}

// The arguments go into the page as parallel typed arrays, one kind byte and one number per
// argument, plus a list of strings. A string's number is its index in that list; an object's
// number is its handle. For (7, "a", true, "b"), the kinds are Number, String, TrueValue, String,
// the numbers are 7, 0, 0, 1, and the strings list holds "a" and "b".
PageObjects::WalkInputs PageObjects::EncodeWalkInputs(std::span<const wire::Value> args) {
  JSCContext* context = main_world_.get();
  const std::size_t count = args.size();
  WalkInputs inputs;
  inputs.count = JsValue(jsc_value_new_number(context, static_cast<double>(count)));
  inputs.kinds = JsValue(jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, count));
  inputs.numbers = JsValue(jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_FLOAT64, count));
  auto* kind = static_cast<std::uint8_t*>(jsc_value_typed_array_get_data(inputs.kinds.get(), nullptr));
  auto* number = static_cast<double*>(jsc_value_typed_array_get_data(inputs.numbers.get(), nullptr));
  std::vector<JsValue> strings;
  bool document_wanted = false;
  for (std::size_t i = 0; i < count; ++i) {
    const wire::Value& arg = args[i];
    // Each slot starts as Empty with number 0, so a value of no listed kind stays empty.
    number[i] = 0;
    kind[i] = KindByte(WalkValueKind::Empty);
    if (const auto* id = std::get_if<wire::ObjectId>(&arg)) {
      const bool document = id->id == wire::kCurrentDocument;
      document_wanted = document_wanted || document;
      kind[i] = KindByte(document ? WalkValueKind::Document : WalkValueKind::Object);
      number[i] = static_cast<double>(id->id);
    } else if (const auto* flag = std::get_if<bool>(&arg)) {
      kind[i] = KindByte(*flag ? WalkValueKind::TrueValue : WalkValueKind::FalseValue);
    } else if (const auto* whole = std::get_if<std::int32_t>(&arg)) {
      kind[i] = KindByte(WalkValueKind::Number);
      number[i] = *whole;
    } else if (const auto* real = std::get_if<double>(&arg)) {
      kind[i] = KindByte(WalkValueKind::Number);
      number[i] = *real;
    } else if (std::holds_alternative<std::string>(arg)) {
      kind[i] = KindByte(WalkValueKind::String);
      number[i] = static_cast<double>(strings.size());
      strings.push_back(Import(arg));
    }
  }
  inputs.strings = ListOf(strings);
  // The document is looked up only when an argument names it; otherwise, or when the page has
  // none, it is undefined.
  if (document_wanted) inputs.document = CurrentDocument();
  if (!inputs.document) inputs.document = JsValue(jsc_value_new_undefined(context));
  return inputs;
}

std::optional<JsValue> PageObjects::RunCompiledWalk(const CompiledWalk& walk, const JsValue& root,
                                                    const WalkInputs& inputs) {
  JSCContext* context = main_world_.get();
  // The runner numbers the objects it hands out starting one past the counter. The counter itself
  // moves only when DecodeWalkLists adds the count the runner reports.
  const JsValue first_id(jsc_value_new_number(context, static_cast<double>(next_handle + 1)));
  JSCValue* params[] = {walk.code.get(),      root.get(),           inputs.count.get(),    inputs.kinds.get(),
                        inputs.numbers.get(), inputs.strings.get(), inputs.document.get(), first_id.get()};
  // running_ lets SameText reach the program's constants during the call. It is cleared right
  // after, so a SameText call outside a walk answers false.
  running_ = &walk.program;
  JsValue out(jsc_value_function_callv(run_walk_.get(), std::size(params), params));
  running_ = nullptr;
  if (Threw(context)) return std::nullopt;
  return out;
}

// The runner's result holds flat arrays, with a kind and a number for each value across all lists,
// and one count per list. With counts [2, 1], the first two entries fill list 0 and the third
// fills list 1.
wire::Answer PageObjects::DecodeWalkLists(JSCValue* out, std::uint32_t list_count) {
  const auto property = [&](const char* name) { return JsValue(jsc_value_object_get_property(out, name)); };
  const JsValue out_kinds = property("kinds");
  const JsValue out_numbers = property("numbers");
  const JsValue out_counts = property("counts");
  const JsValue out_strings = property("strings");
  // The handles the runner took are added to the shared counter first, even when the answer then
  // fails, so that none of them is handed out again.
  next_handle += static_cast<std::uint64_t>(jsc_value_to_double(property("handles").get()));
  gsize total = 0;
  gsize lists = 0;
  const auto* out_kind = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(out_kinds.get(), &total));
  const auto* out_number = static_cast<const double*>(jsc_value_typed_array_get_data(out_numbers.get(), nullptr));
  const auto* out_count = static_cast<const double*>(jsc_value_typed_array_get_data(out_counts.get(), &lists));
  wire::Answer answer;
  // A count of lists other than the program's fails the whole answer.
  if (lists != list_count) {
    answer.status = wire::Status::Failed;
    return answer;
  }
  answer.lists.resize(list_count);
  std::size_t at = 0;
  for (std::uint32_t k = 0; k < list_count; ++k) {
    const auto n = static_cast<std::size_t>(out_count[k]);
    std::vector<wire::Value>& list = answer.lists[k];
    list.reserve(n);
    // The `at < total` test stops at the end of the kinds array, leaving a list shorter than its
    // count.
    for (std::size_t i = 0; i < n && at < total; ++i, ++at) {
      switch (static_cast<WalkValueKind>(out_kind[at])) {
        case WalkValueKind::FalseValue: list.emplace_back(false); break;
        case WalkValueKind::TrueValue: list.emplace_back(true); break;
        case WalkValueKind::Number: list.emplace_back(out_number[at]); break;
        case WalkValueKind::String: {
          const JsValue text(
              jsc_value_object_get_property_at_index(out_strings.get(), static_cast<guint>(out_number[at])));
          list.push_back(Export(text.get()));
          break;
        }
        case WalkValueKind::Object:
          // The runner already keeps objects under these numbers, so no new handle is taken here.
          list.emplace_back(wire::ObjectId{static_cast<std::uint64_t>(out_number[at])});
          break;
        default: list.emplace_back(std::monostate()); break;
      }
    }
  }
  return answer;
}

double PageObjects::NumberOf(JSCValue* text, PageObjects* self) {
  // A page string is read as the program would read it, then as a number, giving 0 when it has
  // none.
  return ProgramValue(self->Export(text)).ToNumber().value_or(0.0);
}

gboolean PageObjects::SameText(JSCValue* value, gint constant, PageObjects* self) {
  const browser::WalkProgram* program = self->running_;
  // An index out of range, or a call made outside a running walk, answers false.
  if (program == nullptr || constant < 0 || static_cast<std::size_t>(constant) >= program->constants.size()) {
    return FALSE;
  }
  // An object is not exported (it would take a handle): as text it is "".
  const browser::Variant held = jsc_value_is_object(value) ? browser::Variant() : ProgramValue(self->Export(value));
  const auto text = [](const browser::Variant& v) { return v.ToText().value_or(std::string()); };
  // Both sides are compared as text, each converted as the program converts values to text.
  return text(held) == text(program->constants[static_cast<std::size_t>(constant)]) ? TRUE : FALSE;
}

JSCValue* PageObjects::ThroughProgram(JSCValue* text, PageObjects* self) {
  // A page string makes a round trip through the program's encoding and back, so the page sees the
  // text as the program would hold it. A value that is not a string is treated as the empty
  // string.
  const wire::Value exported = self->Export(text);
  const auto* held = std::get_if<std::string>(&exported);
  const std::string through = EngineText(ProgramText(held != nullptr ? *held : std::string()));
  GBytes* bytes = g_bytes_new(through.data(), through.size());
  JSCValue* value = jsc_value_new_string_from_bytes(jsc_value_get_context(text), bytes);
  g_bytes_unref(bytes);
  return value;
}

void PageObjects::AdoptFrame(JSCContext* frame_world) {
  // The frame's global object and its eval are handed to adopt_frame; a throw there is cleared and
  // otherwise ignored.
  if (!adopt_frame_) return;
  const JsValue global(jsc_context_get_global_object(frame_world));
  const JsValue eval(jsc_value_object_get_property(global.get(), "eval"));
  if (Threw(global.get())) return;
  JSCValue* params[] = {global.get(), eval.get()};
  const JsValue done(jsc_value_function_callv(adopt_frame_.get(), 2, params));
  Threw(adopt_frame_.get());
}

std::optional<wire::Answer> PageObjects::Serve(const wire::Request& request) {
  // Releases go first, whatever becomes of the rest of the request. A request that only releases
  // gets no answer.
  Release(request.releases);
  if (request.op == wire::Op::Release) return std::nullopt;
  // The status stays stale unless a walk runs or the target handle still resolves.
  wire::Answer answer = Answer(wire::Status::Stale);
  if (request.op == wire::Op::Walk) {
    answer = ServeWalk(*this, request);
  } else if (const JsValue target = Target(request.target)) {
    std::vector<JsValue> args;
    args.reserve(request.args.size());
    // Handles among the arguments that no longer resolve arrive in the page as null.
    for (const wire::Value& arg : request.args) args.push_back(Import(arg));
    const Outcome outcome = Apply(request.op, target.get(), request.name, args);
    answer.status = outcome.status;
    if (outcome.value) answer.value = Export(outcome.value.get());
  }
  answer.seq = request.seq;
  return answer;
}

void PageObjects::Release(std::span<const std::uint64_t> ids) {
  if (ids.empty() || !release_) return;
  JSCContext* context = jsc_value_get_context(release_.get());
  const JsValue list(jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_FLOAT64, ids.size()));
  auto* numbers = static_cast<double*>(jsc_value_typed_array_get_data(list.get(), nullptr));
  // Ids go as a float64 array together with their count; a double holds a handle exactly up to
  // 2^53.
  for (std::size_t i = 0; i < ids.size(); ++i) numbers[i] = static_cast<double>(ids[i]);
  const JsValue count(jsc_value_new_number(context, static_cast<double>(ids.size())));
  JSCValue* params[] = {list.get(), count.get()};
  const JsValue done(jsc_value_function_callv(release_.get(), 2, params));
}

JsValue PageObjects::Target(std::uint64_t id) {
  // The document handle is resolved afresh each time, so it always means the page's current
  // document.
  if (id == wire::kCurrentDocument) return CurrentDocument();
  if (!held_) return {};
  const JsValue number(jsc_value_new_number(jsc_value_get_context(held_.get()), static_cast<double>(id)));
  JSCValue* params[] = {number.get()};
  JsValue found(jsc_value_function_callv(held_.get(), 1, params));
  // The held helper answers undefined for an id it does not keep, and that becomes an empty value,
  // which callers treat as stale.
  return jsc_value_is_undefined(found.get()) ? JsValue() : found;
}

JsValue PageObjects::CurrentDocument() {
  if (!main_world_) return {};
  const JsValue global(jsc_context_get_global_object(main_world_.get()));
  JsValue document(jsc_value_object_get_property(global.get(), "document"));
  // A throwing getter, or a document that is not an object, gives an empty value.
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
  // Each helper takes the object first, then the name, then any values.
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
  // Name strings are cached up to kNamesKept entries; past that, new names are made on each use
  // and are not kept.
  if (names_.size() < kNamesKept) names_.emplace(name, value);
  return value;
}

// Each export of an object takes a new handle, even when the same object is already kept under
// another, so one object can travel under several ids.
wire::Value PageObjects::Export(JSCValue* value) {
  if (jsc_value_is_object(value)) {
    if (!keep_) return std::monostate();
    const std::uint64_t id = ++next_handle;
    const JsValue number(jsc_value_new_number(jsc_value_get_context(keep_.get()), static_cast<double>(id)));
    JSCValue* params[] = {value, number.get()};
    const JsValue kept(jsc_value_function_callv(keep_.get(), 2, params));
    return wire::ObjectId{id};
  }
  if (jsc_value_is_string(value)) {
    // The conversion with a length keeps NUL characters. The lookup hands out
    // strings well formed: a lone surrogate, which would cut the text short
    // here, is U+FFFD already.
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    gsize size = 0;
    const auto* data = static_cast<const char*>(bytes != nullptr ? g_bytes_get_data(bytes, &size) : nullptr);
    // Without bytes, the text is empty.
    std::string text(data != nullptr ? data : "", data != nullptr ? size : 0);
    if (bytes != nullptr) g_bytes_unref(bytes);
    return text;
  }
  if (jsc_value_is_number(value)) return jsc_value_to_double(value);
  if (jsc_value_is_boolean(value)) return static_cast<bool>(jsc_value_to_boolean(value));
  return std::monostate();
}

// Strings go in through bytes, so any NULs inside them survive. A value of no listed kind becomes
// undefined.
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
    // A stale handle reaches the page as null.
    return found ? found : JsValue(jsc_value_new_null(context));
  }
  return JsValue(jsc_value_new_undefined(context));
}

}  // namespace jlz::webkit
