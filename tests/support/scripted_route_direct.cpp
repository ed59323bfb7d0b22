// The in-memory host's route: the program holds the scripted objects themselves.

#include "support/scripted_route.h"

namespace jlz::testing {

browser::DispatchRef Expose(sim::ScriptedObject& object) {
  return sim::ObjectPool::Ref(object);
}

browser::DispatchRef ExposeDocument(sim::ScriptedObject& document) {
  return sim::ObjectPool::Ref(document);
}

sim::ScriptedObject* ScriptedBehind(const browser::DispatchRef& ref) {
  return dynamic_cast<sim::ScriptedObject*>(ref.Get());
}

}  // namespace jlz::testing
