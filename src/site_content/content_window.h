#pragma once
// ContentWindow: a site's content in and out. The user names a folder and
// exports every list and the settings into it, or names a CSV file and the
// list to add its rows to. While a run goes, the window shows its progress,
// the record in hand, the counts and the time left; "取消" stops after the
// record in flight. At the end a summary names the report of the rows that
// were skipped or refused. The run reads and writes through a browser of
// the window that the user never sees, in the session of the login.

#include "platform/design.h"
#include "platform/window.h"
#include "site_content/content_run.h"

namespace jlz::site_content {

const platform::WindowDesign& ContentWindow();

// What the window shows of `run`: the bar, the record in hand, the counts
// and the time left; once the run has ended, the summary too.
void ShowRunProgress(platform::Window& window, const ContentRun& run);

}  // namespace jlz::site_content
