#pragma once
// Scripted pages for the page object's tests: a document whose body's "all"
// collection holds elements in document order, built from a few lines, and
// helpers that read the shared call log.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "page/web_page.h"
#include "platform/sim/scripted/scripted_object.h"
#include "platform/sim/sim_host.h"
#include "support/scripted_route.h"

namespace jlz::page::testing {

using sim::ObjectPool;
using sim::RecordedCall;
using sim::ScriptedObject;

using jlz::testing::Expose;
using jlz::testing::ExposeDocument;
using jlz::testing::ScriptedBehind;

// The label of the scripted object a reference holds; "<empty>" for none.
inline std::string LabelOf(const DispatchRef& ref) {
  const ScriptedObject* object = ScriptedBehind(ref);
  return object == nullptr ? "<empty>" : object->Label();
}

inline std::vector<std::string> Labels(const ElementList& list) {
  std::vector<std::string> labels;
  for (const DispatchRef& entry : list) labels.push_back(LabelOf(entry));
  return labels;
}

// Typed properties of the document model: what is written is converted.
inline std::optional<Variant> AsBool(const Variant& v) {
  const auto b = v.ToBool();
  return b ? std::optional<Variant>(Variant(*b)) : std::nullopt;
}
inline std::optional<Variant> AsInt(const Variant& v) {
  const auto i = v.ToInt32();
  return i ? std::optional<Variant>(Variant(*i)) : std::nullopt;
}

// Builds a scripted document from elements in document order.
class PageBuilder {
 public:
  explicit PageBuilder(ObjectPool& pool) : pool_(pool) {}

  // An input whose "type" reads `type` (the document model reads "text" for
  // an input without a type attribute).
  ScriptedObject& Input(const std::string& label, const std::string& type) {
    return Add(pool_.MakeElement(label, "input").Set("type", Variant(type)));
  }
  // An input whose "type" cannot be read at all.
  ScriptedObject& UntypedInput(const std::string& label) { return Add(pool_.MakeElement(label, "input")); }
  ScriptedObject& Tag(const std::string& label, const std::string& tag) { return Add(pool_.MakeElement(label, tag)); }
  // A frame's window object, in the document's frames collection.
  ScriptedObject& Frame(const std::string& label) {
    frames_.push_back(&pool_.Make(label));
    return *frames_.back();
  }

  // The document "doc", its "body" and the body's "all"; "frames" when the page has frames.
  ScriptedObject& Build() {
    ScriptedObject& doc = pool_.Make("doc");
    ScriptedObject& body = pool_.Make("body");
    body.SetObject("all", &pool_.MakeCollection("all", elements_));
    doc.SetObject("body", &body);
    if (!frames_.empty()) doc.SetObject("frames", &pool_.MakeCollection("frames", frames_));
    return doc;
  }

 private:
  ScriptedObject& Add(ScriptedObject& element) {
    elements_.push_back(&element);
    return element;
  }
  ObjectPool& pool_;
  std::vector<ScriptedObject*> elements_;
  std::vector<ScriptedObject*> frames_;
};

// The calls that reached `object`, as "get member", "put member" or "call member".
inline std::vector<std::string> CallsOn(ObjectPool& pool, const std::string& object) {
  std::vector<std::string> lines;
  for (const RecordedCall& call : pool.Log().Calls()) {
    if (call.object != object) continue;
    const char* kind = call.kind == RecordedCall::Kind::Get   ? "get "
                       : call.kind == RecordedCall::Kind::Put ? "put "
                                                              : "call ";
    lines.push_back(kind + call.member);
  }
  return lines;
}

// The last call that reached `member` of `object`; fails the test when there is none.
inline RecordedCall LastCall(ObjectPool& pool, const std::string& object, const std::string& member) {
  const auto& calls = pool.Log().Calls();
  for (auto at = calls.rbegin(); at != calls.rend(); ++at) {
    if (at->object == object && at->member == member) return *at;
  }
  ADD_FAILURE() << "no call of " << object << "." << member;
  return {object, RecordedCall::Kind::Get, member, {}};
}

// A page object on the in-memory host, with a pool of scripted objects that
// outlives both.
class PageTest : public ::testing::Test {
 protected:
  // Handed to the program by the route of the build that runs the test.
  static DispatchRef Ref(ScriptedObject& object) { return Expose(object); }
  static DispatchRef DocumentRef(ScriptedObject& document) { return ExposeDocument(document); }

  ObjectPool pool;
  sim::SimHost host;
  WebPage page{host, host};
};

}  // namespace jlz::page::testing
