#pragma once
// The widgets of the controls whose behaviour needs more than a few lines.

#include <gtk/gtk.h>

#include "platform/gtk/gtk_host.h"

namespace jlz::gtk {

// A single-line edit box following the design's edit rules: byte limits in
// GBK, the password character, the digit filter, the whole-number rewrite on
// leaving it, read-only and centred text.
GtkWidget* MakeEditBox(const SignalTarget& target, const platform::ControlDesign& design);
// Sets an edit box's text as the program does, outside the typing rules.
void SetEditText(NativeControl& control, const std::string& gbk);

// A drawing panel, painting its control's picture tiled from the top-left.
GtkWidget* MakePanel(const SignalTarget& target);

}  // namespace jlz::gtk
