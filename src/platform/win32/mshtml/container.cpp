// The container of one browser control. The control is created by its
// CLSID, activated in place in our window, and set up as the program needs
// it: the middle text size without prompting, online, not silent.

#include "platform/win32/mshtml/container.h"

#include <exdispid.h>
#include <ocidl.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <utility>

#include "platform/common/browser_rules.h"
#include "platform/common/seam_rules.h"
#include "platform/win32/mshtml/com_dispatch.h"

namespace jlz::mshtml {
namespace {

// The system's web browser control.
constexpr CLSID kWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
constexpr char kOuterClass[] = "JlzBrowserControl";
constexpr int kTextSizeCommand = 19;  // OLECMDID_ZOOM
constexpr int kMiddleTextSize = 2;
// The control's event interface, DWebBrowserEvents2.
constexpr IID kBrowserEvents = {0x34A715A0, 0x6587, 0x11D0, {0x92, 0x4A, 0x00, 0x20, 0xAF, 0xC7, 0xAC, 0x4D}};
// The interface through which the control asks its host to show a page's
// dialogs, IDocHostShowUI.
constexpr IID kDocHostShowUi = {0xC4D244B0, 0xD43E, 0x11CF, {0x89, 0x3B, 0x00, 0xAA, 0x00, 0xBD, 0xCE, 0x1A}};
// NewWindow3's flag for a window the user asked for (a click), NWMF_USERINITED.
constexpr long kUserInitiated = 0x2;
constexpr size_t kNavigationsKept = 64;
// The start of our failed-load page's file name in the temporary folder.
constexpr char kErrorPagePrefix[] = "jlz-load-failed-";

LRESULT CALLBACK OuterProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE) {
    // The control fills its outer window.
    if (HWND inner = GetWindow(hwnd, GW_CHILD)) MoveWindow(inner, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

bool RegisterOuterClass() {
  static const bool registered = [] {
    WNDCLASSEXA cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = &OuterProcedure;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    cls.lpszClassName = kOuterClass;
    return RegisterClassExA(&cls) != 0;
  }();
  return registered;
}

// An event's argument as given, or the value a by-reference VARIANT points to.
const VARIANT& Value(const VARIANT& v) {
  return V_VT(&v) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(&v) != nullptr ? *V_VARIANTREF(&v) : v;
}

std::string TextOf(const VARIANT& argument) {
  const VARIANT& v = Value(argument);
  if (V_VT(&v) == VT_BSTR) return FromBstr(V_BSTR(&v));
  if (V_VT(&v) == (VT_BSTR | VT_BYREF) && V_BSTRREF(&v) != nullptr) return FromBstr(*V_BSTRREF(&v));
  return {};
}

long NumberOf(const VARIANT& argument) {
  const VARIANT& v = Value(argument);
  if (V_VT(&v) == VT_I4) return V_I4(&v);
  if (V_VT(&v) == VT_UI4) return static_cast<long>(V_UI4(&v));
  if (V_VT(&v) == (VT_I4 | VT_BYREF) && V_I4REF(&v) != nullptr) return *V_I4REF(&v);
  return 0;
}

void Cancel(VARIANT& argument) {
  if (V_VT(&argument) == (VT_BOOL | VT_BYREF) && V_BOOLREF(&argument) != nullptr) *V_BOOLREF(&argument) = VARIANT_TRUE;
}

void OpenInDesktopBrowser(const std::string& address) {
  ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// The reason a load failed, as our page states it: the status the control
// reports (WinINet's and URL monikers' error codes), with the code.
std::string FailureReason(long status) {
  char code[32];
  std::snprintf(code, sizeof code, "错误代码 0x%08lX", static_cast<unsigned long>(status));
  return common::LoadFailureReason(static_cast<std::uint32_t>(status), code);
}

}  // namespace

BrowserSite* BrowserSite::Create(HWND parent, const RECT& place, int id, OpenElsewhere open_elsewhere) {
  if (!RegisterOuterClass()) return nullptr;
  HWND window = CreateWindowExA(0, kOuterClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) return nullptr;
  auto* site = new BrowserSite();
  site->window_ = window;
  site->open_elsewhere_ = open_elsewhere ? std::move(open_elsewhere) : OpenElsewhere(&OpenInDesktopBrowser);
  site->Embed();
  return site;
}

bool BrowserSite::Embed() {
  if (FAILED(CoCreateInstance(kWebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                              reinterpret_cast<void**>(&object_)))) {
    object_ = nullptr;
    return false;
  }
  object_->SetClientSite(this);
  RECT area;
  GetClientRect(window_, &area);
  if (FAILED(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, window_, &area)) ||
      FAILED(object_->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser_)))) {
    browser_ = nullptr;
    return false;
  }
  browser_->put_Offline(VARIANT_FALSE);
  browser_->put_Silent(VARIANT_FALSE);
  VARIANT size;
  VariantInit(&size);
  V_VT(&size) = VT_I4;
  V_I4(&size) = kMiddleTextSize;
  browser_->ExecWB(static_cast<OLECMDID>(kTextSizeCommand), OLECMDEXECOPT_DONTPROMPTUSER, &size, nullptr);
  if (FAILED(object_->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active_)))) {
    active_ = nullptr;
  }
  ConnectEvents();
  return true;
}

