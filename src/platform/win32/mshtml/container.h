#pragma once
// A minimal OLE container for one browser control: the client site, the
// in-place site and the frame that the control asks its container for, on a
// child window of our own that is the control's outer window; and the sink
// of the control's events (DWebBrowserEvents2), which keeps new windows and
// failed loads inside the program's rules.

#include <windows.h>

#include <exdisp.h>
#include <mshtmhst.h>
#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace jlz::mshtml {

// Opens an address of another site in the desktop's browser.
using OpenElsewhere = std::function<void(const std::string& address)>;

class BrowserSite final : public IOleClientSite,
                          public IOleInPlaceSite,
                          public IOleInPlaceFrame,
                          public IDispatch,
                          public IDocHostShowUI {
 public:
  // Creates the outer window in `parent` at `place` and the control in it;
  // nullptr when the outer window cannot be made. The control itself may be
  // missing (no browser on the system): the window then stays empty.
  static BrowserSite* Create(HWND parent, const RECT& place, int id, OpenElsewhere open_elsewhere);
  HWND window() const { return window_; }
  // IWebBrowser2::Navigate with no flags, target, post data or headers.
  void Navigate(const std::string& address);
  // IWebBrowser2::get_Busy; false without a control.
  bool Busy() const;
  // get_LocationURL, get_LocationName, get_Busy and the status of the last
  // NavigateError since the page shown began to load.
  platform::BrowserReport Report() const;
  // Closes the control and gives up the site's own reference.
  void Close();
  // A key message for a window inside this control: the control's in-place
  // object translates it; true when it took it.
  bool TranslateKey(MSG& message);
  // Whether the event sink is connected to the control.
  bool EventsConnected() const { return events_ != nullptr; }
  // The addresses of the navigations the control began (the last 64).
  const std::vector<std::string>& NavigationsSeen() const { return navigations_seen_; }
  // Where our page for a failed load was last written; empty before.
  const std::string& ErrorPageFile() const { return error_page_file_; }

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;
  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
  STDMETHODIMP GetContainer(IOleContainer** out) override;
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
  // IOleWindow (of the in-place site and the frame)
  STDMETHODIMP GetWindow(HWND* out) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position, RECT* clip,
                                OLEINPLACEFRAMEINFO* info) override;
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }
  // IOleInPlaceUIWindow and IOleInPlaceFrame: no tool space, menus or accelerators.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }
  // IDispatch, as the sink of DWebBrowserEvents2
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
  // IDocHostShowUI: a page's alert, confirm or prompt text in our message
  // box, cut as every host cuts it; help stays the control's.
  STDMETHODIMP ShowMessage(HWND hwnd, LPOLESTR text, LPOLESTR caption, DWORD type, LPOLESTR, DWORD,
                           LRESULT* result) override;
  STDMETHODIMP ShowHelp(HWND, LPOLESTR, UINT, DWORD, POINT, IDispatch*) override { return S_FALSE; }

 private:
  BrowserSite() = default;
  ~BrowserSite() = default;
  bool Embed();
  void ConnectEvents();
  void OnNewWindow(DISPPARAMS& params);
  void OnNavigateError(DISPPARAMS& params);

  ULONG count_ = 1;
  HWND window_ = nullptr;
  IOleObject* object_ = nullptr;
  IWebBrowser2* browser_ = nullptr;
  IOleInPlaceActiveObject* active_ = nullptr;
  IConnectionPoint* events_ = nullptr;
  DWORD events_cookie_ = 0;
  std::vector<std::string> navigations_seen_;
  OpenElsewhere open_elsewhere_;
  std::string error_page_file_;  // our page for a failed load, once written
  // NavigateError's status for the page shown; 0 once another page begins.
  std::uint32_t navigate_error_ = 0;
};

}  // namespace jlz::mshtml
