#pragma once
// Window designs: each window of the program is a fixed design with its
// title, place, outer size, frame, menu and controls, and the handlers bound
// to their events. A window's own file holds its design as one table; a host
// builds native windows from it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace jlz::platform {

class Window;

// A handler of the program: short and straight-line, it acts on the live window.
using Handler = std::function<void(Window& window)>;
// A notification-area handler, given the event code of the icon's message.
using TrayHandler = std::function<void(Window& window, int code)>;

enum class ControlKind {
  Label,       // static text
  TransLabel,  // static text drawn without a background
  Edit,        // single-line edit box
  Button,
  GroupBox,     // a frame with a caption; controls may be its children
  PageControl,  // tabs; its pages are TabPage controls that are its children
  TabPage,      // one page of a page control; controls may be its children
  HyperLink,    // a label that opens `address` through the shell ("open") when clicked, then reports the click
  DrawPanel,    // shows a picture, tiled from its top-left corner
  Browser,      // the embedded web browser (HtmlViewer)
  Timer,        // no window: fires every `period` milliseconds while above 0
};

enum class InputFilter {
  Any,
  DigitsAndMinus,  // typed printable characters other than 0-9 and "-" are refused
};

struct EditOptions {
  int max_bytes = 0;       // limit in GBK bytes; 0 for none
  char password_char = 0;  // the character shown for every typed one; 0 for plain text
  InputFilter filter = InputFilter::Any;
  // On losing focus the text becomes the 32-bit whole number it reads as ("0" becomes empty).
  bool whole_number = false;
  bool read_only = false;
  bool centred = false;
};

// How a control follows a window that the user resizes: which of the
// window's edges it keeps its distance to. A window at its design size has
// every control at its design place.
enum class Anchor {
  TopLeft,      // stays where the design puts it
  Fill,         // its right and bottom edges follow the window's: it grows
  BottomLeft,   // moves down with the bottom edge
  BottomRight,  // moves with the bottom-right corner
};

struct ControlDesign {
  std::string name;  // how handlers and tests name the control
  ControlKind kind = ControlKind::Label;
  std::string caption;  // caption, initial text, or a browser's initial address
  Rect place;           // relative to the parent's client area
  std::string parent;   // name of the group box or tab page holding it; empty for the window
  bool visible = true;
  bool enabled = true;
  bool tab_stop = false;
  bool default_button = false;  // Enter presses it
  EditOptions edit;
  int period = 0;       // timers: the period at creation, 0 for stopped
  std::string address;  // hyperlinks: the address opened
  Handler on_event;     // click (a drawing panel's too), timer tick, or text change
  std::string tooltip;  // shown when the pointer rests on the control; empty for none
  Anchor anchor = Anchor::TopLeft;
  // What a screen reader calls a control that no caption names (a picture).
  std::string accessible_name;
};

struct MenuItemDesign {
  std::string caption;
  Handler on_click;                      // nothing for a header or a submenu
  std::vector<MenuItemDesign> children;  // a group's items, or a submenu's
};

enum class Placement { Centred, Fixed };

struct WindowDesign {
  std::string name;  // the design's name: "LoginWindow"
  std::string title;
  std::string accessible_name;  // what a screen reader calls a window without a title
  Placement placement = Placement::Centred;
  int left = 0, top = 0;      // for a fixed place, in screen pixels
  int width = 0, height = 0;  // outer size
  bool minimise_box = false;
  bool maximise_box = false;
  // A sizing frame (WS_THICKFRAME): the user resizes the window, never below
  // its design size, and the controls follow their anchors.
  bool resizable = false;
  bool escape_closes = false;
  bool drag_by_background = false;
  bool in_taskbar = true;
  Bytes icon;                        // ICO bytes; empty for the default icon
  std::vector<MenuItemDesign> menu;  // the menu bar's groups
  // The notification-area icon's menu, shown when a handler asks for it
  // (Window::PopupTrayMenu); plain items only.
  std::vector<MenuItemDesign> tray_menu;
  std::vector<ControlDesign> controls;
  Handler on_create;    // once the window and all its controls exist
  Handler on_destroy;   // just before the window is destroyed
  TrayHandler on_tray;  // a notification-area event
};

}  // namespace jlz::platform
