// Controls from the designs: one child window per control at its designed
// place in its parent's client area, the standard classes for each kind,
// and the notifications that become the program's control events.

#include <windows.h>

#include <commctrl.h>

#include "platform/edit_rules.h"
#include "platform/win32/win32_host.h"

namespace jlz::win32 {

using platform::ControlKind;
using platform::WindowHandle;

namespace {

struct ClassAndStyle {
  const char* window_class;
  DWORD style;
  DWORD ex_style;
};

ClassAndStyle ClassOf(const platform::ControlDesign& design) {
  switch (design.kind) {
    // One line from the left, centred in the control's height beside the
    // 24-pixel boxes, and cut at the edge rather than wrapped, as on every
    // host: "密码：" is a few pixels wider than its 33-pixel label, and
    // wrapped its second character would fall below the label's bottom.
    case ControlKind::Label:
    case ControlKind::TransLabel: return {"STATIC", SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX, 0};
    case ControlKind::HyperLink: return {"STATIC", SS_LEFT | SS_NOPREFIX | SS_NOTIFY, 0};
    case ControlKind::Edit: {
      const platform::EditOptions& edit = design.edit;
      DWORD style = ES_AUTOHSCROLL | WS_BORDER;
      if (edit.password_char != 0) style |= ES_PASSWORD;
      if (edit.read_only) style |= ES_READONLY;
      if (edit.centred) style |= ES_CENTER;
      return {"EDIT", style, WS_EX_CLIENTEDGE};
    }
    case ControlKind::Button:
      return {"BUTTON", static_cast<DWORD>(design.default_button ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0};
    // A group box draws only its frame and caption. Transparent, it clips
    // neither its window's background nor the controls laid over it, which
    // come after it in the design and so lie below it in the z-order.
    case ControlKind::GroupBox: return {"BUTTON", BS_GROUPBOX, WS_EX_TRANSPARENT};
    // Its pages are its children, drawn over it.
    case ControlKind::PageControl: return {WC_TABCONTROLA, WS_CLIPCHILDREN, 0};
    case ControlKind::TabPage: return {"STATIC", WS_CLIPCHILDREN, 0};
    case ControlKind::DrawPanel: return {"STATIC", SS_OWNERDRAW | SS_NOTIFY, 0};
    case ControlKind::Browser:
    case ControlKind::Timer: break;
  }
  return {"STATIC", 0, 0};
}

// Group boxes and tab pages hold controls of their own; what those report
// goes up to the program's window.
LRESULT CALLBACK ContainerProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM: return SendMessageA(GetAncestor(hwnd, GA_ROOT), message, wparam, lparam);
    default: return DefSubclassProc(hwnd, message, wparam, lparam);
  }
}

int IndexOfName(const NativeWindow& window, const std::string& name) {
  for (size_t i = 0; i < window.controls.size(); ++i) {
    if (window.controls[i].design->name == name) return static_cast<int>(i);
  }
  return -1;
}

// The tab page that holds a control, or nullptr.
const NativeControl* PageHolding(const NativeWindow& window, const platform::ControlDesign& control) {
  const int parent = control.parent.empty() ? -1 : IndexOfName(window, control.parent);
  if (parent < 0) return nullptr;
  const NativeControl& holder = window.controls[static_cast<size_t>(parent)];
  return holder.design->kind == ControlKind::TabPage ? &holder : nullptr;
}

// A tooltip for `control`, from the window's one tooltip control, made at the first need.
void AddTooltip(NativeWindow& window, HWND control, const std::string& text) {
  if (window.tooltips == nullptr) {
    window.tooltips = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window.hwnd, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
  }
  if (window.tooltips == nullptr) return;
  TTTOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V1_SIZE;  // the size every version of the common controls takes
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window.hwnd;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<char*>(text.c_str());
  SendMessageA(window.tooltips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace

HWND Win32Host::ParentOf(NativeWindow& window, const platform::ControlDesign& control) {
  const int parent = control.parent.empty() ? -1 : IndexOfName(window, control.parent);
  if (parent < 0 || window.controls[static_cast<size_t>(parent)].hwnd == nullptr) return window.hwnd;
  return window.controls[static_cast<size_t>(parent)].hwnd;
}

HWND Win32Host::CreateControl(NativeWindow& window, int index) {
  const platform::ControlDesign& design = *window.controls[static_cast<size_t>(index)].design;
  const int id = kFirstControlId + index;
  // A timer has no window; the live window starts it once everything exists.
  if (design.kind == ControlKind::Timer) return nullptr;
  HWND parent = ParentOf(window, design);
  RECT place{design.place.left, design.place.top, design.place.left + design.place.width,
             design.place.top + design.place.height};
  if (design.kind == ControlKind::TabPage) {
    // A page is a child of its page control and fills the display area
    // below the tabs; the tab goes in first, so that the area leaves room for it.
    HWND tabs = parent;
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(design.caption.c_str());
    SendMessageA(tabs, TCM_INSERTITEMA, TabCtrl_GetItemCount(tabs), reinterpret_cast<LPARAM>(&item));
    GetClientRect(tabs, &place);
    TabCtrl_AdjustRect(tabs, FALSE, &place);
  } else if (const NativeControl* page = PageHolding(window, design); page != nullptr && page->hwnd != nullptr) {
    // A page's controls are placed from its page control's corner, as the
    // design has them, while the page itself starts below the tabs.
    POINT corner{0, 0};
    MapWindowPoints(ParentOf(window, *page->design), page->hwnd, &corner, 1);
    OffsetRect(&place, corner.x, corner.y);
  }
  if (design.kind == ControlKind::Browser) {
    const HWND browser = browsers_->CreateBrowser(parent, place, id, design.caption);
    // A browser designed hidden loads its address out of sight until shown.
    if (browser != nullptr && !design.visible) ShowWindow(browser, SW_HIDE);
    return browser;
  }
  const ClassAndStyle cls = ClassOf(design);
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | cls.style;
  if (design.visible) style |= WS_VISIBLE;
  if (!design.enabled) style |= WS_DISABLED;
  if (design.tab_stop) style |= WS_TABSTOP;
  const char* text =
      design.kind == ControlKind::TabPage || design.kind == ControlKind::PageControl ? "" : design.caption.c_str();
  HWND hwnd = CreateWindowExA(cls.ex_style, cls.window_class, text, style, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  if (hwnd == nullptr) return nullptr;
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(design.kind == ControlKind::HyperLink ? link_font_ : font_),
               FALSE);
  if (design.kind == ControlKind::GroupBox || design.kind == ControlKind::TabPage ||
      design.kind == ControlKind::PageControl) {
    SetWindowSubclass(hwnd, &ContainerProcedure, 1, 0);
  }
  if (design.kind == ControlKind::Edit && design.edit.password_char != 0) {
    SendMessageA(hwnd, EM_SETPASSWORDCHAR, static_cast<unsigned char>(design.edit.password_char), 0);
  }
  return hwnd;
}

void Win32Host::BuildControls(NativeWindow& window) {
  const auto& designs = window.design->controls;
  window.controls.resize(designs.size());
  for (size_t i = 0; i < designs.size(); ++i) {
    window.controls[i].design = &designs[i];
    window.controls[i].hwnd = CreateControl(window, static_cast<int>(i));
    if (window.controls[i].hwnd != nullptr && !designs[i].tooltip.empty()) {
      AddTooltip(window, window.controls[i].hwnd, designs[i].tooltip);
    }
  }
  // The first page of each page control shows; the others wait for their tab.
  for (const NativeControl& control : window.controls) {
    if (control.design->kind == ControlKind::PageControl && control.hwnd != nullptr)
      ShowSelectedPage(window, control.hwnd);
  }
}

void Win32Host::ShowSelectedPage(NativeWindow& window, HWND tabs) {
  const int selected = TabCtrl_GetCurSel(tabs);
  const int index = static_cast<int>(GetDlgCtrlID(tabs)) - kFirstControlId;
  if (index < 0) return;
  const std::string& name = window.controls[static_cast<size_t>(index)].design->name;
  int page = 0;
  for (const NativeControl& control : window.controls) {
    if (control.design->kind != ControlKind::TabPage || control.design->parent != name) continue;
    if (control.hwnd != nullptr) ShowWindow(control.hwnd, page == selected ? SW_SHOW : SW_HIDE);
    ++page;
  }
}

void Win32Host::OnCommand(NativeWindow& window, int id, int code, HWND from) {
  if (from == nullptr && id >= kFirstMenuId) {
    const auto item = static_cast<size_t>(id - kFirstMenuId);
    if (item < window.menu_paths.size()) {
      Deliver(window.hwnd, [path = window.menu_paths[item]](platform::WindowEvents& events) { events.OnMenu(path); });
    }
    return;
  }
  if (id == IDCANCEL && from == nullptr) {
    // Esc, through the dialog keys of the loop.
    if (window.design->escape_closes) {
      Deliver(window.hwnd, [](platform::WindowEvents& events) { events.OnCloseRequest(); });
    }
    return;
  }
  const int index = id - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(window.controls.size())) return;
  NativeControl& control = window.controls[static_cast<size_t>(index)];
  switch (control.design->kind) {
    case ControlKind::Button:
      if (code == BN_CLICKED)
        Deliver(window.hwnd, [index](platform::WindowEvents& events) { events.OnControlEvent(index); });
      break;
    case ControlKind::DrawPanel:
      if (code == STN_CLICKED)
        Deliver(window.hwnd, [index](platform::WindowEvents& events) { events.OnControlEvent(index); });
      break;
    case ControlKind::HyperLink:
      if (code == STN_CLICKED) {
        Deliver(window.hwnd, [this, index, address = control.design->address](platform::WindowEvents& events) {
          ShellOpen("open", address);
          events.OnControlEvent(index);
        });
      }
      break;
    case ControlKind::Edit:
      if (code == EN_CHANGE && !control.setting_text) {
        // The box's rules apply to whatever came in, typed or pasted.
        const std::string text = ControlText(reinterpret_cast<WindowHandle>(window.hwnd), index);
        const std::string kept = platform::ApplyEditRules(control.design->edit, text);
        if (kept != text) {
          SetControlText(reinterpret_cast<WindowHandle>(window.hwnd), index, kept);
          SendMessageA(control.hwnd, EM_SETSEL, kept.size(), kept.size());
          MessageBeep(MB_OK);
        }
        Deliver(window.hwnd, [index](platform::WindowEvents& events) { events.OnControlEvent(index); });
      } else if (code == EN_KILLFOCUS && control.design->edit.whole_number) {
        const std::string text = ControlText(reinterpret_cast<WindowHandle>(window.hwnd), index);
        const std::string number = platform::WholeNumberText(text);
        if (number != text) SetControlText(reinterpret_cast<WindowHandle>(window.hwnd), index, number);
      }
      break;
    default: break;
  }
}

void Win32Host::OnNotify(NativeWindow& window, const NMHDR& header) {
  if (header.code == static_cast<UINT>(TCN_SELCHANGE)) ShowSelectedPage(window, header.hwndFrom);
}

WindowHandle Win32Host::ControlHandle(WindowHandle window, int index) {
  NativeControl* control = FindControl(window, index);
  return control == nullptr ? 0 : reinterpret_cast<WindowHandle>(control->hwnd);
}

void Win32Host::SetControlVisible(WindowHandle window, int index, bool visible) {
  NativeControl* control = FindControl(window, index);
  if (control != nullptr && control->hwnd != nullptr) ShowWindow(control->hwnd, visible ? SW_SHOW : SW_HIDE);
}

void Win32Host::SetControlEnabled(WindowHandle window, int index, bool enabled) {
  NativeControl* control = FindControl(window, index);
  if (control != nullptr && control->hwnd != nullptr) EnableWindow(control->hwnd, enabled ? TRUE : FALSE);
}

void Win32Host::SetControlText(WindowHandle window, int index, const std::string& text) {
  NativeControl* control = FindControl(window, index);
  if (control == nullptr || control->hwnd == nullptr || control->design->kind == ControlKind::Browser) return;
  control->setting_text = true;
  SetWindowTextA(control->hwnd, text.c_str());
  control->setting_text = false;
}

std::string Win32Host::ControlText(WindowHandle window, int index) {
  NativeControl* control = FindControl(window, index);
  if (control == nullptr || control->hwnd == nullptr) return {};
  const int length = GetWindowTextLengthA(control->hwnd);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(control->hwnd, text.data(), length + 1)));
  return text;
}

