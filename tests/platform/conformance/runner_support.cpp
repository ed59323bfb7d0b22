/*
 * Turns the conformance table into one parameterised GoogleTest per case, all sharing one rig kept
 * in function-local statics. A runner registers a factory during static initialisation. The first
 * test to run builds the rig from it, and each test appends its Outcome. A global environment
 * prints the summary and destroys the rig at teardown.
 */
#include "runner_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <string>
#include <vector>

namespace jlz::conformance {
namespace {

RigFactory& Factory() {
  static RigFactory factory = nullptr;
  return factory;
}

std::unique_ptr<Rig>& TheRig() {
  static std::unique_ptr<Rig> rig;
  return rig;
}

std::vector<Outcome>& Outcomes() {
  static std::vector<Outcome> outcomes;
  return outcomes;
}

// Prints the run's summary, then ends the rig before the process does.
class Summary final : public ::testing::Environment {
 public:
  void TearDown() override {
    if (TheRig() != nullptr) std::cout << conformance::Summary(TheRig()->HostName(), Outcomes()) << std::flush;
    TheRig().reset();
  }
};

[[maybe_unused]] ::testing::Environment* const kSummary = ::testing::AddGlobalTestEnvironment(new Summary);

class Table : public ::testing::TestWithParam<const Case*> {};

TEST_P(Table, Case) {
  // The rig is built here on first use, not at registration. If the factory is unset or returns
  // null, each case fails the assertion below.
  if (TheRig() == nullptr && Factory() != nullptr) {
    SetFixtureFolder(JLZ_CONFORMANCE_FIXTURES);
    TheRig() = Factory()();
  }
  ASSERT_NE(TheRig(), nullptr) << "the runner could not make its rig (no display?)";
  const Case& c = *GetParam();
  Outcomes().push_back(RunCase(*TheRig(), c));
  const Outcome& outcome = Outcomes().back();
  if (!outcome.not_run.empty())
    GTEST_SKIP() << c.name << " cannot run on " << TheRig()->HostName() << ": " << outcome.not_run;
  for (const std::string& failure : outcome.failures) ADD_FAILURE() << c.name << ": " << failure;
}

std::vector<const Case*> AllCases() {
  std::vector<const Case*> all;
  for (const Case& c : Cases()) all.push_back(&c);
  return all;
}

// Parameter names may hold only letters, digits and underscores, so every other byte becomes '_';
// for example "a-b c" becomes "a_b_c".
std::string CaseName(const ::testing::TestParamInfo<const Case*>& info) {
  std::string name = info.param->name;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// Named after the host, so that each host's rows are their own ctest entries.
INSTANTIATE_TEST_SUITE_P(JLZ_CONFORMANCE_HOST, Table, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace

bool RegisterRig(RigFactory factory) {
  Factory() = factory;
  return true;
}

}  // namespace jlz::conformance
