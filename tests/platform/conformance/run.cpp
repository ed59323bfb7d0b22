/*
 * Runs one conformance case on a rig and sums up a run's outcomes. A case runs only when the rig
 * lacks none of its needs, and Summary counts the cases that ran and passed.
 */
#include <string>

#include "conformance.h"

namespace jlz::conformance {

Outcome RunCase(Rig& rig, const Case& c) {
  Outcome outcome{&c, {}, {}};
  for (Need need : c.needs) {
    const std::string reason = rig.Lacks(need);
    // The first lacking need ends the check. Its reason marks the case not run, and its failures
    // stay empty.
    if (!reason.empty()) {
      outcome.not_run = reason;
      return outcome;
    }
  }
  c.run(rig, outcome.failures);
  return outcome;
}

std::string Summary(const char* host_name, const std::vector<Outcome>& outcomes) {
  int ran = 0, passed = 0;
  std::string not_run;
  for (const Outcome& o : outcomes) {
    if (!o.not_run.empty()) {
      not_run += std::string("not run on ") + host_name + ": " + o.c->name + ": " + o.not_run + "\n";
      continue;
    }
    ++ran;
    if (o.failures.empty()) ++passed;
  }
  return std::string("conformance on ") + host_name + ": " + std::to_string(outcomes.size()) + " cases, " +
         std::to_string(ran) + " run, " + std::to_string(passed) + " passed\n" + not_run;
}

}  // namespace jlz::conformance
