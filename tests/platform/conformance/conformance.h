#pragma once
// The conformance table: cases of the platform seam, each written once in
// portable C++ (the seams, platform/common and the standard library), and
// run against every host by a small runner per host. A runner gives the
// cases a Rig: the host under test, time, the user's input, and the window
// system's own answers (what the screen shows, where the focus is), so that
// a case judges a host by what a user would see and not by the host's own
// tables.
//
// How a runner implements each member of Rig:
//
//   HostName      "sim", "gtk", "win32": the name the summary lines use.
//   host          the host under test, one for the whole run; every case
//                 destroys the windows it made before it returns.
//   Lacks         for each Need, empty when the host can give it, or the
//                 reason it cannot (one line, the reason a reader needs).
//                 A case whose needs are not all met is reported as not
//                 run with that reason; it is never silently skipped.
//   NowMs         a clock in milliseconds: the virtual clock on the
//                 in-memory host, a steady clock on real hosts.
//   Pass          lets `ms` milliseconds pass with the loop running, so that
//                 due timers fire and windows paint: AdvanceBy on the
//                 in-memory host; iterating the real loop for that long
//                 (PeekMessage/DispatchMessage with short sleeps; the GLib
//                 main context) on real hosts.
//   WaitUntil     runs the loop as Pass does until `done` holds or
//                 `limit_ms` has passed; whether it held. Checked at least
//                 every 20 ms of (virtual) time.
//   RunNested     calls host().RunNestedLoop(done) as a modal window does,
//                 with time passing while it runs: on the in-memory host the
//                 scripted user moves the virtual clock in small steps; on
//                 real hosts the loop runs as it is. Returns whether `done`
//                 held; a runner ends the loop by a deadline of its own
//                 after `limit_ms` (a timer or a posted message whose arrival
//                 makes the loop check `done` again) and returns false then.
//   After         runs `action` once as the user's doing, `ms` after now,
//                 from whatever loop runs then: the main loop, a nested one,
//                 a message box's loop, or the wait inside an HTTP read. On
//                 the in-memory host the virtual clock decides (Pass,
//                 WaitUntil, RunNested and a message box's loop run what is
//                 due); on real hosts a one-shot timer of the rig's own (a
//                 GLib timeout, a thread timer posting to the GUI thread).
//   ClientPixels  the client area of a top-level window as the screen
//                 shows it now, 0xRRGGBB row by row: the X server's root
//                 window (XGetImage / gdk_pixbuf_get_from_window), the
//                 screen DC (BitBlt from GetDC(NULL)). Never the host's own
//                 drawing into a buffer. Only called when Lacks(Screen) is
//                 empty. The window is raised and the loop settled first.
//   ClientOrigin  where the client area's top-left corner stands on the
//                 screen, as the window system reports it (ClientToScreen,
//                 gdk_window_get_origin of the client area's widget).
//   FocusedControl  the design index of the control that holds the keyboard
//                 focus per the window system (GetFocus, the toplevel's
//                 focus widget), -1 when none of the window's controls has
//                 it. Only called when Lacks(Focus) is empty.
//   Activate      makes the window the one that takes the keyboard (as the
//                 user clicking its title bar would) and waits until the
//                 window system says it has it.
//   Press         one key as the user presses it, to the active window:
//                 real key events (XTest or xdotool, SendInput or
//                 PostMessage of WM_KEYDOWN/WM_CHAR to the focus).
//   Type          the user clicks into control `index` and types `text`
//                 (GBK) key by key; each character goes through the window
//                 system's own input (so byte limits and filters apply as
//                 they do for a user). Returns once the window has taken it.
//   Click         a left click at client-area coordinates of the window,
//                 through the window system (a real pointer event there,
//                 or WM_LBUTTONDOWN/UP to the child window under the point).
//   SelectPage    the user chooses tab `page` (from 0) of page control
//                 `index`, by clicking the tab where the window system draws
//                 it.
//   TrayAction    the mouse action on the notification-area icon `id` that
//                 the window system reports with `code` (a left click, a
//                 double click, a right click): the toolkit's own signals or
//                 the callback message the shell would post.
//   TrayTip       the tip the window system holds for that icon (what a
//                 user would see when hovering), in GBK; "" when it has none.
//   MessageBoxUp  the message box the window system shows now, with its
//                 title and text as shown (the dialog window's text and its
//                 static text, in GBK); nothing when no box is up.
//   AnswerMessageBox  the user presses the box's OK button; whether a box
//                 was up to answer.
//   Serve         a server on 127.0.0.1 (the rig's own thread, POSIX or
//                 Winsock sockets): Answer takes one connection, reads the
//                 request's head and sends `answer` as it is (which may be
//                 a broken transfer), then closes; Silent accepts nothing and
//                 leaves the connection in the system's backlog. On the
//                 in-memory host an Answer server is scripted: it takes the
//                 first request the host's primitive is handed for its
//                 address, writes it as the head that would go on the wire,
//                 and answers with the body of `answer`. Only called when
//                 Lacks(Server) is empty; Silent only when Lacks(Network) is.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/vocabulary.h"

