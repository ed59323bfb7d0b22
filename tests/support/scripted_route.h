#pragma once
// How the tests hand scripted objects to the program. On the in-memory host
// the program holds them directly (scripted_route_direct.cpp); the Windows
// build runs the same cases with each object behind COM, and each document
// taken the way the program takes a browser's document
// (platform/win32/scripted_route_com.cpp).

#include "browser/dispatch_ref.h"
#include "platform/sim/scripted/scripted_object.h"

namespace jlz::testing {

// A new reference to `object` as the program holds one that a page handed
// out (an element, a collection).
browser::DispatchRef Expose(sim::ScriptedObject& object);
// A new reference to `document` as the program takes one from a browser.
browser::DispatchRef ExposeDocument(sim::ScriptedObject& document);
// The scripted object behind a reference the program holds, by whatever
// route it came; nullptr for an empty reference or any other object.
sim::ScriptedObject* ScriptedBehind(const browser::DispatchRef& ref);

}  // namespace jlz::testing
