#include "platform/gtk/webkit/extension/page_walk.h"

#include <vector>

#include "browser/dispatch.h"
#include "browser/walk.h"
#include "platform/gtk/webkit/crossing.h"

namespace jlz::webkit {
namespace {

using browser::DispatchRef;
using browser::Variant;

// An object of the page while a walk runs. Its reads and calls convert
// values exactly as a single request and the program's end of it do, so the
// walk sees what it would see call by call.
class PageValue final : public browser::Dispatch {
 public:
  PageValue(PageObjects& objects, JsValue value) : objects_(objects), value_(std::move(value)) {}
  static Variant Wrap(PageObjects& objects, JsValue value) {
    return Variant(DispatchRef::Adopt(new PageValue(objects, std::move(value))));
  }
  JSCValue* value() const { return value_.get(); }

  void AddRef() override { ++references_; }
  void Release() override {
    if (--references_ == 0) delete this;
  }

 private:
  ~PageValue() override = default;
  std::optional<Variant> DoGet(std::string_view member) override { return Ask(wire::Op::Get, member, {}); }
  // A walk only reads and calls.
  bool DoPut(std::string_view, const Variant&) override { return false; }
  std::optional<Variant> DoCall(std::string_view member, std::span<const Variant> args) override {
    return Ask(wire::Op::Call, member, args);
  }

  std::optional<Variant> Ask(wire::Op op, std::string_view member, std::span<const Variant> args) {
    std::vector<JsValue> values;
    values.reserve(args.size());
    for (const Variant& arg : args) values.push_back(ToEngine(arg));
    PageObjects::Outcome outcome = objects_.Apply(op, value_.get(), EngineText(member), values);
    if (outcome.status != wire::Status::Ok) return std::nullopt;
    if (jsc_value_is_object(outcome.value.get())) return Wrap(objects_, std::move(outcome.value));
    return ProgramValue(objects_.Export(outcome.value.get()));
  }

  JsValue ToEngine(const Variant& value) {
    if (auto plain = EngineValue(value)) return objects_.Import(*plain);
    const DispatchRef object = value.ToObject();
    if (auto* page_value = dynamic_cast<PageValue*>(object.Get())) return JsValue::Share(page_value->value());
    return objects_.Import(std::monostate());
  }

  PageObjects& objects_;
  JsValue value_;
  int references_ = 1;
};

Variant Incoming(PageObjects& objects, const wire::Value& value) {
  if (const auto* id = std::get_if<wire::ObjectId>(&value)) {
    JsValue object = objects.Target(id->id);
    return object ? PageValue::Wrap(objects, std::move(object)) : Variant();
  }
  return ProgramValue(value);
}

wire::Value Outgoing(PageObjects& objects, const Variant& value) {
  if (auto plain = EngineValue(value)) return std::move(*plain);
  const DispatchRef object = value.ToObject();
  if (auto* page_value = dynamic_cast<PageValue*>(object.Get())) return objects.Export(page_value->value());
  return std::monostate();
}

}  // namespace

wire::Answer ServeWalk(PageObjects& objects, const wire::Request& request) {
  wire::Answer answer;
  const auto program = browser::DecodeWalk(request.name);
  if (!program) {
    answer.status = wire::Status::Failed;
    return answer;
  }
  std::vector<Variant> inputs;
  inputs.reserve(request.args.size());
  for (const wire::Value& arg : request.args) inputs.push_back(Incoming(objects, arg));
  // A stale start walks on as the program's end would: every read of it fails.
  const Variant root = Incoming(objects, wire::ObjectId{request.target});
  const browser::WalkLists lists = browser::RunWalk(*program, root, inputs, browser::DispatchAccess());
  answer.lists.reserve(lists.size());
  for (const std::vector<Variant>& list : lists) {
    std::vector<wire::Value>& out = answer.lists.emplace_back();
    out.reserve(list.size());
    for (const Variant& value : list) out.push_back(Outgoing(objects, value));
  }
  return answer;
}

}  // namespace jlz::webkit
