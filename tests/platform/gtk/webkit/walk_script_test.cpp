// walk.js as the extension gets it, without a display or a page: the codes
// generated around it from the C++ tables make a script that evaluates to the
// walk's factory, and the script has a branch for every operation of
// browser/walk_ops.h. An operation added to the table and not to walk.js
// would otherwise fall through to the branch that stops the walk; what each
// branch does is compared with RunWalk on every fixture page by
// webkit_walk_routes_test.

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>
#include <string_view>
#include <vector>

#include "browser/walk_ops.h"
#include "platform/gtk/webkit/extension/scripts.h"

namespace jlz::webkit {
namespace {

struct Named {
  const char* name;
  int code;
};
#define JLZ_WALK_TEST_ROW(name, script_name, code) {#script_name, code},
constexpr Named kOps[] = {JLZ_WALK_OPS(JLZ_WALK_TEST_ROW)};
#undef JLZ_WALK_TEST_ROW

TEST(WalkScriptTest, EveryOperationOfTheTableHasItsBranchInWalkJs) {
  const std::string_view script = kWalkScript;
  // The interpreter's own text, after the generated declarations.
  const std::string_view interpreter = script.substr(script.find('\n'));
  for (const Named& op : kOps) {
    EXPECT_NE(interpreter.find(std::string("case ") + op.name + ":"), std::string_view::npos)
        << op.name << " (code " << op.code << ") has no branch in walk.js";
  }
}

TEST(WalkScriptTest, TheGeneratedScriptEvaluatesToTheWalksFactoryAndLeavesNoGlobal) {
  JSCContext* context = jsc_context_new();
  JSCValue* factory = jsc_context_evaluate(context, kWalkScript, -1);
  EXPECT_EQ(jsc_context_get_exception(context), nullptr);
  EXPECT_TRUE(jsc_value_is_function(factory));
  // The declarations stay in the function's scope, out of the page's sight.
  for (const Named& op : kOps) {
    JSCValue* global = jsc_context_evaluate(context, (std::string("typeof ") + op.name).c_str(), -1);
    char* type = jsc_value_to_string(global);
    EXPECT_STREQ(type, "undefined") << op.name;
    g_free(type);
    g_object_unref(global);
  }
  g_object_unref(factory);
  g_object_unref(context);
}

}  // namespace
}  // namespace jlz::webkit
