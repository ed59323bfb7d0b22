// Our COM document: IDispatch over a seam object, and the window that hands
// it out through LresultFromObject.

#include "com_document.h"

#include <mshtml.h>
#include <oleacc.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "browser/dispatch.h"
#include "platform/vocabulary.h"
#include "platform/win32/mshtml/com_dispatch.h"

namespace jlz::wintest {
namespace {

using browser::DispatchRef;
using browser::Variant;

ComCounts g_counts;

// Asked of an IDispatch to learn whether it is one of ours.
constexpr IID kOurObject = {0x6a1c52e0, 0x3b7d, 0x4e21, {0x9f, 0x2a, 0x5d, 0x0b, 0x8e, 0x61, 0xc4, 0x17}};
// IHTMLDocument2 (the SDK's IID, from mshtml.h), which the document message
// is taken as, is answered by the IDispatch part: the program reaches
// documents by late binding alone and never calls the interface's own slots.
const IID& kHtmlDocument2 = IID_IHTMLDocument2;

// Member names and their DISPIDs, for the whole process. Each spelling gets
// its own number, so the object behind sees the name as the caller spelled
// it; it matches names without regard to case itself.
class MemberIds {
 public:
  DISPID IdOf(const std::string& name) {
    const auto [at, added] = ids_.try_emplace(name, kFirst + static_cast<DISPID>(names_.size()));
    if (added) names_.push_back(name);
    return at->second;
  }
  const std::string* NameOf(DISPID id) const {
    const auto index = static_cast<size_t>(id - kFirst);
    return id >= kFirst && index < names_.size() ? &names_[index] : nullptr;
  }

 private:
  static constexpr DISPID kFirst = 1000;
  std::map<std::string, DISPID> ids_;
  std::vector<std::string> names_;
};

MemberIds& Members() {
  static MemberIds members;
  return members;
}

class ComObject final : public IDispatch {
 public:
  explicit ComObject(DispatchRef inner) : inner_(std::move(inner)) {
    ++g_counts.made;
    ++g_counts.live;
  }
  const DispatchRef& inner() const { return inner_; }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == kHtmlDocument2 || iid == kOurObject) {
      *out = static_cast<IDispatch*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  // Each reference to this object is one to the object behind it, so that
  // the counts the tests read there are the program's references.
  STDMETHODIMP_(ULONG) AddRef() override {
    ++g_counts.add_refs;
    inner_->AddRef();
    return ++count_;
  }
  STDMETHODIMP_(ULONG) Release() override {
    ++g_counts.releases;
    const ULONG left = --count_;
    if (left == 0) {
      delete this;  // with it, `inner_`'s own reference
    } else {
      inner_->Release();
    }
    return left;
  }

  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override;

 private:
  ~ComObject() { --g_counts.live; }
  std::optional<Variant> Answer(const std::string& member, WORD flags, const std::vector<Variant>& args);

  DispatchRef inner_;
  ULONG count_ = 1;
};

// An argument as the object behind sees it: one of ours is what it stands for.
std::optional<Variant> Inbound(const VARIANT& value) {
  std::optional<Variant> read = mshtml::FromVariant(value);
  if (!read || read->Type() != browser::VariantType::Object) return read;
  const DispatchRef inner = InnerOf(mshtml::UnwrapDispatch(read->ToObject()));
  return inner.IsEmpty() ? read : Variant(inner);
}

// A result as a VARIANT: an object becomes a new one of ours.
VARIANT Outbound(const Variant& value) {
  if (value.Type() != browser::VariantType::Object || value.ToObject().IsEmpty()) return mshtml::ToVariant(value);
  VARIANT out;
  VariantInit(&out);
  V_VT(&out) = VT_DISPATCH;
  V_DISPATCH(&out) = MakeComObject(value.ToObject());
  return out;
}

HRESULT ComObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  // Only the member's own name: the program names no arguments.
  if (count != 1) return DISP_E_UNKNOWNNAME;
  const BSTR name = SysAllocString(names[0]);
  ids[0] = Members().IdOf(mshtml::FromBstr(name));
  SysFreeString(name);
  return S_OK;
}

HRESULT ComObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) {
  const std::string* member = Members().NameOf(id);
  if (member == nullptr) return DISP_E_MEMBERNOTFOUND;
  if (params == nullptr) return E_INVALIDARG;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  if (put && (params->cArgs != 1 || params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)) {
    return DISP_E_BADPARAMCOUNT;
  }
  if (!put && params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  // Invoke's arguments come last first.
  std::vector<Variant> args;
  for (UINT i = params->cArgs; i-- > 0;) {
    std::optional<Variant> arg = Inbound(params->rgvarg[i]);
    if (!arg) return DISP_E_TYPEMISMATCH;
    args.push_back(std::move(*arg));
  }
  if (put) return inner_->Put(*member, args[0]) ? S_OK : DISP_E_EXCEPTION;
  const std::optional<Variant> answer = Answer(*member, flags, args);
  if (!answer) return DISP_E_MEMBERNOTFOUND;
  if (result != nullptr) *result = Outbound(*answer);
  return S_OK;
}

std::optional<Variant> ComObject::Answer(const std::string& member, WORD flags, const std::vector<Variant>& args) {
  // A read with arguments is an indexed property: the seam calls it.
  if ((flags & DISPATCH_METHOD) != 0 || !args.empty()) return inner_->Call(member, args);
  if ((flags & DISPATCH_PROPERTYGET) != 0) return inner_->Get(member);
  return std::nullopt;
}

const char kDocumentWindowProperty[] = "JlzComDocument";

LRESULT CALLBACK DocumentWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  static const UINT document_message = RegisterWindowMessageA(platform::kDocumentObjectMessage);
  if (message == document_message) {
    auto* document = static_cast<IDispatch*>(GetPropA(window, kDocumentWindowProperty));
    if (document != nullptr) return LresultFromObject(kHtmlDocument2, wparam, document);
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

ComCounts CurrentComCounts() {
  return g_counts;
}

IDispatch* MakeComObject(DispatchRef inner) {
  return new ComObject(std::move(inner));
}

DispatchRef InnerOf(IDispatch* object) {
  if (object == nullptr) return {};
  void* ours = nullptr;
  if (FAILED(object->QueryInterface(kOurObject, &ours))) return {};
  auto* object_of_ours = static_cast<ComObject*>(static_cast<IDispatch*>(ours));
  DispatchRef inner = object_of_ours->inner();
  object_of_ours->Release();
  return inner;
}

DocumentWindow::DocumentWindow(HWND parent, IDispatch* document) {
  static const ATOM kClass = [] {
    WNDCLASSA type{};
    type.lpfnWndProc = DocumentWindowProc;
    type.hInstance = GetModuleHandleA(nullptr);
    type.lpszClassName = platform::kDocumentWindowClass;
    return RegisterClassA(&type);
  }();
  if (kClass == 0) return;
  window_ = CreateWindowExA(0, platform::kDocumentWindowClass, "", WS_CHILD, 0, 0, 10, 10, parent, nullptr,
                            GetModuleHandleA(nullptr), nullptr);
  if (window_ == nullptr) return;
  document->AddRef();
  SetPropA(window_, kDocumentWindowProperty, document);
}

DocumentWindow::~DocumentWindow() {
  if (window_ == nullptr) return;
  auto* document = static_cast<IDispatch*>(RemovePropA(window_, kDocumentWindowProperty));
  if (document != nullptr) document->Release();
  DestroyWindow(window_);
}

}  // namespace jlz::wintest