void Win32Host::NavigateBrowser(WindowHandle window, int index, const std::string& address) {
  NativeControl* control = FindControl(window, index);
  if (control != nullptr && control->hwnd != nullptr && control->design->kind == ControlKind::Browser) {
    browsers_->Navigate(control->hwnd, address);
  }
}

platform::BrowserReport Win32Host::DoReadBrowser(WindowHandle window, int index) {
  NativeControl* control = FindControl(window, index);
  if (control == nullptr || control->hwnd == nullptr || control->design->kind != ControlKind::Browser) return {};
  return browsers_->Report(control->hwnd);
}

bool Win32Host::BrowserBusy(WindowHandle window, int index) {
  NativeControl* control = FindControl(window, index);
  return control != nullptr && control->hwnd != nullptr && control->design->kind == ControlKind::Browser &&
         browsers_->Busy(control->hwnd);
}

void Win32Host::StartTimer(WindowHandle window, int index, int period_ms) {
  NativeControl* control = FindControl(window, index);
  if (control == nullptr || control->design->kind != ControlKind::Timer) return;
  // SetTimer with the same id replaces the timer, so the countdown restarts.
  control->timer_running = SetTimer(reinterpret_cast<HWND>(window), kFirstControlId + index,
                                    static_cast<UINT>(period_ms > 0 ? period_ms : 1), nullptr) != 0;
}

void Win32Host::StopTimer(WindowHandle window, int index) {
  NativeControl* control = FindControl(window, index);
  if (control == nullptr || control->design->kind != ControlKind::Timer) return;
  KillTimer(reinterpret_cast<HWND>(window), kFirstControlId + index);
  control->timer_running = false;
}

}  // namespace jlz::win32
