#include "platform/gtk/webkit/dialogs.h"

#include "platform/common/seam_rules.h"
#include "platform/gtk/webkit/engine_text.h"

namespace jlz::webkit {

void AnswerScriptDialog(Bridge& bridge, WebKitScriptDialog* dialog) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // Leaving a page is what the program asked for when it navigated.
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return;
  }
  static const std::string title = ProgramText("来自网页的消息");
  // The message box has one button: it confirms, and a prompt takes its
  // suggested text.
  bridge.NoteDialog();
  bridge.host().ShowMessageBox(common::CutPageDialogText(ProgramText(webkit_script_dialog_get_message(dialog))), title,
                               platform::MessageIcon::None);
  bridge.NoteDialog();
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    webkit_script_dialog_prompt_set_text(dialog, webkit_script_dialog_prompt_get_default_text(dialog));
  }
}

}  // namespace jlz::webkit