void BrowserSite::ConnectEvents() {
  IConnectionPointContainer* points = nullptr;
  if (FAILED(object_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)))) return;
  IConnectionPoint* point = nullptr;
  if (SUCCEEDED(points->FindConnectionPoint(kBrowserEvents, &point))) {
    if (SUCCEEDED(point->Advise(static_cast<IDispatch*>(this), &events_cookie_))) {
      events_ = point;
    } else {
      point->Release();
    }
  }
  points->Release();
}

bool BrowserSite::TranslateKey(MSG& message) {
  return active_ != nullptr && active_->TranslateAccelerator(&message) == S_OK;
}

// A page's text can be any size; a box as tall as the text would come late
// and have its button off the screen. Only the first characters can be
// shown, so only they are converted.
STDMETHODIMP BrowserSite::ShowMessage(HWND hwnd, LPOLESTR text, LPOLESTR caption, DWORD type, LPOLESTR, DWORD,
                                      LRESULT* result) {
  constexpr UINT kCharactersLooked = 4096;
  const auto program_text = [](LPOLESTR wide, UINT most) {
    if (wide == nullptr) return std::string();
    BSTR copy = SysAllocStringLen(wide, static_cast<UINT>(wcsnlen(wide, most + 1)));
    std::string gbk = FromBstr(copy);
    SysFreeString(copy);
    return gbk;
  };
  const std::string shown = common::CutPageDialogText(program_text(text, kCharactersLooked));
  const int answer = MessageBoxA(hwnd, shown.c_str(), program_text(caption, 256).c_str(), type);
  if (result != nullptr) *result = answer;
  return S_OK;
}

STDMETHODIMP BrowserSite::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP BrowserSite::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  if (params == nullptr) return S_OK;
  // BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel).
  if (id == DISPID_BEFORENAVIGATE2 && params->cArgs == 7) {
    if (navigations_seen_.size() == kNavigationsKept) navigations_seen_.erase(navigations_seen_.begin());
    navigations_seen_.push_back(TextOf(params->rgvarg[5]));
    // A page for the failure (ours, or the control's own res: page) keeps its status.
    const std::string& next = navigations_seen_.back();
    if (next.find(kErrorPagePrefix) == std::string::npos && next.rfind("res:", 0) != 0) navigate_error_ = 0;
  }
  if (id == DISPID_NEWWINDOW3 && params->cArgs == 5) OnNewWindow(*params);
  if (id == DISPID_NAVIGATEERROR && params->cArgs == 5) OnNavigateError(*params);
  return S_OK;
}

// A link with target=_blank or a window.open never leaves the program as a
// window of the control's own: the page's own site opens in this control,
// another site in the desktop's browser, and only what the user asked for
// with a click opens at all. Arguments, last first: the address, the
// page's address, the flags, Cancel, the new window's object.
void BrowserSite::OnNewWindow(DISPPARAMS& params) {
  Cancel(params.rgvarg[3]);
  const std::string target = TextOf(params.rgvarg[0]);
  const std::string page = TextOf(params.rgvarg[1]);
  if ((NumberOf(params.rgvarg[2]) & kUserInitiated) == 0 || target.empty() || target == "about:blank") return;
  if (common::SameSite(page, target)) {
    Navigate(target);
  } else {
    open_elsewhere_(target);
  }
}

