// The Windows host's checks, run under Wine by wine_test.cpp beside it: a Windows program
// whose subcommands exercise the real system calls and print one line per
// finding. The Linux tests start it, read its lines and judge them.
//
//   check dispatch             the automation layer on real IDispatch objects
//                              (an XML DOM and a dictionary); "ok" or "FAIL" lines
//   check http [--cookie=NAME=VALUE@URL] URL...
//                              WinINet's reads of each URL in turn, after the
//                              cookie is put in the process's cookie store
//   check pictures FOLDER      the host's decoders over the picture fixtures
//   check window-tree          the window tree through the real calls, and
//                              the page object's search for a document on it
//   check tray ICO             the notification-area icon made from ICO
//   check version FILE...      the texts of each file's version information
//   check content              the window of a site's content, an export run
//                              in it without a document, and the strict text crossing

#include <windows.h>

#include <wininet.h>

#include <exdispid.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "browser/access.h"
#include "browser/dispatch.h"
#include "page/web_page.h"
#include "platform/common/seam_rules.h"
#include "platform/win32/mshtml/com_dispatch.h"
#include "platform/win32/mshtml/container.h"
#include "platform/win32/mshtml/mshtml_browsers.h"
#include "platform/win32/picture.h"
#include "platform/win32/win32_host.h"
#include "site_content/content_window.h"
#include "site_content/export_run.h"
#include "support/designs.h"

namespace {

using jlz::browser::DispatchRef;
using jlz::browser::Variant;
using jlz::browser::VariantType;

int g_failures = 0;

void Check(bool passed, const char* what, const std::string& detail = {}) {
  if (passed) {
    std::printf("ok %s\n", what);
  } else {
    std::printf("FAIL %s %s\n", what, detail.c_str());
    ++g_failures;
  }
}

IDispatch* CreateByProgId(const wchar_t* prog_id) {
  CLSID clsid;
  IDispatch* object = nullptr;
  if (FAILED(CLSIDFromProgID(prog_id, &clsid)) ||
      FAILED(
          CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&object)))) {
    return nullptr;
  }
  return object;
}

