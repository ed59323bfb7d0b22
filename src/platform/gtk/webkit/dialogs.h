#pragma once
// A page's alert, confirm and prompt, in any browser, as the program's own
// task-modal message box. The box is a window of its own, so a dialog of a
// hidden browser is seen, never left blocking its page unseen. Its text is
// cut to the rows a box can show on the screen. From the third dialog of
// one page in a row the box offers to stop that page's dialogs, as
// browsers do: a page raising them in a loop would keep the user answering
// for ever.

#include <webkit2/webkit2.h>

#include "platform/gtk/webkit/bridge.h"

namespace jlz::webkit {

// Counts the dialogs of each page the view shows, afresh for each page.
void CountPageDialogs(WebKitWebView* view);
void AnswerScriptDialog(Bridge& bridge, WebKitWebView* view, WebKitScriptDialog* dialog);

}  // namespace jlz::webkit
