#pragma once
// Scripted automation objects: plain in-memory objects of a page's object
// model for tests. Each answers get, put and call by member name (without
// regard to case), counts its references, and records every call in a
// shared log, so a test sees the order of calls, their arguments and the
// soft failures.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "browser/dispatch.h"
#include "browser/variant.h"

namespace jlz::sim {

using browser::DispatchRef;
using browser::Variant;

struct RecordedCall {
  enum class Kind { Get, Put, Call };
  std::string object;  // the object's label
  Kind kind;
  std::string member;         // as the caller spelled it
  std::vector<Variant> args;  // a put's value, a call's arguments
};

class CallLog {
 public:
  void Add(RecordedCall call) { calls_.push_back(std::move(call)); }
  const std::vector<RecordedCall>& Calls() const { return calls_; }
  void Reset() { calls_.clear(); }
  // "label.get member", "label.put member", "label.call member", one line per call.
  std::vector<std::string> Lines() const;
  // How many calls of that kind reached `member` of `object` (names without regard to case).
  int Count(const std::string& object, RecordedCall::Kind kind, const std::string& member) const;

 private:
  std::vector<RecordedCall> calls_;
};

class ScriptedObject;

// A method body: given the arguments, yields the result (an empty variant for
// none) or nothing for a failed call.
using Method = std::function<std::optional<Variant>(std::span<const Variant> args)>;

class ScriptedObject final : public browser::Dispatch {
 public:
  ScriptedObject(std::string label, CallLog* log) : label_(std::move(label)), log_(log) {}

  const std::string& Label() const { return label_; }
  // References held by others (DispatchRef holders); 0 when nobody holds it.
  int RefCount() const { return refs_; }
  // True if a Release ever came without a matching reference.
  bool OverReleased() const { return over_released_; }

  // A property with a plain value.
  ScriptedObject& Set(const std::string& member, Variant value);
  // A property holding an object: each read hands out a new reference.
  ScriptedObject& SetObject(const std::string& member, ScriptedObject* object);
  ScriptedObject& SetMethod(const std::string& member, Method method);
  // A property whose writes fail.
  ScriptedObject& SetReadOnly(const std::string& member);
  // A property that converts what is written to it, as a typed property of
  // the document model does ("checked" keeps a truth value); a value the
  // conversion yields nothing for is refused.
  using Conversion = std::function<std::optional<Variant>(const Variant& value)>;
  ScriptedObject& SetTyped(const std::string& member, Conversion convert);
  // The current value of a property (after puts), if it has one.
  std::optional<Variant> Value(const std::string& member) const;

  void AddRef() override { ++refs_; }
  void Release() override;

 private:
  std::optional<Variant> DoGet(std::string_view member) override;
  bool DoPut(std::string_view member, const Variant& value) override;
  std::optional<Variant> DoCall(std::string_view member, std::span<const Variant> args) override;
  void Record(RecordedCall::Kind kind, std::string_view member, std::span<const Variant> args);

  std::string label_;
  CallLog* log_;
  int refs_ = 0;
  bool over_released_ = false;
  std::map<std::string, Variant> values_;           // lower-case member names
  std::map<std::string, ScriptedObject*> objects_;  // lower-case member names
  std::map<std::string, Method> methods_;
  std::map<std::string, bool> read_only_;
  std::map<std::string, Conversion> conversions_;
};

// Owns scripted objects for one test; every object outlives every reference
// to it, so reference counts can be checked at the end.
class ObjectPool {
 public:
  ObjectPool() = default;
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  ScriptedObject& Make(const std::string& label);
  // A collection with "length", "item" (a 0-based index, or none for the
  // first) and "tags" (the members whose "tagName" matches, without regard to case).
  ScriptedObject& MakeCollection(const std::string& label, const std::vector<ScriptedObject*>& items);
  // An element with a "tagName" (upper case, as documents report it).
  ScriptedObject& MakeElement(const std::string& label, const std::string& tag);

  // A new reference to `object`, as a page would hand it out.
  static DispatchRef Ref(ScriptedObject& object) { return DispatchRef::Share(&object); }

  CallLog& Log() { return log_; }
  // The objects still referenced by someone, as "label=count".
  std::vector<std::string> Leaks() const;
  bool AnyOverReleased() const;

 private:
  // The log goes first when the pool ends: its recorded arguments may hold
  // references to the pool's objects.
  std::deque<ScriptedObject> objects_;
  CallLog log_;
};

}  // namespace jlz::sim
