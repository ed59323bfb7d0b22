#pragma once
// The automation interface of one object of a page's object model: it
// answers get, put and call by member name. It stands for IDispatch with
// GetIDsOfNames and Invoke; each host provides the primitives.

#include <optional>
#include <span>
#include <string_view>

#include "browser/dispatch_ref.h"
#include "browser/variant.h"
#include "browser/walk.h"

namespace jlz::browser {

class Dispatch {
 public:
  // Reference counting, as IUnknown::AddRef and IUnknown::Release.
  virtual void AddRef() = 0;
  virtual void Release() = 0;

  // Reads a property. Nothing when the member is missing or the read fails.
  std::optional<Variant> Get(std::string_view member) { return member.empty() ? std::nullopt : DoGet(member); }
  // Writes a property; false when the member is missing or refuses the value.
  bool Put(std::string_view member, const Variant& value) { return !member.empty() && DoPut(member, value); }
  // Calls a method. Nothing when the member is missing or the call fails; a
  // method without a result answers an empty variant.
  std::optional<Variant> Call(std::string_view member, std::span<const Variant> args) {
    return member.empty() ? std::nullopt : DoCall(member, args);
  }
  // Runs a walk from this object. A host may carry it to the page whole;
  // by default, and on the call-by-call route, it runs here over Get and Call.
  WalkLists Walk(const WalkProgram& program, std::span<const Variant> inputs) {
    if (CurrentWalkRoute() == WalkRoute::CallByCall) return WalkHere(program, inputs);
    return DoWalk(program, inputs);
  }

 protected:
  virtual ~Dispatch() = default;
  WalkLists WalkHere(const WalkProgram& program, std::span<const Variant> inputs) {
    AddRef();
    return RunWalk(program, Variant(DispatchRef::Adopt(this)), inputs, DispatchAccess());
  }

 private:
  // Member names match without regard to case, as GetIDsOfNames does.
  virtual std::optional<Variant> DoGet(std::string_view member) = 0;
  virtual bool DoPut(std::string_view member, const Variant& value) = 0;
  virtual std::optional<Variant> DoCall(std::string_view member, std::span<const Variant> args) = 0;
  virtual WalkLists DoWalk(const WalkProgram& program, std::span<const Variant> inputs) {
    return WalkHere(program, inputs);
  }
};

}  // namespace jlz::browser
