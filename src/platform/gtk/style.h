#pragma once
// The base style of every window of the program.

namespace jlz::gtk {

// Installs, once per process, a compact style under which 24-pixel edit
// boxes and buttons look as the designs mean them, with CJK fonts first.
void ApplyBaseStyle();

}  // namespace jlz::gtk
