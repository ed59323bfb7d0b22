// Walks: the builder's programs survive their byte form and nothing else
// does; the interpreter reads and fails as the typed access does; a host's
// own route is taken unless the call-by-call route is asked for.

#include "browser/walk.h"

#include <gtest/gtest.h>

#include "browser/access.h"
#include "platform/sim/scripted/scripted_object.h"

namespace jlz::browser {
namespace {

using sim::ObjectPool;

// Emits the position (from 1) of the first input whose "name" is `text`.
WalkProgram FindByName(const std::string& text) {
  WalkBuilder w;
  const auto count = w.NewRegister();
  const auto element = w.NewRegister();
  const auto value = w.NewRegister();
  WalkBuilder::Reg at = 0;
  const auto found = w.NewLabel();
  w.InputCount(count);
  w.Loop(count, [&](WalkBuilder::Reg i) {
    at = i;
    w.Input(element, i);
    w.Get(value, element, "name");
    w.JumpIfTextEquals(value, text, found);
  });
  w.Stop();
  w.Place(found);
  w.Add(value, at, 1.0);
  w.Emit(0, value);
  return w.Finish(1);
}

// The root's "items" collection: each item as an object, and its "size" as a number.
WalkProgram ItemsAndSizes() {
  WalkBuilder w;
  const auto items = w.NewRegister();
  const auto count = w.NewRegister();
  const auto item = w.NewRegister();
  w.Get(items, w.Root(), "items");
  w.Get(count, items, "length");
  w.Whole(count, count);
  w.Loop(count, [&](WalkBuilder::Reg i) {
    w.Call(item, items, "item", {i});
    w.EmitObject(0, item);
    w.Get(item, item, "size");
    w.Number(item, item);
    w.Emit(1, item);
  });
  return w.Finish(2);
}

TEST(WalkTest, AProgramSurvivesItsByteFormAndRunsAlike) {
  const WalkProgram program = FindByName("b");
  const std::string bytes = EncodeWalk(program);
  const auto decoded = DecodeWalk(bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(EncodeWalk(*decoded), bytes);
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(DecodeWalk(bytes.substr(0, cut)).has_value()) << "cut at " << cut;
  }
  EXPECT_FALSE(DecodeWalk(bytes + "x").has_value());

  ObjectPool pool;
  std::vector<Variant> inputs;
  for (const char* name : {"a", "b", "b"}) {
    inputs.emplace_back(ObjectPool::Ref(pool.Make(name).Set("name", Variant(name))));
  }
  const WalkLists lists = RunWalk(*decoded, Variant(), inputs, DispatchAccess());
  ASSERT_EQ(lists.size(), 1u);
  ASSERT_EQ(lists[0].size(), 1u);
  EXPECT_EQ(lists[0][0].ToNumber(), 2.0);
  // The walk stopped at the first match: the third input was never read.
  EXPECT_EQ(pool.Log().Lines(), (std::vector<std::string>{"a.get name", "b.get name"}));
}

TEST(WalkTest, AProgramOutOfItsOwnRangeIsRefusedAndNeverRun) {
  struct Case {
    const char* what;
    void (*spoil)(WalkProgram&);
  };
  const Case cases[] = {
      {"a register", [](WalkProgram& p) { p.steps[0].a = p.registers; }},
      {"an argument", [](WalkProgram& p) { p.steps.back().args = {p.registers}; }},
      {"a constant",
       [](WalkProgram& p) {
         p.steps.push_back({WalkOp::Load, 0, 0, 99, 0, {}, {}});
       }},
      {"a list",
       [](WalkProgram& p) {
         p.steps.push_back({WalkOp::Emit, 0, 0, p.lists, 0, {}, {}});
       }},
      {"a jump",
       [](WalkProgram& p) {
         p.steps.push_back({WalkOp::Jump, 0, 0, 0, 1000, {}, {}});
       }},
      {"no registers", [](WalkProgram& p) { p.registers = 0; }},
  };
  for (const Case& c : cases) {
    WalkProgram program = ItemsAndSizes();
    program.steps.push_back({WalkOp::Call, 0, 0, 0, 0, "m", {}});
    ASSERT_TRUE(CheckWalk(program)) << c.what;
    c.spoil(program);
    EXPECT_FALSE(CheckWalk(program)) << c.what;
    EXPECT_FALSE(DecodeWalk(EncodeWalk(program)).has_value()) << c.what;
    ObjectPool pool;
    const WalkLists lists = RunWalk(program, Variant(ObjectPool::Ref(pool.Make("root"))), {}, DispatchAccess());
    EXPECT_EQ(lists, WalkLists(program.lists)) << c.what;
    EXPECT_TRUE(pool.Log().Calls().empty()) << c.what;
  }
}

TEST(WalkTest, FailuresReadAsTheTypedAccessReadsThem) {
  ObjectPool pool;
  auto& sized = pool.Make("sized").Set("size", Variant("12"));
  auto& unsized = pool.Make("unsized");                           // "size" is missing: reads as 0
  auto& words = pool.Make("words").Set("size", Variant("many"));  // not a number: 0
  auto& items = pool.MakeCollection("items", {&sized, &unsized, &words});
  auto& root = pool.Make("root").SetObject("items", &items);
  {
    const WalkLists lists = Walk(ObjectPool::Ref(root), ItemsAndSizes());
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(lists[0].size(), 3u);
    EXPECT_EQ(lists[0][0].ToObject().Get(), &sized);
    EXPECT_EQ(lists[1], (std::vector<Variant>{Variant(12.0), Variant(0.0), Variant(0.0)}));
  }
  // A collection whose "item" fails hands out empty references; no page is
  // reached from an empty start.
  auto& broken = pool.Make("broken").Set("length", Variant(2.7));
  auto& other = pool.Make("other").SetObject("items", &broken);
  {
    const WalkLists lists = Walk(ObjectPool::Ref(other), ItemsAndSizes());
    EXPECT_EQ(lists[0], (std::vector<Variant>{Variant(DispatchRef()), Variant(DispatchRef())}));
    EXPECT_EQ(pool.Log().Count("broken", sim::RecordedCall::Kind::Call, "item"), 2);
    pool.Log().Reset();
    EXPECT_EQ(Walk(DispatchRef(), ItemsAndSizes()), WalkLists(2));
    EXPECT_TRUE(pool.Log().Calls().empty());
  }
  EXPECT_TRUE(pool.Leaks().empty());
  EXPECT_FALSE(pool.AnyOverReleased());
}

// A host object that answers walks itself, as a host with a page in another process does.
class HostWalker final : public Dispatch {
 public:
  void AddRef() override {}
  void Release() override {}
  int walks = 0;

 private:
  std::optional<Variant> DoGet(std::string_view) override { return Variant("read"); }
  bool DoPut(std::string_view, const Variant&) override { return false; }
  std::optional<Variant> DoCall(std::string_view, std::span<const Variant>) override { return std::nullopt; }
  WalkLists DoWalk(const WalkProgram& program, std::span<const Variant>) override {
    ++walks;
    return WalkLists(program.lists);
  }
};

TEST(WalkTest, TheHostsRouteIsTakenUnlessCallByCallIsAsked) {
  HostWalker host;
  WalkBuilder w;
  const auto value = w.NewRegister();
  w.Get(value, w.Root(), "anything");
  w.Emit(0, value);
  const WalkProgram program = w.Finish(1);
  const DispatchRef start = DispatchRef::Share(&host);
  EXPECT_EQ(Walk(start, program), WalkLists(1));
  EXPECT_EQ(host.walks, 1);
  SetWalkRoute(WalkRoute::CallByCall);
  EXPECT_EQ(Walk(start, program), WalkLists{{Variant("read")}});
  SetWalkRoute(WalkRoute::Host);
  EXPECT_EQ(host.walks, 1);
}

}  // namespace
}  // namespace jlz::browser