// The object's reference count, as AddRef and Release report it.
ULONG RefCount(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

// Equal values; objects are equal when they hold the same interface.
bool Same(const Variant& a, const Variant& b) {
  if (a.Type() == VariantType::Object && b.Type() == VariantType::Object) {
    return jlz::mshtml::UnwrapDispatch(a.ToObject()) == jlz::mshtml::UnwrapDispatch(b.ToObject());
  }
  return a == b;
}

std::string Show(const Variant& value) {
  return "type " + std::to_string(static_cast<int>(value.Type())) + " text " + value.ToText().value_or("(none)");
}

void CheckXmlDocument() {
  using namespace jlz::browser;
  IDispatch* raw = CreateByProgId(L"Msxml2.DOMDocument.3.0");
  Check(raw != nullptr, "xml-created");
  if (raw == nullptr) return;
  const ULONG base = RefCount(raw);
  {
    DispatchRef doc = jlz::mshtml::WrapDispatch(raw);
    Check(RefCount(raw) == base + 1, "xml-wrap-takes-one-reference");
    {
      DispatchRef copy = doc;
      Check(RefCount(raw) == base + 2, "xml-a-copy-takes-its-own-reference");
    }
    Check(RefCount(raw) == base + 1, "xml-a-copy-gives-its-reference-back");
    const std::string xml = "<r a=\"1\"><i>文字</i><i>2</i></r>";
    Check(CallBoolMethod(doc, "loadXML", std::vector<Variant>{Variant(xml)}), "xml-call-bool");
    const DispatchRef root = GetObjectProperty(doc, "documentElement");
    Check(!root.IsEmpty(), "xml-get-object");
    Check(GetTextProperty(root, "nodeName") == "r", "xml-get-text", GetTextProperty(root, "nodeName"));
    Check(GetTextProperty(root, "NODENAME") == "r", "xml-names-without-case");
    Check(GetTextProperty(root, "text") == "文字2", "xml-gbk-round-trip", GetTextProperty(root, "text"));
    const DispatchRef items = GetObjectProperty(root, "childNodes");
    Check(GetNumberProperty(items, "length") == 2.0, "xml-get-number");
    const DispatchRef second = CallObjectMethod(items, "item", std::vector<Variant>{Variant(std::int32_t{1})});
    Check(GetTextProperty(second, "text") == "2", "xml-call-object-with-int");
    const DispatchRef first = CallObjectMethod(doc, "selectSingleNode", std::vector<Variant>{Variant("/r/i")});
    Check(PutProperty(first, "text", Variant("新的")), "xml-put-text");
    Check(GetTextProperty(first, "text") == "新的", "xml-put-reads-back", GetTextProperty(first, "text"));
    const auto present = root->Call("getAttribute", std::vector<Variant>{Variant("a")});
    Check(present && present->ToText() == "1", "xml-attribute-text");
    const auto missing = root->Call("getAttribute", std::vector<Variant>{Variant("b")});
    Check(missing && missing->Type() == VariantType::Null, "xml-missing-attribute-is-null",
          missing ? Show(*missing) : "no answer");
    Check(GetTextProperty(doc, "noSuchMember").empty() && !doc->Get("noSuchMember"), "xml-missing-member-is-soft");
    Check(!PutProperty(doc, "noSuchMember", Variant("x")), "xml-put-missing-member-fails");
    Check(!PutProperty(DispatchRef(), "text", Variant("x")), "xml-put-on-empty-fails");
  }
  Check(RefCount(raw) == base, "xml-references-given-back");
  raw->Release();
}

void CheckDictionary() {
  using namespace jlz::browser;
  IDispatch* raw = CreateByProgId(L"Scripting.Dictionary");
  Check(raw != nullptr, "dictionary-created");
  if (raw == nullptr) return;
  DispatchRef dictionary = jlz::mshtml::WrapDispatch(raw);
  IDispatch* other = CreateByProgId(L"Scripting.Dictionary");
  const DispatchRef object = jlz::mshtml::WrapDispatch(other);
  struct Entry {
    const char* key;
    Variant value;
  };
  const Entry entries[] = {
      {"empty", Variant()},
      {"int", Variant(std::int32_t{-7})},
      {"double", Variant(2.5)},
      {"true", Variant(true)},
      {"text", Variant("汉字 and ascii")},
      {"date", Variant(MakeDateTime(2024, 2, 29, 13, 45, 30))},
      {"object", Variant(object)},
      {"null", Variant(NullValue{})},
      {"error", Variant(ErrorValue{static_cast<std::int32_t>(DISP_E_PARAMNOTFOUND)})},
  };
  // Counted after the table, whose copy of the reference is one of its own.
  const ULONG other_base = RefCount(other);
  for (const Entry& entry : entries) {
    CallMethod(dictionary, "Add", std::vector<Variant>{Variant(entry.key), entry.value});
    const auto back = dictionary->Call("Item", std::vector<Variant>{Variant(entry.key)});
    const std::string name = std::string("dictionary-round-trip-") + entry.key;
    Check(back && Same(*back, entry.value), name.c_str(), back ? Show(*back) : "no answer");
  }
  Check(GetNumberProperty(dictionary, "Count") == 9.0, "dictionary-count");
  Check(CallBoolMethod(dictionary, "Exists", std::vector<Variant>{Variant("text")}), "dictionary-exists");
  Check(!CallBoolMethod(dictionary, "Exists", std::vector<Variant>{Variant("nothing")}), "dictionary-not-exists");
  const auto truth = dictionary->Call("Item", std::vector<Variant>{Variant("true")});
  Check(truth && VariantToNumber(*truth) == -1.0, "dictionary-true-reads-as-minus-one");
  Check(RefCount(other) == other_base + 1, "dictionary-holds-one-reference-to-the-object");
  CallMethod(dictionary, "RemoveAll");
  Check(RefCount(other) == other_base, "dictionary-gives-the-reference-back");
  other->Release();
  raw->Release();
}

// Reads each address in turn in one process, so that cookies an answer sets
// go with the next request.
int RunHttp(const std::vector<std::string>& args) {
  auto host = jlz::win32::Win32Host::Create();
  if (host == nullptr) return 2;
  for (const std::string& arg : args) {
    if (arg.rfind("--cookie=", 0) == 0) {
      // A cookie the browser control would have: the process's store is one.
      const std::string cookie = arg.substr(9);
      const size_t at = cookie.find('@');
      const size_t equals = cookie.find('=');
      const std::string url = cookie.substr(at + 1);
      InternetSetCookieA(url.c_str(), cookie.substr(0, equals).c_str(),
                         cookie.substr(equals + 1, at - equals - 1).c_str());
      continue;
    }
    const jlz::platform::Bytes body = host->HttpGet(arg);
    std::printf("bytes %zu\nbody ", body.size());
    for (size_t i = 0; i < body.size() && i < 64; ++i) std::printf("%02x", body[i]);
    std::printf("\n");
  }
  return 0;
}

int RunPictures(const std::string& folder) {
  for (const char* file : {"picture.jpg", "picture.bmp", "picture.gif", "picture.ico", "picture.cur", "picture8.pcx"}) {
    std::ifstream in(folder + "\\" + file, std::ios::binary);
    const jlz::platform::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto image = jlz::common::DecodePicture(bytes, jlz::win32::PictureDecoders());
    if (!image) {
      std::printf("picture %s none\n", file);
      continue;
    }
    std::printf("picture %s %dx%d", file, image->width, image->height);
    for (int y = 0; y < image->height && y < 3; ++y) {
      for (int x = 0; x < image->width && x < 5; ++x) std::printf(" %06x", image->Pixel(x, y) & 0xFFFFFF);
    }
    std::printf("\n");
  }
  return 0;
}

int RunWindowTree() {
  using jlz::platform::ControlKind;
  using jlz::platform::WindowHandle;
  auto host = jlz::win32::Win32Host::Create();
  if (host == nullptr) return 2;
  host->SetBrowserFactory(jlz::mshtml::MakeMshtmlBrowsers());
  jlz::platform::WindowDesign design{.name = "TreeWindow", .title = "tree", .width = 300, .height = 200};
  design.controls = {
      {.name = "label", .kind = ControlKind::Label, .caption = "label", .place = {8, 8, 80, 20}},
      {.name = "edit", .kind = ControlKind::Edit, .place = {8, 32, 80, 24}},
      {.name = "timer", .kind = ControlKind::Timer, .period = 0},
      {.name = "button", .kind = ControlKind::Button, .caption = "go", .place = {8, 60, 80, 24}},
      {.name = "browser", .kind = ControlKind::Browser, .caption = "about:blank", .place = {100, 8, 180, 150}},
  };
  jlz::common::NullWindowEvents events;  // the checks read the tree only
  const WindowHandle window = host->CreateNativeWindow(design, events);
  Check(window != 0, "tree-window-created");
  std::string classes;
  for (WindowHandle child = host->FindNextChild(window, 0); child != 0; child = host->FindNextChild(window, child)) {
    classes += host->ReadClassName(child, 256) + ";";
  }
  Check(classes == "Static;Edit;Button;JlzBrowserControl;", "tree-children-in-creation-order", classes);
  Check(host->ControlHandle(window, 2) == 0, "tree-a-timer-has-no-window");
  Check(host->ReadClassName(window, 4) == "Jlz", "tree-class-name-fits-its-buffer", host->ReadClassName(window, 4));
  const std::uint32_t message = host->RegisterMessage("WM_HTML_GETOBJECT");
  Check(message >= 0xC000 && message == host->RegisterMessage("WM_HTML_GETOBJECT"), "tree-registered-message");
  Check(host->SendMessageWithTimeout(window, WM_GETTEXTLENGTH, 0, 0, 1000) == 4, "tree-send-with-time-out");
  Check(host->SendMessageWithTimeout(0, WM_GETTEXTLENGTH, 0, 0, 1000) == 0, "tree-send-to-no-window");
  Check(host->ObjectFromResult(0).IsEmpty(), "tree-no-object-from-nothing");
  // Let the control load what it can, then look for its document as the program does.
  for (int i = 0; i < 20; ++i) {
    host->ProcessPendingMessages();
    host->Sleep(50);
  }
  jlz::page::WebPage page(*host, *host);
  const ULONGLONG start = GetTickCount64();
  const WindowHandle document_window = page.FindBrowserWindow(window);
  std::printf("document-window %s\n", document_window != 0 ? host->ReadClassName(document_window, 64).c_str() : "none");
  // Wine here has no HTML engine and yields no document; Windows does. Either
  // way the attach says what it holds, and returns in bounded time.
  const bool attached = page.AttachToWindow(window);
  Check(attached == !page.GetDocument().IsEmpty(), "tree-attach-holds-a-document-exactly-when-it-succeeds");
  Check(!attached || document_window != 0, "tree-attach-only-through-a-document-window");
  Check(GetTickCount64() - start < 10'000, "tree-search-is-bounded");
  host->DestroyNativeWindow(window);
  Check(host->FindNextChild(window, 0) == 0, "tree-destroyed-window-has-no-children");
  return 0;
}

// An event's arguments as the control passes them, last first.
class EventArguments {
 public:
  VARIANT& operator[](size_t i) { return values_[i]; }
  DISPPARAMS* Params() {
    params_ = {values_, nullptr, 5, 0};
    return &params_;
  }
  ~EventArguments() {
    for (BSTR text : texts_) SysFreeString(text);
  }
  void Text(VARIANT& v, const char* text) {
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = texts_.emplace_back(jlz::mshtml::ToBstr(text));
  }
  VARIANT_BOOL cancel = VARIANT_FALSE;
  IDispatch* window = nullptr;

 private:
  VARIANT values_[5]{};
  DISPPARAMS params_{};
  std::vector<BSTR> texts_;
};

// NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl).
VARIANT_BOOL NewWindow(jlz::mshtml::BrowserSite& site, const char* page, const char* target, long flags) {
  EventArguments a;
  V_VT(&a[4]) = VT_DISPATCH | VT_BYREF;
  V_DISPATCHREF(&a[4]) = &a.window;
  V_VT(&a[3]) = VT_BOOL | VT_BYREF;
  V_BOOLREF(&a[3]) = &a.cancel;
  V_VT(&a[2]) = VT_I4;
  V_I4(&a[2]) = flags;
  a.Text(a[1], page);
  a.Text(a[0], target);
  site.Invoke(DISPID_NEWWINDOW3, IID_NULL, 0, DISPATCH_METHOD, a.Params(), nullptr, nullptr, nullptr);
  return a.cancel;
}

// NavigateError(pDisp, URL, TargetFrameName, StatusCode, Cancel), the
// middle three by reference to a VARIANT.
VARIANT_BOOL NavigateError(jlz::mshtml::BrowserSite& site, const char* address, long status) {
  EventArguments a;
  VARIANT url, frame, code;
  a.Text(url, address);
  a.Text(frame, "");
  VariantInit(&code);
  V_VT(&code) = VT_I4;
  V_I4(&code) = status;
  V_VT(&a[4]) = VT_DISPATCH;
  V_DISPATCH(&a[4]) = nullptr;
  V_VT(&a[3]) = VT_VARIANT | VT_BYREF;
  V_VARIANTREF(&a[3]) = &url;
  V_VT(&a[2]) = VT_VARIANT | VT_BYREF;
  V_VARIANTREF(&a[2]) = &frame;
  V_VT(&a[1]) = VT_VARIANT | VT_BYREF;
  V_VARIANTREF(&a[1]) = &code;
  V_VT(&a[0]) = VT_BOOL | VT_BYREF;
  V_BOOLREF(&a[0]) = &a.cancel;
  site.Invoke(DISPID_NAVIGATEERROR, IID_NULL, 0, DISPATCH_METHOD, a.Params(), nullptr, nullptr, nullptr);
  return a.cancel;
}

// What a message box of this process shows: its longest static text and
// its height; it is then answered with OK. Looked for at most 10 s.
struct ShownBox {
  std::string text;
  int height = 0;
};

BOOL CALLBACK KeepLongestText(HWND child, LPARAM out) {
  char name[16] = {};
  GetClassNameA(child, name, sizeof name);
  std::string text(static_cast<size_t>(GetWindowTextLengthA(child)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowTextA(child, text.data(), static_cast<int>(text.size()))));
  auto& longest = *reinterpret_cast<std::string*>(out);
  if (std::string(name) == "Static" && text.size() > longest.size()) longest = text;
  return TRUE;
}

BOOL CALLBACK FindMessageBox(HWND window, LPARAM out) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (process != GetCurrentProcessId() || std::string(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(out) = window;
  return FALSE;
}

DWORD WINAPI AnswerMessageBox(void* out) {
  auto& shown = *static_cast<ShownBox*>(out);
  for (int i = 0; i < 200; ++i) {
    HWND box = nullptr;
    EnumWindows(FindMessageBox, reinterpret_cast<LPARAM>(&box));
    if (box != nullptr) {
      EnumChildWindows(box, KeepLongestText, reinterpret_cast<LPARAM>(&shown.text));
      RECT place{};
      GetWindowRect(box, &place);
      shown.height = place.bottom - place.top;
      PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return 0;
    }
    Sleep(50);
  }
  return 1;
}

// A page's 200 KB alert: the box comes at once with the text cut to about
// 2 KB and "…", and stays on the screen.
void CheckPageDialog(jlz::mshtml::BrowserSite& site) {
  ShownBox shown;
  HANDLE answering = CreateThread(nullptr, 0, AnswerMessageBox, &shown, 0, nullptr);
  std::wstring text(200'000, L'x');
  std::wstring caption = L"page";
  LRESULT result = 0;
  const HRESULT taken = site.ShowMessage(nullptr, text.data(), caption.data(), MB_OK, nullptr, 0, &result);
  WaitForSingleObject(answering, 15'000);
  CloseHandle(answering);
  Check(taken == S_OK && result == IDOK, "page-dialog-shown-by-us-and-answered");
  const std::string ellipsis = "\xA1\xAD";  // "…" in code page 936
  Check(!shown.text.empty() && shown.text.size() <= 2'000 && shown.text.ends_with(ellipsis), "page-dialog-text-cut",
        std::to_string(shown.text.size()) + " bytes");
  Check(shown.height > 0 && shown.height < GetSystemMetrics(SM_CYSCREEN), "page-dialog-on-the-screen",
        std::to_string(shown.height) + " px");
}

// The browser control's event sink: connected to Wine's real control, which
// sends BeforeNavigate2 for a navigation; fed the new-window and failed-load
// events as the control sends them, it applies the program's rules.
int RunBrowserEvents() {
  auto host = jlz::win32::Win32Host::Create();
  if (host == nullptr) return 2;
  const jlz::platform::WindowDesign design{.name = "EventsWindow", .title = "events", .width = 300, .height = 200};
  jlz::common::NullWindowEvents events;
  const auto window = host->CreateNativeWindow(design, events);
  host->ShowNativeWindow(window, jlz::platform::ShowCommand::Show);
  std::vector<std::string> opened;
  jlz::mshtml::BrowserSite* site = jlz::mshtml::BrowserSite::Create(
      reinterpret_cast<HWND>(window), RECT{0, 0, 280, 180}, 100, [&](const std::string& a) { opened.push_back(a); });
  Check(site != nullptr && site->EventsConnected(), "events-sink-connected");
  if (site == nullptr) return 1;
  // The control's own events arrive while the checks run (the first address
  // cannot be loaded), so each check looks for its own navigation by address.
  const auto began = [&](const std::string& address) {
    const auto& seen = site->NavigationsSeen();
    return std::find(seen.begin(), seen.end(), address) != seen.end();
  };
  const auto pump_until = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 60 && !done(); ++i) {
      host->ProcessPendingMessages();
      host->Sleep(50);
    }
  };
  site->Navigate("http://127.0.0.1:1/");
  pump_until([&] { return began("http://127.0.0.1:1/"); });
  Check(began("http://127.0.0.1:1/"), "events-from-the-control",
        std::to_string(site->NavigationsSeen().size()) + " navigations");

  const char* kPage = "http://127.0.0.1:8700/User_User/a.asp";
  const char* kOwnSite = "http://127.0.0.1:8700/User_User/b.asp";
  Check(NewWindow(*site, kPage, kOwnSite, 2) == VARIANT_TRUE, "new-window-never-a-window-of-its-own");
  pump_until([&] { return began(kOwnSite); });
  Check(began(kOwnSite) && opened.empty(), "new-window-own-site-in-this-browser");
  Check(NewWindow(*site, kPage, "http://other.test/x", 2) == VARIANT_TRUE, "new-window-other-site-cancelled");
  Check(opened == std::vector<std::string>{"http://other.test/x"}, "new-window-other-site-in-the-desktops-browser");
  Check(NewWindow(*site, kPage, "http://127.0.0.1:8700/User_User/c.asp", 0) == VARIANT_TRUE &&
            NewWindow(*site, kPage, "http://other.test/y", 0) == VARIANT_TRUE,
        "new-window-without-a-click-cancelled");
  pump_until([] { return false; });  // a second for a navigation that must not come
  Check(opened.size() == 1 && !began("http://127.0.0.1:8700/User_User/c.asp"),
        "new-window-without-a-click-opens-nothing");

  constexpr long kResourceNotFound = static_cast<long>(0x800C0005);
  Check(NavigateError(*site, "http://127.0.0.1:1/x", 404) == VARIANT_FALSE, "failed-load-http-status-keeps-its-page");
  Check(NavigateError(*site, "http://127.0.0.1:1/x", kResourceNotFound) == VARIANT_TRUE,
        "failed-load-seen-shows-our-page");
  std::ifstream page(site->ErrorPageFile(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  Check(text.find("无法显示此网页") != std::string::npos && text.find("http://127.0.0.1:1/x") != std::string::npos &&
            text.find("0x800C0005") != std::string::npos,
        "failed-load-page-names-address-and-reason", site->ErrorPageFile());
  // Our page that cannot be shown either (Wine here shows no page at all)
  // is not shown again: that would go round for ever.
  Check(NavigateError(*site, ("file:///" + site->ErrorPageFile()).c_str(), kResourceNotFound) == VARIANT_FALSE,
        "failed-load-of-our-own-page-left-alone");
  ShowWindow(site->window(), SW_HIDE);
  Check(NavigateError(*site, "http://127.0.0.1:1/x", kResourceNotFound) == VARIANT_FALSE,
        "failed-load-hidden-keeps-the-controls-page");

  CheckPageDialog(*site);
  site->Close();
  host->DestroyNativeWindow(window);
  return 0;
}

int RunTray(const std::string& ico_path) {
  auto host = jlz::win32::Win32Host::Create();
  if (host == nullptr) return 2;
  std::ifstream in(ico_path, std::ios::binary);
  const jlz::platform::Bytes ico((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const jlz::platform::WindowDesign design{.name = "TrayWindow", .title = "tray", .width = 200, .height = 100};
  jlz::common::NullWindowEvents events;  // the checks read the tree only
  const auto window = host->CreateNativeWindow(design, events);
  Check(window != 0, "tray-window-created");
  constexpr std::uint32_t kCallback = 32868;
  Check(host->AddTrayIcon(window, 1, kCallback, ico, "提示"), "tray-add");
  Check(host->ModifyTrayIcon(window, 1, ico, std::string(100, 'x')), "tray-modify-with-a-long-tip");
  Check(!host->ModifyTrayIcon(window, 2, ico, "none"), "tray-modify-unknown-icon-fails");
  Check(host->RemoveTrayIcon(window, 1), "tray-remove");
  Check(!host->RemoveTrayIcon(window, 1), "tray-remove-twice-fails");
  // Bytes that are no picture give no icon: refused, as every host refuses them.
  const jlz::platform::Bytes not_a_picture = {'n', 'o', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
  Check(!host->AddTrayIcon(window, 3, kCallback, not_a_picture, "no picture"), "tray-add-without-a-picture-fails");
  Check(!host->AddTrayIcon(window, 3, kCallback, {}, "no picture"), "tray-add-with-no-bytes-fails");
  Check(host->AddTrayIcon(window, 4, kCallback, ico, "kept"), "tray-add-another");
  Check(!host->ModifyTrayIcon(window, 4, not_a_picture, "x"), "tray-modify-without-a-picture-fails");
  // The window takes its icons with it.
  host->DestroyNativeWindow(window);
  Check(!host->RemoveTrayIcon(window, 4), "tray-gone-with-its-window");
  return 0;
}

int ControlIndex(const jlz::platform::WindowDesign& design, const std::string& name) {
  for (std::size_t i = 0; i < design.controls.size(); ++i) {
    if (design.controls[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The window opens from its design; an export in its browser, which has no
// document under Wine, stops softly in bounded time and writes no file.
int RunContent() {
  namespace content = jlz::site_content;
  auto host = jlz::win32::Win32Host::Create();
  if (host == nullptr) return 2;
  host->SetBrowserFactory(jlz::mshtml::MakeMshtmlBrowsers());
  const jlz::platform::WindowDesign design = jlz::testing::WithoutHandlers(content::ContentWindow());
  jlz::common::NullWindowEvents events;
  const auto window = host->CreateNativeWindow(design, events);
  Check(window != 0, "content-window-created", std::to_string(GetLastError()));
  host->ShowNativeWindow(window, jlz::platform::ShowCommand::Show);
  Check(host->ControlText(window, ControlIndex(design, "exportButton")) == "导出站点内容",
        "content-window-export-button");
  const std::string folder = host->TempDirectory() + "jlz-content-check\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  content::Browsing browsing(*host, {window, ControlIndex(design, "contentBrowser")}, "http://127.0.0.1:1", 3000);
  content::ExportRun run(browsing, folder);
  const ULONGLONG start = GetTickCount64();
  for (int step = 0; step < 100 && run.Step(); ++step) {
  }
  Check(run.State() == content::RunState::Stopped, "content-run-stopped");
  Check(!run.StopReason().empty() && run.Counts().done == 0, "content-run-says-why", run.StopReason());
  Check(GetTickCount64() - start < 20'000, "content-run-bounded");
  Check(GetFileAttributesA((folder + "articles.csv").c_str()) == INVALID_FILE_ATTRIBUTES &&
            GetFileAttributesA((folder + "site.json").c_str()) == INVALID_FILE_ATTRIBUTES,
        "content-run-wrote-no-file");
  Check(host->GbkToUtf8("\xB1\xEA\xCC\xE2") == std::optional<std::string>("\xE6\xA0\x87\xE9\xA2\x98"),
        "content-gbk-to-utf8");
  Check(host->Utf8ToGbk("\xE6\xA0\x87\xE9\xA2\x98") == std::optional<std::string>("\xB1\xEA\xCC\xE2"),
        "content-utf8-to-gbk");
  Check(!host->Utf8ToGbk("a\xF0\x9F\x98\x80").has_value(), "content-utf8-without-a-gbk-form-refused");
  Check(!host->GbkToUtf8("\xB1").has_value(), "content-half-a-gbk-character-refused");
  host->DestroyNativeWindow(window);
  RemoveDirectoryA(folder.c_str());
  return 0;
}

}  // namespace

std::string Utf8(const wchar_t* text, size_t length) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), size, nullptr, nullptr);
  return out;
}

// The texts of each file's version information as Explorer reads them, in
// the block the files declare (Simplified Chinese, Unicode), as UTF-8:
// "version FILE NAME TEXT", or "version FILE NAME none".
int RunVersion(const std::vector<std::string>& files) {
  static const wchar_t* const kNames[] = {L"FileDescription", L"CompanyName", L"LegalCopyright",
                                          L"ProductName",     L"FileVersion", L"OriginalFilename"};
  for (const std::string& file : files) {
    const std::string label = file.substr(file.find_last_of('\\') + 1);
    const DWORD size = GetFileVersionInfoSizeA(file.c_str(), nullptr);
    std::vector<BYTE> block(size);
    const bool read = size != 0 && GetFileVersionInfoA(file.c_str(), 0, size, block.data()) != FALSE;
    for (const wchar_t* name : kNames) {
      const std::wstring path = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
      void* text = nullptr;
      UINT length = 0;
      std::string value = "none";
      if (read && VerQueryValueW(block.data(), path.c_str(), &text, &length) != FALSE && text != nullptr) {
        const auto* wide = static_cast<const wchar_t*>(text);
        value = Utf8(wide, wcsnlen(wide, length));
      }
      std::printf("version %s %s %s\n", label.c_str(), Utf8(name, wcslen(name)).c_str(), value.c_str());
    }
  }
  return 0;
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return 2;
  if (args[0] == "http") return RunHttp(std::vector<std::string>(args.begin() + 1, args.end()));
  if (args[0] == "version") return RunVersion(std::vector<std::string>(args.begin() + 1, args.end()));
  if (args[0] == "pictures" && args.size() == 2) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return RunPictures(args[1]);
  }
  if (args[0] == "window-tree" || args[0] == "browser-events" || args[0] == "content" ||
      (args[0] == "tray" && args.size() == 2)) {
    const int status = args[0] == "tray"             ? RunTray(args[1])
                       : args[0] == "browser-events" ? RunBrowserEvents()
                       : args[0] == "content"        ? RunContent()
                                                     : RunWindowTree();
    std::printf("failures %d\n", g_failures);
    return status != 0 ? status : (g_failures == 0 ? 0 : 1);
  }
  if (args[0] != "dispatch") return 2;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  CheckXmlDocument();
  CheckDictionary();
  CoUninitialize();
  std::printf("failures %d\n", g_failures);
  return g_failures == 0 ? 0 : 1;
}
