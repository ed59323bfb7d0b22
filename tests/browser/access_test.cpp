// References and the typed, late-bound access of the page object.

#include "browser/access.h"

#include <gtest/gtest.h>

#include "platform/sim/scripted/scripted_object.h"

namespace jlz::browser {
namespace {

using sim::ObjectPool;
using sim::RecordedCall;

// A holder made by ObjectPool::Ref takes one reference; copies add one, moves transfer it, and
// Release or destruction gives each back, so the count returns to 0.
TEST(DispatchRef, CopyTakesAReferenceAndReleaseGivesItBack) {
  ObjectPool pool;
  auto& object = pool.Make("element");
  {
    DispatchRef first = ObjectPool::Ref(object);
    EXPECT_EQ(object.RefCount(), 1);
    DispatchRef copy = first;
    EXPECT_EQ(object.RefCount(), 2);
    // Moving hands the reference over without taking a new one, which is why the count stays at 2
    // and the moved-from holder is left empty.
    DispatchRef moved = std::move(copy);
    EXPECT_EQ(object.RefCount(), 2);
    EXPECT_TRUE(copy.IsEmpty());
    moved = moved;  // self-assignment keeps the reference
    EXPECT_EQ(object.RefCount(), 2);
    first.Release();
    first.Release();  // an empty holder releases nothing
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(object.RefCount(), 1);
  }
  // Leaving the scope destroys `moved` and the empty `copy`. Only `moved` still held a reference,
  // so the count falls from 1 to 0.
  EXPECT_EQ(object.RefCount(), 0);
  // The double Release above must not have pushed the object below zero.
  EXPECT_FALSE(object.OverReleased());
}

TEST(DispatchRef, AssignmentReleasesTheOldObject) {
  ObjectPool pool;
  auto& a = pool.Make("a");
  auto& b = pool.Make("b");
  DispatchRef ref = ObjectPool::Ref(a);
  // The old holder's reference to `a` is given back, and the temporary's reference to `b` is moved
  // in rather than copied, so `b` ends at 1 and not 2.
  ref = ObjectPool::Ref(b);
  EXPECT_EQ(a.RefCount(), 0);
  EXPECT_EQ(b.RefCount(), 1);
}

TEST(Access, ConvertsToTheKindAskedFor) {
  ObjectPool pool;
  auto& input = pool.Make("input");
  auto& form = pool.Make("form");
  input.Set("value", Variant("12")).Set("checked", Variant(true)).SetObject("form", &form);
  const DispatchRef ref = ObjectPool::Ref(input);
  EXPECT_EQ(GetTextProperty(ref, "value"), "12");
  EXPECT_EQ(GetNumberProperty(ref, "value"), 12.0);
  // Under the automation rules true reads as the number -1, and its text is "True" rather than
  // "1".
  EXPECT_EQ(GetNumberProperty(ref, "checked"), -1.0);
  EXPECT_EQ(GetTextProperty(ref, "checked"), "True");
  EXPECT_TRUE(GetBoolProperty(ref, "checked"));
  DispatchRef got = GetObjectProperty(ref, "FORM");  // names match without regard to case
  EXPECT_EQ(got.Get(), &form);
  EXPECT_EQ(form.RefCount(), 1);  // the caller holds the one new reference
}

TEST(Access, FailuresAreSoftAndYieldTheEmptyValue) {
  ObjectPool pool;
  auto& element = pool.Make("element");
  element.Set("title", Variant("not a number")).Set("node", Variant(DispatchRef()));
  const DispatchRef ref = ObjectPool::Ref(element);
  const DispatchRef none;
  // An empty holder is not an error. Every read on it gives the empty value of the kind asked for.
  EXPECT_EQ(GetTextProperty(none, "title"), "");
  EXPECT_EQ(GetNumberProperty(ref, "title"), 0.0);  // unconvertible
  EXPECT_EQ(GetNumberProperty(ref, "missing"), 0.0);
  EXPECT_FALSE(GetBoolProperty(ref, "missing"));
  EXPECT_EQ(GetTextProperty(ref, "node"), "");  // an object is no text
  EXPECT_TRUE(GetObjectProperty(ref, "title").IsEmpty());
  EXPECT_TRUE(GetVariantProperty(ref, "missing").IsEmpty());
  // The empty date is day 0.
  EXPECT_EQ(GetDateTimeProperty(ref, "title").days, 0.0);
  EXPECT_TRUE(CallObjectMethod(ref, "nothing").IsEmpty());
  EXPECT_FALSE(CallBoolMethod(ref, "nothing"));
  EXPECT_EQ(VariantToNumber(Variant("x")), 0.0);
}

// A member that reads as null (an unset attribute) gives the empty value of
// each kind, and the variant read keeps the null for the caller to see.
TEST(Access, NullMembersReadAsTheEmptyValueOfEachKind) {
  ObjectPool pool;
  auto& element = pool.Make("element");
  element.Set("onclick", Variant(NullValue{}));
  const DispatchRef ref = ObjectPool::Ref(element);
  EXPECT_EQ(GetTextProperty(ref, "onclick"), "");
  EXPECT_EQ(GetNumberProperty(ref, "onclick"), 0.0);
  EXPECT_FALSE(GetBoolProperty(ref, "onclick"));
  EXPECT_EQ(GetVariantProperty(ref, "onclick").Type(), VariantType::Null);
  // An error value also reads as 0 here, because the number read turns a failed conversion into
  // the empty 0.
  EXPECT_EQ(VariantToNumber(Variant(ErrorValue{1})), 0.0);
}

TEST(Access, OnlyPutReportsFailure) {
  ObjectPool pool;
  auto& element = pool.Make("element");
  element.SetReadOnly("tagName");
  const DispatchRef ref = ObjectPool::Ref(element);
  EXPECT_TRUE(PutProperty(ref, "value", Variant("x")));
  // A member marked read-only refuses the write, and the failure is reported as false rather than
  // being softened.
  EXPECT_FALSE(PutProperty(ref, "tagName", Variant("x")));
  EXPECT_FALSE(PutProperty(DispatchRef(), "value", Variant("x")));
  // The earlier successful put is stored, and it is found by a name given in another case.
  EXPECT_EQ(element.Value("VALUE"), Variant("x"));
}

TEST(Access, CallsPassTheirArgumentsAsValues) {
  ObjectPool pool;
  auto& doc = pool.Make("document");
  doc.SetMethod("write", [](std::span<const Variant>) { return Variant(); });
  const DispatchRef ref = ObjectPool::Ref(doc);
  // The markup and its quotes pass through unchanged, and the int32 keeps its kind instead of
  // being widened to a double.
  CallMethod(ref, "write", {Variant("<b>\"x\"</b>"), Variant(std::int32_t{3})});
  // The log must hold exactly this one call before its arguments are inspected.
  ASSERT_EQ(pool.Log().Calls().size(), 1u);
  const RecordedCall& call = pool.Log().Calls()[0];
  EXPECT_EQ(call.kind, RecordedCall::Kind::Call);
  EXPECT_EQ(call.member, "write");
  ASSERT_EQ(call.args.size(), 2u);
  EXPECT_EQ(call.args[0], Variant("<b>\"x\"</b>"));
  EXPECT_EQ(call.args[1].Type(), VariantType::Int32);
}

}  // namespace
}  // namespace jlz::browser
