// The page's table of handles (bridge.js), without a display or a page: in
// a bare engine context, a long run of keeps and releases in the shapes the
// extension makes them (a walk's objects as one block, single objects one by
// one, releases in any order and some twice) is checked, handle by handle,
// against a plain map of what the program still holds.

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "platform/gtk/webkit/extension/scripts.h"

namespace jlz::webkit {
namespace {

// The bridge made in a bare context, with a stand-in for compat.js's table
// (the handles never ask it), and small functions of the test's own that
// make and check the objects: object `id` is {id}.
class HandleTable {
 public:
  HandleTable() : context_(jsc_context_new()) {
    JSCValue* make = Evaluate(kBridgeScript);
    JSCValue* compat = Evaluate("[function () {}, function () { return 0; }, {}, {}, function () {}]");
    JSCValue* helpers = jsc_value_function_call(make, JSC_TYPE_VALUE, compat, G_TYPE_NONE);
    JSCValue* lookup = jsc_value_object_get_property_at_index(helpers, 6);
    keep_block_ = jsc_value_object_get_property_at_index(lookup, 1);
    keep_ = jsc_value_object_get_property_at_index(helpers, 7);
    held_ = jsc_value_object_get_property_at_index(helpers, 8);
    release_ = jsc_value_object_get_property_at_index(helpers, 9);
    make_block_ = Evaluate(
        "(function (keepBlock, first, count) {"
        "  const objects = Object.create(null);"
        "  for (let i = 0; i < count; i++) objects[i] = {id: first + i};"
        "  keepBlock(objects, count, first);"
        "})");
    held_id_ = Evaluate(
        "(function (held, id) { const o = held(id); return o === undefined ? -1 : typeof o === 'object' ? o.id : -2; "
        "})");
    release_one_ = Evaluate("(function (release, id) { release(new Float64Array([id]), 1); })");
    for (JSCValue* v : {make, compat, helpers, lookup}) g_object_unref(v);
  }
  ~HandleTable() {
    for (JSCValue* v : {keep_block_, keep_, held_, release_, make_block_, held_id_, release_one_}) g_object_unref(v);
    g_object_unref(context_);
  }
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  bool ready() const { return JSC_IS_VALUE(keep_block_) && jsc_value_is_function(keep_block_); }

  void KeepBlock(double first, int count) {
    Unref(jsc_value_function_call(make_block_, JSC_TYPE_VALUE, keep_block_, G_TYPE_DOUBLE, first, G_TYPE_INT, count,
                                  G_TYPE_NONE));
  }
  void Keep(double id) {
    JSCValue* object = Evaluate("({})");
    JSCValue* number = jsc_value_new_number(context_, id);
    jsc_value_object_set_property(object, "id", number);
    Unref(jsc_value_function_call(keep_, JSC_TYPE_VALUE, object, G_TYPE_DOUBLE, id, G_TYPE_NONE));
    g_object_unref(number);
    g_object_unref(object);
  }
  void Release(double id) {
    Unref(jsc_value_function_call(release_one_, JSC_TYPE_VALUE, release_, G_TYPE_DOUBLE, id, G_TYPE_NONE));
  }
  // The id of the object `id` reaches, or -1 for none.
  double Held(double id) {
    JSCValue* answer = jsc_value_function_call(held_id_, JSC_TYPE_VALUE, held_, G_TYPE_DOUBLE, id, G_TYPE_NONE);
    const double found = jsc_value_to_double(answer);
    g_object_unref(answer);
    return found;
  }
  bool Threw() const { return jsc_context_get_exception(context_) != nullptr; }

 private:
  JSCValue* Evaluate(const char* code) { return jsc_context_evaluate(context_, code, -1); }
  static void Unref(JSCValue* value) { g_object_unref(value); }

  JSCContext* context_;
  JSCValue* keep_block_ = nullptr;
  JSCValue* keep_ = nullptr;
  JSCValue* held_ = nullptr;
  JSCValue* release_ = nullptr;
  JSCValue* make_block_ = nullptr;
  JSCValue* held_id_ = nullptr;
  JSCValue* release_one_ = nullptr;
};

TEST(HandleTableTest, EveryHandleReachesItsObjectUntilReleasedAndNothingAfter) {
  HandleTable table;
  ASSERT_TRUE(table.ready());
  struct Case {
    const char* what;
    int blocks;     // keeps, each a walk's block or a single object
    int most;       // the largest block
    int keep_pct;   // of the handles made, how many the program keeps across the next keeps
    bool in_order;  // releases in the order of the handles, or shuffled
  };
  const Case cases[] = {
      {"walks released in order, a few objects kept long", 300, 1000, 3, true},
      {"walks and singles released in any order", 400, 50, 20, false},
      {"singles only", 600, 1, 10, false},
      {"everything kept a while", 120, 200, 60, false},
  };
  std::mt19937 random(7);
  double next = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<double, bool> held;  // the handles the program holds
    std::vector<double> made;
    for (int b = 0; b < c.blocks; ++b) {
      const int count = c.most == 1 ? 1 : static_cast<int>(random() % c.most);  // empty walks too
      if (count == 1 && random() % 2 == 0) {
        table.Keep(next);
      } else {
        table.KeepBlock(next, count);
      }
      for (int i = 0; i < count; ++i) made.push_back(next + i);
      for (int i = 0; i < count; ++i) held[next + i] = true;
      next += count;
      // The program lets go of most of what it holds, some of it twice.
      std::vector<double> going;
      for (const auto& [id, _] : held) {
        if (static_cast<int>(random() % 100) >= c.keep_pct) going.push_back(id);
      }
      if (!c.in_order) std::shuffle(going.begin(), going.end(), random);
      for (const double id : going) {
        table.Release(id);
        if (random() % 8 == 0) table.Release(id);
        held.erase(id);
      }
      if (b % 40 == 0 || b == c.blocks - 1) {
        for (const double id : made) ASSERT_EQ(table.Held(id), held.contains(id) ? id : -1) << "handle " << id;
        ASSERT_EQ(table.Held(next + 5), -1) << "a handle not yet made";
        ASSERT_EQ(table.Held(0), -1) << "a handle never made";
      }
    }
    for (const auto& [id, _] : held) table.Release(id);
    for (const double id : made) ASSERT_EQ(table.Held(id), -1) << "handle " << id;
  }
  EXPECT_FALSE(table.Threw());
}

}  // namespace
}  // namespace jlz::webkit
