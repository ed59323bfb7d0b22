// The container of one browser control. The control is created by its
// CLSID, activated in place in our window, and set up as the program needs
// it: the middle text size without prompting, online, not silent.

#include "platform/win32/mshtml/container.h"

#include "platform/win32/mshtml/com_dispatch.h"

namespace jlz::mshtml {
namespace {

// The system's web browser control.
constexpr CLSID kWebBrowser = {0x8856F961, 0x340A, 0x11D0, {0xA9, 0x6B, 0x00, 0xC0, 0x4F, 0xD7, 0x05, 0xA2}};
constexpr char kOuterClass[] = "JlzBrowserControl";
constexpr int kTextSizeCommand = 19;  // OLECMDID_ZOOM
constexpr int kMiddleTextSize = 2;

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

}  // namespace

BrowserSite* BrowserSite::Create(HWND parent, const RECT& place, int id) {
  if (!RegisterOuterClass()) return nullptr;
  HWND window = CreateWindowExA(0, kOuterClass, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) return nullptr;
  auto* site = new BrowserSite();
  site->window_ = window;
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
  return true;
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

void BrowserSite::Close() {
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
