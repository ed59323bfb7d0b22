// Late binding on IDispatch: one member name looked up per access, the
// arguments passed in reverse order as Invoke wants them, and every result
// converted once into the program's value.

#include "platform/win32/mshtml/com_dispatch.h"

#include <oleauto.h>

#include <atomic>
#include <vector>

#include "browser/dispatch.h"

namespace jlz::mshtml {
namespace {

constexpr UINT kCodePage = 936;

// Each reference the program holds is one reference to the interface, as
// the seam's AddRef and Release stand for IUnknown's: a copy of a reference
// takes its own, and the last release frees the wrapper too.
class ComDispatch final : public browser::Dispatch {
 public:
  explicit ComDispatch(IDispatch* object) : object_(object) { object_->AddRef(); }
  void AddRef() override {
    ++count_;
    object_->AddRef();
  }
  void Release() override {
    object_->Release();
    // The interface is released before the count is checked, so the last release also drops the
    // reference the constructor took.
    if (--count_ == 0) delete this;
  }
  IDispatch* object() const { return object_; }

 private:
  ~ComDispatch() override = default;

  // Each access looks the DISPID up again, with nothing cached; a name the object lacks gives
  // nullopt, and Invoke passes that on as a failure.
  std::optional<DISPID> IdOf(std::string_view member) {
    BSTR name = ToBstr(member);
    DISPID id = DISPID_UNKNOWN;
    const HRESULT found = object_->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id);
    SysFreeString(name);
    if (FAILED(found)) return std::nullopt;
    return id;
  }

  // Invoke with the arguments in the program's order; the result, or nothing.
  std::optional<browser::Variant> Invoke(std::string_view member, WORD flags, std::span<const browser::Variant> args,
                                         bool put) {
    const std::optional<DISPID> id = IdOf(member);
    if (!id) return std::nullopt;
    std::vector<VARIANT> reversed(args.size());
    // Example: args (a, b, c) land as rgvarg {c, b, a}, because IDispatch::Invoke reads its
    // arguments last first.
    for (size_t i = 0; i < args.size(); ++i) reversed[args.size() - 1 - i] = ToVariant(args[i]);
    DISPID named = DISPID_PROPERTYPUT;
    // A property put must name its one argument DISPID_PROPERTYPUT; `named` lives on the stack, so
    // it lasts until Invoke returns, as params needs.
    DISPPARAMS params{reversed.data(), put ? &named : nullptr, static_cast<UINT>(reversed.size()), put ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    const HRESULT done =
        object_->Invoke(*id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, put ? nullptr : &result, nullptr, nullptr);
    // Each argument owns what ToVariant gave it (a BSTR or an interface reference), so clearing
    // here frees them whether or not the call succeeded.
    for (VARIANT& arg : reversed) VariantClear(&arg);
    std::optional<browser::Variant> value;
    // A failed HRESULT gives nullopt; a successful put gives an empty Variant, so DoPut's
    // has_value() reads as success; a successful get of a kind FromVariant cannot convert still
    // gives nullopt.
    if (SUCCEEDED(done)) value = put ? browser::Variant() : FromVariant(result);
    VariantClear(&result);
    return value;
  }

  std::optional<browser::Variant> DoGet(std::string_view member) override {
    return Invoke(member, DISPATCH_PROPERTYGET, {}, false);
  }
  bool DoPut(std::string_view member, const browser::Variant& value) override {
    return Invoke(member, DISPATCH_PROPERTYPUT, std::span(&value, 1), true).has_value();
  }
  std::optional<browser::Variant> DoCall(std::string_view member, std::span<const browser::Variant> args) override {
    // As late-bound callers do: a method, or a property read with arguments (an indexed "item").
    return Invoke(member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, false);
  }

  IDispatch* object_;
  std::atomic<int> count_{1};
};

}  // namespace

browser::DispatchRef WrapDispatch(IDispatch* object) {
  // A null interface, such as a VT_DISPATCH holding nullptr, becomes an empty reference.
  if (object == nullptr) return {};
  // The new wrapper starts at count 1 with one interface reference, and that count is handed to
  // Adopt.
  return browser::DispatchRef::Adopt(new ComDispatch(object));
}

IDispatch* UnwrapDispatch(const browser::DispatchRef& object) {
  // References from any other Dispatch implementation fail this cast and unwrap to nullptr.
  const auto* ours = dynamic_cast<const ComDispatch*>(object.Get());
  return ours == nullptr ? nullptr : ours->object();
}

BSTR ToBstr(std::string_view gbk) {
  const int size = static_cast<int>(gbk.size());
  // The first call only measures the UTF-16 length. For empty input the call is skipped, because
  // the API fails on a zero-length source, and a zero-length BSTR is allocated instead.
  const int length = size == 0 ? 0 : MultiByteToWideChar(kCodePage, 0, gbk.data(), size, nullptr, 0);
  BSTR text = SysAllocStringLen(nullptr, static_cast<UINT>(length));
  if (text != nullptr && length > 0) MultiByteToWideChar(kCodePage, 0, gbk.data(), size, text, length);
  return text;
}

std::string FromBstr(BSTR text) {
  const int size = static_cast<int>(SysStringLen(text));
  // SysStringLen gives 0 for a null BSTR, so a null BSTR also returns an empty string.
  if (size == 0) return {};
  // The first pass sizes the output; characters the code page cannot encode are written as the
  // default character "?".
  const int length = WideCharToMultiByte(kCodePage, 0, text, size, nullptr, 0, "?", nullptr);
  std::string gbk(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(kCodePage, 0, text, size, gbk.data(), length, "?", nullptr);
  return gbk;
}

std::optional<browser::Variant> FromVariant(const VARIANT& in) {
  using browser::Variant;
  VARIANT value;
  VariantInit(&value);
  // A reference reads as what it refers to.
  if (FAILED(VariantCopyInd(&value, const_cast<VARIANT*>(&in)))) return std::nullopt;
  std::optional<Variant> out;
  switch (V_VT(&value)) {
    case VT_EMPTY: out = Variant(); break;
    case VT_NULL: out = Variant(browser::NullValue{}); break;
    case VT_ERROR: out = Variant(browser::ErrorValue{V_ERROR(&value)}); break;
    case VT_BOOL: out = Variant(V_BOOL(&value) != VARIANT_FALSE); break;
    case VT_BSTR: out = Variant(FromBstr(V_BSTR(&value))); break;
    case VT_DATE: out = Variant(browser::DateTime{V_DATE(&value)}); break;
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DECIMAL:
    case VT_I8:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
      // Wide and unsigned kinds become doubles: a VT_UI4 of 4000000000 does not fit in int32 but
      // reads as 4e9.
      if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_R8))) out = Variant(V_R8(&value));
      break;
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
      // These kinds all fit in int32; for example, a VT_UI2 of 65535 reads as Int32 65535.
      if (SUCCEEDED(VariantChangeType(&value, &value, 0, VT_I4)))
        out = Variant(static_cast<std::int32_t>(V_I4(&value)));
      break;
    case VT_DISPATCH: out = Variant(WrapDispatch(V_DISPATCH(&value))); break;
    case VT_UNKNOWN: {
      IDispatch* object = nullptr;
      if (V_UNKNOWN(&value) != nullptr &&
          SUCCEEDED(V_UNKNOWN(&value)->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&object)))) {
        out = Variant(WrapDispatch(object));
        // QueryInterface added a reference and the wrapper takes its own, so this one is released.
        object->Release();
      } else {
        // A null IUnknown, or one without IDispatch, reads as an empty object reference, not as
        // nothing.
        out = Variant(browser::DispatchRef());
      }
      break;
    }
    // Any other kind, such as an array, yields nullopt.
    default: break;
  }
  VariantClear(&value);
  return out;
}

