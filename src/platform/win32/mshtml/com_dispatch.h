#pragma once
// The browser seam on real automation objects: a Dispatch over an IDispatch,
// reached by member name through GetIDsOfNames and Invoke, with the value
// conversions between the program's Variant and the system's VARIANT. Text
// crosses as BSTR, converted from and to code page 936.

#include <windows.h>

#include <oaidl.h>

#include <optional>
#include <string>
#include <string_view>

#include "browser/dispatch_ref.h"
#include "browser/variant.h"

namespace jlz::mshtml {

// A new reference to `object` as the program holds one; empty for nullptr.
browser::DispatchRef WrapDispatch(IDispatch* object);
// The IDispatch a reference holds, when it is one of ours; nullptr otherwise.
IDispatch* UnwrapDispatch(const browser::DispatchRef& object);

// Text of code page 936 as a new BSTR (the caller frees it), and back;
// characters that the code page lacks become "?".
BSTR ToBstr(std::string_view gbk);
std::string FromBstr(BSTR text);

// A VARIANT as the program's value; nothing for a kind it has no value for.
// The VARIANT is only read.
std::optional<browser::Variant> FromVariant(const VARIANT& value);
// The program's value as a new VARIANT, which the caller clears.
VARIANT ToVariant(const browser::Variant& value);

}  // namespace jlz::mshtml
