#pragma once
// A document of our own for the Windows build's tests, standing in for the
// browser engine's, which Wine here lacks: real COM objects over any object
// of the browser seam (the in-memory host's scripted pages), answering
// GetIDsOfNames and Invoke with VARIANTs, BSTRs in code page 936 and
// failing HRESULTs; and a window of the document window's class that hands
// the document out for the registered message through LresultFromObject.

#include <windows.h>

#include <oaidl.h>

#include "browser/dispatch_ref.h"

namespace jlz::wintest {

// What our COM objects were asked for: how many were made (each with one
// reference), every AddRef and Release, and how many are alive. Every
// reference is given back when `live` is 0 and made + add_refs == releases.
struct ComCounts {
  long made = 0;
  long live = 0;
  long add_refs = 0;
  long releases = 0;
};
ComCounts CurrentComCounts();

// A new COM object with one reference, which the caller owns, answering for
// `inner` by member name. Objects it answers with are wrapped the same way;
// ours among the arguments reach `inner` as the objects they stand for.
IDispatch* MakeComObject(browser::DispatchRef inner);
// The object one of ours stands for; empty for any other IDispatch.
browser::DispatchRef InnerOf(IDispatch* object);

// A child window of the document window's class in `parent`, answering the
// document message with `document` through LresultFromObject. It holds a
// reference to the document while it lives.
class DocumentWindow {
 public:
  DocumentWindow(HWND parent, IDispatch* document);
  ~DocumentWindow();
  DocumentWindow(const DocumentWindow&) = delete;
  DocumentWindow& operator=(const DocumentWindow&) = delete;
  HWND handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

}  // namespace jlz::wintest
