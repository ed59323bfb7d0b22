/*
 * Implements the typed accessors over Dispatch's Get, Call and Put. Read and Invoke turn an empty
 * reference into no value before anything reaches the object. ConvertOr folds both failures, no
 * value and a value the requested conversion refuses, into one fallback, so each getter is a
 * single expression. Object results skip ConvertOr because ToObject already answers an empty
 * reference for anything that is not an object.
 */
#include "browser/access.h"

namespace jlz::browser {
namespace {

// The emptiness check must come first: operator-> hands back the raw pointer, so calling through
// an empty reference would dereference null.
std::optional<Variant> Read(const DispatchRef& object, std::string_view member) {
  if (object.IsEmpty()) return std::nullopt;
  return object->Get(member);
}

std::optional<Variant> Invoke(const DispatchRef& object, std::string_view member, std::span<const Variant> args) {
  if (object.IsEmpty()) return std::nullopt;
  return object->Call(member, args);
}

template <typename T, typename Convert>
T ConvertOr(const std::optional<Variant>& value, Convert convert, T fallback) {
  if (!value) return fallback;
  auto converted = convert(*value);
  return converted ? *converted : fallback;
}

}  // namespace

std::string GetTextProperty(const DispatchRef& object, std::string_view member) {
  return ConvertOr(
      Read(object, member), [](const Variant& v) { return v.ToText(); }, std::string());
}

double GetNumberProperty(const DispatchRef& object, std::string_view member) {
  return ConvertOr(
      Read(object, member), [](const Variant& v) { return v.ToNumber(); }, 0.0);
}

bool GetBoolProperty(const DispatchRef& object, std::string_view member) {
  return ConvertOr(
      Read(object, member), [](const Variant& v) { return v.ToBool(); }, false);
}

DateTime GetDateTimeProperty(const DispatchRef& object, std::string_view member) {
  return ConvertOr(
      Read(object, member), [](const Variant& v) { return v.ToDateTime(); }, DateTime{});
}

DispatchRef GetObjectProperty(const DispatchRef& object, std::string_view member) {
  const auto value = Read(object, member);
  // A value of any other kind, a null value included, yields an empty reference through ToObject.
  return value ? value->ToObject() : DispatchRef();
}

Variant GetVariantProperty(const DispatchRef& object, std::string_view member) {
  auto value = Read(object, member);
  return value ? std::move(*value) : Variant();
}

void CallMethod(const DispatchRef& object, std::string_view member, std::span<const Variant> args) {
  Invoke(object, member, args);
}

bool CallBoolMethod(const DispatchRef& object, std::string_view member, std::span<const Variant> args) {
  return ConvertOr(
      Invoke(object, member, args), [](const Variant& v) { return v.ToBool(); }, false);
}

DispatchRef CallObjectMethod(const DispatchRef& object, std::string_view member, std::span<const Variant> args) {
  const auto value = Invoke(object, member, args);
  return value ? value->ToObject() : DispatchRef();
}

bool PutProperty(const DispatchRef& object, std::string_view member, const Variant& value) {
  return !object.IsEmpty() && object->Put(member, value);
}

WalkLists Walk(const DispatchRef& start, const WalkProgram& program, std::span<const Variant> inputs) {
  // With no object to start from, the walk runs locally with an empty root, so its reads yield
  // empty values and the lists hold only what the program emits from them.
  if (start.IsEmpty()) return RunWalk(program, Variant(), inputs, DispatchAccess());
  return start->Walk(program, inputs);
}

double VariantToNumber(const Variant& value) {
  return value.ToNumber().value_or(0.0);
}

}  // namespace jlz::browser
