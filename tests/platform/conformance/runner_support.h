#pragma once
// What every runner of the table shares under GoogleTest: one rig for the
// whole run, one test per case of the table (a case the host cannot run is
// skipped with its reason), and the summary printed at the end of the run.

#include <memory>

#include "conformance.h"

namespace jlz::conformance {

using RigFactory = std::unique_ptr<Rig> (*)();
// Gives the runner's rig; called once, before the first case runs.
bool RegisterRig(RigFactory factory);

}  // namespace jlz::conformance

// In a runner's file, after its rig: JLZ_CONFORMANCE_RUNNER(GtkRig)
#define JLZ_CONFORMANCE_RUNNER(RigType)                                                         \
  namespace {                                                                                   \
  std::unique_ptr<::jlz::conformance::Rig> MakeRunnerRig() {                                    \
    return std::make_unique<RigType>();                                                         \
  }                                                                                             \
  [[maybe_unused]] const bool kRigRegistered = ::jlz::conformance::RegisterRig(&MakeRunnerRig); \
  }