VARIANT ToVariant(const browser::Variant& value) {
  using browser::VariantType;
  VARIANT out;
  VariantInit(&out);
  switch (value.Type()) {
    case VariantType::Empty: break;
    case VariantType::Null: V_VT(&out) = VT_NULL; break;
    case VariantType::Error:
      V_VT(&out) = VT_ERROR;
      V_ERROR(&out) = value.As<browser::ErrorValue>()->code;
      break;
    case VariantType::Int32:
      V_VT(&out) = VT_I4;
      V_I4(&out) = *value.As<std::int32_t>();
      break;
    case VariantType::Double:
      V_VT(&out) = VT_R8;
      V_R8(&out) = *value.As<double>();
      break;
    case VariantType::Bool:
      V_VT(&out) = VT_BOOL;
      V_BOOL(&out) = *value.As<bool>() ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case VariantType::Text:
      V_VT(&out) = VT_BSTR;
      // The BSTR belongs to the VARIANT, and the caller's VariantClear frees it.
      V_BSTR(&out) = ToBstr(*value.As<std::string>());
      break;
    case VariantType::DateTime:
      V_VT(&out) = VT_DATE;
      V_DATE(&out) = value.As<browser::DateTime>()->days;
      break;
    case VariantType::Object: {
      // Only our own references carry an interface; any other is nothing to the callee.
      IDispatch* object = UnwrapDispatch(*value.As<browser::DispatchRef>());
      V_VT(&out) = VT_DISPATCH;
      V_DISPATCH(&out) = object;
      // The VARIANT holds its own reference, which the caller's VariantClear releases; a reference
      // that is not ours is sent as a null VT_DISPATCH.
      if (object != nullptr) object->AddRef();
      break;
    }
  }
  return out;
}

}  // namespace jlz::mshtml
