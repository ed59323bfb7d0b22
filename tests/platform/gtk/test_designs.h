#pragma once
// Window designs for the GTK host's tests: one with every kind of control,
// and small ones for single behaviours.

#include "platform/design.h"

namespace jlz::gtk::testing {

// Indices of the controls of EveryKindDesign, in design order.
enum EveryKind {
  kLabel,
  kTransLabel,
  kEdit,
  kDefaultButton,
  kGroup,
  kGroupLabel,
  kGroupEdit,
  kPages,
  kFirstPage,
  kFirstPageLabel,
  kSecondPage,
  kSecondPageField,
  kLink,
  kPanel,
  kBrowser,
  kTimer,
  kControlCount
};

platform::WindowDesign EveryKindDesign();

// A window with one edit box of the given options at index 0 and a button at index 1.
platform::WindowDesign EditDesign(const platform::EditOptions& options);

// A window whose timer (index 0) runs with `period`.
platform::WindowDesign TimerDesign(const char* name, int period);

}  // namespace jlz::gtk::testing