// A load that failed for the network (not an answer with an HTTP status,
// which shows the server's own page): a browser someone sees shows our
// page; a hidden one keeps the control's, so that whoever drives it finds
// no expected form there and fails softly, as on every host. Arguments,
// last first: Cancel, the status, the frame, the address, the window's object.
void BrowserSite::OnNavigateError(DISPPARAMS& params) {
  const long status = NumberOf(params.rgvarg[1]);
  navigate_error_ = static_cast<std::uint32_t>(status);
  if ((status > 0 && status < 600) || !IsWindowVisible(window_)) return;
  const std::string address = TextOf(params.rgvarg[3]);
  // Our own page that could not be shown either is left as it is: showing
  // it again would fail again, for ever.
  if (address.find(kErrorPagePrefix) != std::string::npos) return;
  if (error_page_file_.empty()) {
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder) return;
    error_page_file_ = std::string(folder) + kErrorPagePrefix + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".htm";
  }
  const std::string page = common::LoadErrorPage(address, FailureReason(status), "gbk");
  FILE* out = std::fopen(error_page_file_.c_str(), "wb");
  if (out == nullptr) return;
  const bool written = std::fwrite(page.data(), 1, page.size(), out) == page.size();
  if (std::fclose(out) != 0 || !written) return;
  Cancel(params.rgvarg[0]);
  Navigate(error_page_file_);
}

void BrowserSite::Navigate(const std::string& address) {
  if (browser_ == nullptr) return;
  BSTR url = ToBstr(address);
  browser_->Navigate(url, nullptr, nullptr, nullptr, nullptr);
  SysFreeString(url);
}

bool BrowserSite::Busy() const {
  VARIANT_BOOL busy = VARIANT_FALSE;
  return browser_ != nullptr && SUCCEEDED(browser_->get_Busy(&busy)) && busy != VARIANT_FALSE;
}

platform::BrowserReport BrowserSite::Report() const {
  platform::BrowserReport report;
  if (browser_ == nullptr) return report;
  BSTR text = nullptr;
  if (SUCCEEDED(browser_->get_LocationURL(&text)) && text != nullptr) report.address = FromBstr(text);
  SysFreeString(text);
  text = nullptr;
  if (SUCCEEDED(browser_->get_LocationName(&text)) && text != nullptr) report.title = FromBstr(text);
  SysFreeString(text);
  report.busy = Busy();
  report.navigate_error = navigate_error_;
  return report;
}

void BrowserSite::Close() {
  if (events_ != nullptr) {
    events_->Unadvise(events_cookie_);
    events_->Release();
    events_ = nullptr;
  }
  if (active_ != nullptr) {
    active_->Release();
    active_ = nullptr;
  }
  if (!error_page_file_.empty()) DeleteFileA(error_page_file_.c_str());
  if (browser_ != nullptr) {
    browser_->Release();
    browser_ = nullptr;
  }
  if (object_ != nullptr) {
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
    object_->Release();
    object_ = nullptr;
  }
  Release();
}

STDMETHODIMP BrowserSite::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOleClientSite)) {
    *out = static_cast<IOleClientSite*>(this);
  } else if (IsEqualIID(iid, IID_IOleInPlaceSite) || IsEqualIID(iid, IID_IOleWindow)) {
    *out = static_cast<IOleInPlaceSite*>(this);
  } else if (IsEqualIID(iid, IID_IOleInPlaceFrame) || IsEqualIID(iid, IID_IOleInPlaceUIWindow)) {
    *out = static_cast<IOleInPlaceFrame*>(this);
  } else if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, kBrowserEvents)) {
    *out = static_cast<IDispatch*>(this);
  } else if (IsEqualIID(iid, kDocHostShowUi)) {
    *out = static_cast<IDocHostShowUI*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) BrowserSite::AddRef() {
  return ++count_;
}

STDMETHODIMP_(ULONG) BrowserSite::Release() {
  const ULONG left = --count_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP BrowserSite::GetContainer(IOleContainer** out) {
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP BrowserSite::GetWindow(HWND* out) {
  *out = window_;
  return S_OK;
}

STDMETHODIMP BrowserSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                           RECT* clip, OLEINPLACEFRAMEINFO* info) {
  *frame = this;
  AddRef();
  *document = nullptr;
  GetClientRect(window_, position);
  GetClientRect(window_, clip);
  info->fMDIApp = FALSE;
  info->hwndFrame = GetAncestor(window_, GA_ROOT);
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}

}  // namespace jlz::mshtml
