// The Windows build's route for the tests' scripted objects: each becomes
// one of our COM objects, which the program reaches through IDispatch
// alone. A document is set behind a window of the document window's class
// and taken back as the program takes a browser's document: its own search
// of the real window tree, the registered message, and ObjectFromLresult.

#include <cstdlib>
#include <memory>

#include "com_document.h"
#include "page/web_page.h"
#include "platform/common/seam_rules.h"
#include "platform/win32/mshtml/com_dispatch.h"
#include "platform/win32/mshtml/mshtml_browsers.h"
#include "platform/win32/win32_host.h"
#include "support/scripted_route.h"

namespace jlz::testing {
namespace {

// The real host whose window tree the search walks, a top-level window of
// its own, and the window two levels below it where the document windows
// stand one at a time, after a sibling, as a browser control nests its
// document window: the search must go down and along.
struct ComRoute {
  std::unique_ptr<win32::Win32Host> host;
  platform::WindowHandle top = 0;
  HWND holder = nullptr;
  common::NullWindowEvents events;
};

HWND Child(HWND parent) {
  return CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
}

ComRoute& Route() {
  static ComRoute route;
  if (route.host != nullptr) return route;
  route.host = win32::Win32Host::Create();
  if (route.host == nullptr) std::abort();
  route.host->SetBrowserFactory(mshtml::MakeMshtmlBrowsers());
  const platform::WindowDesign design{.name = "ComRouteWindow", .title = "documents", .width = 200, .height = 100};
  route.top = route.host->CreateNativeWindow(design, route.events);
  const HWND top = reinterpret_cast<HWND>(route.top);
  if (route.top == 0 || Child(top) == nullptr) std::abort();
  route.holder = Child(Child(top));
  if (route.holder == nullptr) std::abort();
  return route;
}

}  // namespace

browser::DispatchRef Expose(sim::ScriptedObject& object) {
  // As an element comes from an Invoke: one of our objects, held by IDispatch.
  IDispatch* element = wintest::MakeComObject(sim::ObjectPool::Ref(object));
  browser::DispatchRef held = mshtml::WrapDispatch(element);
  element->Release();
  return held;
}

browser::DispatchRef ExposeDocument(sim::ScriptedObject& document) {
  ComRoute& route = Route();
  IDispatch* object = wintest::MakeComObject(sim::ObjectPool::Ref(document));
  browser::DispatchRef taken;
  {
    const wintest::DocumentWindow window(route.holder, object);
    page::WebPage finder(*route.host, *route.host);
    finder.GetDocumentFromWindow(finder.FindBrowserWindow(route.top), taken);
  }
  object->Release();
  return taken;
}

sim::ScriptedObject* ScriptedBehind(const browser::DispatchRef& ref) {
  const browser::DispatchRef inner = wintest::InnerOf(mshtml::UnwrapDispatch(ref));
  return dynamic_cast<sim::ScriptedObject*>(inner.IsEmpty() ? ref.Get() : inner.Get());
}

}  // namespace jlz::testing
