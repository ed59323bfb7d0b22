/*
 * Makes test objects whose members answer without regard to case: each get, put and call is logged
 * under the object's label first, then answered from maps keyed by the lower-cased name. A get
 * prefers object properties to plain values, a put honours read-only marks and conversions, and a
 * call runs a stored method. The pool keeps its objects in a deque, so references to them stay
 * valid as more are made, and it reports leftover or surplus releases at the end.
 */
#include "platform/sim/scripted/scripted_object.h"

#include <algorithm>
#include <cctype>

#include "browser/text_rules.h"

namespace jlz::sim {
namespace {

const char* KindName(RecordedCall::Kind kind) {
  switch (kind) {
    case RecordedCall::Kind::Get: return "get";
    case RecordedCall::Kind::Put: return "put";
    case RecordedCall::Kind::Call: return "call";
  }
  return "?";
}

}  // namespace

std::vector<std::string> CallLog::Lines() const {
  std::vector<std::string> lines;
  // One line per call in log order, with the member as the caller spelled it and the arguments
  // left out.
  for (const auto& call : calls_) lines.push_back(call.object + "." + KindName(call.kind) + " " + call.member);
  return lines;
}

int CallLog::Count(const std::string& object, RecordedCall::Kind kind, const std::string& member) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const RecordedCall& call) {
    // The label must match exactly; only the member name is compared without regard to case.
    return call.object == object && call.kind == kind && text::AsciiLowered(call.member) == text::AsciiLowered(member);
  }));
}

ScriptedObject& ScriptedObject::Set(const std::string& member, Variant value) {
  // Keys are lower-cased, so any spelling finds the member later; setting it again replaces the
  // value.
  values_[text::AsciiLowered(member)] = std::move(value);
  return *this;
}

ScriptedObject& ScriptedObject::SetObject(const std::string& member, ScriptedObject* object) {
  objects_[text::AsciiLowered(member)] = object;
  return *this;
}

ScriptedObject& ScriptedObject::SetMethod(const std::string& member, Method method) {
  methods_[text::AsciiLowered(member)] = std::move(method);
  return *this;
}

ScriptedObject& ScriptedObject::SetReadOnly(const std::string& member) {
  // Only puts are blocked; Set can still change the value.
  read_only_[text::AsciiLowered(member)] = true;
  return *this;
}

ScriptedObject& ScriptedObject::SetTyped(const std::string& member, Conversion convert) {
  conversions_[text::AsciiLowered(member)] = std::move(convert);
  return *this;
}

std::optional<Variant> ScriptedObject::Value(const std::string& member) const {
  const auto found = values_.find(text::AsciiLowered(member));
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void ScriptedObject::Release() {
  // A Release with no reference held never takes the count below zero; it only marks the object
  // over-released.
  if (refs_ == 0) {
    over_released_ = true;
    return;
  }
  --refs_;
}

void ScriptedObject::Record(RecordedCall::Kind kind, std::string_view member, std::span<const Variant> args) {
  // With no log nothing is recorded; the arguments are copied into the log and may keep references
  // while it lasts.
  if (log_ != nullptr) log_->Add({label_, kind, std::string(member), {args.begin(), args.end()}});
}

std::optional<Variant> ScriptedObject::DoGet(std::string_view member) {
  // Recorded before the lookup, so gets of unknown members show in the log too.
  Record(RecordedCall::Kind::Get, member, {});
  const std::string name = text::AsciiLowered(member);
  if (const auto object = objects_.find(name); object != objects_.end()) {
    // Object properties win over plain values of the same name; a null object gives an empty
    // variant, unlike an unknown member's nothing.
    return object->second != nullptr ? Variant(DispatchRef::Share(object->second)) : Variant();
  }
  if (const auto value = values_.find(name); value != values_.end()) return value->second;
  return std::nullopt;
}

bool ScriptedObject::DoPut(std::string_view member, const Variant& value) {
  Record(RecordedCall::Kind::Put, member, std::span(&value, 1));
  const std::string name = text::AsciiLowered(member);
  // Read-only is checked before any conversion, and a refused put is still logged.
  if (read_only_.count(name) != 0) return false;
  if (const auto typed = conversions_.find(name); typed != conversions_.end()) {
    auto converted = typed->second(value);
    // A refused conversion leaves the stored value as it was.
    if (!converted) return false;
    values_[name] = std::move(*converted);
    return true;
  }
  values_[name] = value;
  return true;
}

std::optional<Variant> ScriptedObject::DoCall(std::string_view member, std::span<const Variant> args) {
  Record(RecordedCall::Kind::Call, member, args);
  const auto method = methods_.find(text::AsciiLowered(member));
  if (method == methods_.end()) return std::nullopt;
  return method->second(args);
}

ScriptedObject& ObjectPool::Make(const std::string& label) {
  return objects_.emplace_back(label, &log_);
}

ScriptedObject& ObjectPool::MakeElement(const std::string& label, const std::string& tag) {
  std::string upper = tag;
  // Through unsigned char, as toupper needs; "div" becomes "DIV".
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  return Make(label).Set("tagName", Variant(upper));
}

ScriptedObject& ObjectPool::MakeCollection(const std::string& label, const std::vector<ScriptedObject*>& items) {
  ScriptedObject& collection = Make(label);
  collection.Set("length", Variant(static_cast<std::int32_t>(items.size())));
  collection.SetMethod("item", [items](std::span<const Variant> args) -> std::optional<Variant> {
    size_t index = 0;
    if (!args.empty()) {
      const auto number = args[0].ToNumber();
      // Fractions truncate: with 3 items, item(2.7) gives the third, while item(3), item(-1) or a
      // non-number gives an empty variant.
      if (!number || *number < 0 || *number >= static_cast<double>(items.size())) return Variant();
      index = static_cast<size_t>(*number);
    }
    if (index >= items.size()) return Variant();
    return Variant(DispatchRef::Share(items[index]));
  });
  // Each call builds a new collection in the pool, labelled for instance "links.tags(a)"; no
  // argument is a failed call.
  collection.SetMethod("tags", [this, label, items](std::span<const Variant> args) -> std::optional<Variant> {
    if (args.empty()) return std::nullopt;
    const std::string wanted = text::AsciiLowered(args[0].ToText().value_or(""));
    std::vector<ScriptedObject*> matching;
    for (ScriptedObject* item : items) {
      const auto tag = item->Value("tagName");
      if (tag && text::AsciiLowered(tag->ToText().value_or("")) == wanted) matching.push_back(item);
    }
    return Variant(DispatchRef::Share(&MakeCollection(label + ".tags(" + wanted + ")", matching)));
  });
  return collection;
}

std::vector<std::string> ObjectPool::Leaks() const {
  std::vector<std::string> leaks;
  for (const auto& object : objects_) {
    if (object.RefCount() != 0) leaks.push_back(object.Label() + "=" + std::to_string(object.RefCount()));
  }
  return leaks;
}

bool ObjectPool::AnyOverReleased() const {
  return std::any_of(objects_.begin(), objects_.end(), [](const ScriptedObject& o) { return o.OverReleased(); });
}

}  // namespace jlz::sim
