#include "platform/gtk/webkit/dialogs.h"

#include "platform/common/seam_rules.h"
#include "platform/gtk/webkit/engine_text.h"

namespace jlz::webkit {
namespace {

// The dialogs a page raised before the box offers to stop them.
constexpr int kDialogsBeforeTheOffer = 2;
constexpr char kPageDialogsKey[] = "jlz-page-dialogs";

struct PageDialogs {
  int raised = 0;
  bool stopped = false;  // the user asked for no more of this page's dialogs
};

// Kept on the view, which the engine holds while it asks: the box's loop
// may close the browser's window, never the view under the dialog.
PageDialogs& PageDialogsOf(WebKitWebView* view) {
  return *static_cast<PageDialogs*>(g_object_get_data(G_OBJECT(view), kPageDialogsKey));
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) PageDialogsOf(view) = PageDialogs{};
}

}  // namespace

void CountPageDialogs(WebKitWebView* view) {
  g_object_set_data_full(G_OBJECT(view), kPageDialogsKey, new PageDialogs{},
                         [](gpointer p) { delete static_cast<PageDialogs*>(p); });
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
}

void AnswerScriptDialog(Bridge& bridge, WebKitWebView* view, WebKitScriptDialog* dialog) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // Leaving a page is what the program asked for when it navigated.
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return;
  }
  static const std::string title = ProgramText("来自网页的消息");
  static const std::string stop = ProgramText("不再显示此网页的对话框");
  // The message box has one button: it confirms, and a prompt takes its
  // suggested text. A page whose dialogs were stopped gets the same answers
  // without a box.
  PageDialogs& dialogs = PageDialogsOf(view);
  if (!dialogs.stopped) {
    const bool offer = ++dialogs.raised > kDialogsBeforeTheOffer;
    bridge.NoteDialog();
    const bool stopped = bridge.host().ShowPageMessageBox(
        common::CutPageDialogText(ProgramText(webkit_script_dialog_get_message(dialog))), title, offer ? stop : "");
    bridge.NoteDialog();
    PageDialogsOf(view).stopped = stopped;
  }
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    webkit_script_dialog_prompt_set_text(dialog, webkit_script_dialog_prompt_get_default_text(dialog));
  }
}

}  // namespace jlz::webkit