namespace jlz::conformance {

// What a case needs of a host beyond the seam itself.
enum class Need {
  Screen,   // pixels read back from the screen
  Focus,    // a keyboard focus, Tab and Shift+Tab
  Server,   // a server that takes the HTTP read's request and answers it
  Network,  // real connections: a silent server, the browsers' cookie store
};

enum class Key { Tab, ShiftTab, Enter, Escape };

// A picture of a rectangle of the screen: 0xRRGGBB, row by row.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
};

struct Point {
  int x = 0;
  int y = 0;
};

struct ShownBox {
  std::string title;
  std::string text;
};

// A server on 127.0.0.1 for the HTTP cases.
class Server {
 public:
  enum class Kind { Answer, Silent };
  virtual ~Server() = default;
  // "http://127.0.0.1:<port>".
  virtual std::string Base() const = 0;
  // The head of the request it took ("GET ... \r\n\r\n" included), waiting
  // at most a few seconds for it; "" when none came.
  virtual std::string RequestHead() = 0;
};

class Rig {
 public:
  virtual ~Rig() = default;

  virtual const char* HostName() const = 0;
  virtual platform::Host& host() = 0;
  virtual std::string Lacks(Need need) = 0;

  virtual std::int64_t NowMs() = 0;
  virtual void Pass(int ms) = 0;
  virtual bool WaitUntil(const std::function<bool()>& done, int limit_ms) = 0;
  virtual bool RunNested(const std::function<bool()>& done, int limit_ms) = 0;
  virtual void After(int ms, std::function<void()> action) = 0;

  virtual Pixels ClientPixels(platform::WindowHandle window) = 0;
  virtual Point ClientOrigin(platform::WindowHandle window) = 0;
  virtual int FocusedControl(platform::WindowHandle window) = 0;

  virtual void Activate(platform::WindowHandle window) = 0;
  virtual void Press(platform::WindowHandle window, Key key) = 0;
  virtual void Type(platform::WindowHandle window, int index, const std::string& text) = 0;
  virtual void Click(platform::WindowHandle window, Point at) = 0;
  virtual void SelectPage(platform::WindowHandle window, int index, int page) = 0;

  virtual void TrayAction(platform::WindowHandle window, std::uint32_t id, platform::TrayEvent code) = 0;
  virtual std::string TrayTip(platform::WindowHandle window, std::uint32_t id) = 0;

  virtual std::optional<ShownBox> MessageBoxUp() = 0;
  virtual bool AnswerMessageBox() = 0;

  virtual std::unique_ptr<Server> Serve(Server::Kind kind, std::string answer) = 0;
};

// One row of the table: a case stated once for every host.
struct Case {
  std::string name;    // "window.login.drawn"
  std::string checks;  // what it shows, in a sentence
  std::vector<Need> needs;
  // Runs the case; each failed check is one line appended to `failures`.
  std::function<void(Rig& rig, std::vector<std::string>& failures)> run;
};

// The whole table, in a fixed order.
const std::vector<Case>& Cases();

// Where the picture fixtures live, given by the runner (a folder path in
// the host's own form) before the cases run.
void SetFixtureFolder(std::string folder);

// What a runner prints when it has run the table: the count of cases run
// and passed, and every case it could not run, with the reason, a line each.
struct Outcome {
  const Case* c;
  std::string not_run;  // the reason; empty when the case ran
  std::vector<std::string> failures;
};
std::string Summary(const char* host_name, const std::vector<Outcome>& outcomes);

// Runs one case on the rig: not run when a need is lacking.
Outcome RunCase(Rig& rig, const Case& c);

}  // namespace jlz::conformance
