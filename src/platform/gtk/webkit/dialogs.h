#pragma once
// A page's alert, confirm and prompt, in any browser, as the program's own
// task-modal message box. The box is a window of its own, so a dialog of a
// hidden browser is seen, never left blocking its page unseen. Its text is
// cut to the rows a box can show on the screen.

#include <webkit2/webkit2.h>

#include "platform/gtk/webkit/bridge.h"

namespace jlz::webkit {

void AnswerScriptDialog(Bridge& bridge, WebKitScriptDialog* dialog);

}  // namespace jlz::webkit
