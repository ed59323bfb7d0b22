// Attaching to a browser: finding its document window, taking its document,
// waiting for the page to load, and the page-level actions beside them.

#include <cstdint>

#include "browser/access.h"
#include "page/web_page.h"
#include "platform/vocabulary.h"

namespace jlz::page {

using namespace browser;

namespace {

constexpr int kClassNameBuffer = 255;
constexpr int kDocumentMessageTimeoutMs = 1000;
constexpr int kPollMs = 10;

// Visits the children of `parent` in the window system's order, asking each
// time for the child after the previous one, until `visit` yields a window.
template <typename Visit>
WindowHandle VisitChildren(platform::WindowTree& tree, WindowHandle parent, Visit visit) {
  for (WindowHandle child = tree.FindNextChild(parent, 0); child != 0; child = tree.FindNextChild(parent, child)) {
    if (const WindowHandle found = visit(child)) return found;
  }
  return 0;
}

}  // namespace

bool WebPage::IsDocumentWindow(WindowHandle window) {
  return windows_.ReadClassName(window, kClassNameBuffer) == platform::kDocumentWindowClass;
}

bool WebPage::AttachToWindow(WindowHandle window) {
  DispatchRef found;
  if (!GetDocumentFromWindow(FindBrowserWindow(window), found)) return false;
  Clear();
  document_ = found;
  CatalogueElements();
  found.Release();
  return true;
}

void WebPage::AttachToDocument(const DispatchRef& document) {
  // The argument may be the object's own document or one of its entries,
  // which Clear releases: hold a reference of our own first.
  DispatchRef held = document;
  Clear();
  document_ = std::move(held);
  CatalogueElements();
}

bool WebPage::GetDocumentFromWindow(WindowHandle window, DispatchRef& document) {
  if (!IsDocumentWindow(window)) return false;
  const std::uint32_t message = windows_.RegisterMessage(platform::kDocumentObjectMessage);
  // The send's own success is not examined: a failed or timed-out send leaves
  // the result 0, and the object lookup then fails.
  const std::intptr_t result = windows_.SendMessageWithTimeout(window, message, 0, 0, kDocumentMessageTimeoutMs);
  DispatchRef object = windows_.ObjectFromResult(result);
  if (object.IsEmpty()) return false;
  document = std::move(object);
  return true;
}

std::string WebPage::ColorToHex(std::int32_t colour) const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const auto bits = static_cast<std::uint32_t>(colour);
  std::string text;
  for (int byte = 0; byte < 3; ++byte) {  // red, green, blue; the highest byte is ignored
    const std::uint32_t value = (bits >> (8 * byte)) & 0xFFu;
    text += kDigits[value >> 4];
    text += kDigits[value & 0xFu];
  }
  return text;
}

WindowHandle WebPage::FindBrowserWindow(WindowHandle window) {
  if (IsDocumentWindow(window)) return window;
  return VisitChildren(windows_, window, [this](WindowHandle child) -> WindowHandle {
    if (IsDocumentWindow(child)) return child;
    return FindBrowserWindow(child);
  });
}

bool WebPage::FindAllBrowserWindows(WindowHandle window, WindowList& windows) {
  VisitChildren(windows_, window, [this, &windows](WindowHandle child) -> WindowHandle {
    if (IsDocumentWindow(child)) windows.push_back(child);
    FindAllBrowserWindows(child, windows);
    return 0;
  });
  return !windows.empty();
}

void WebPage::WaitForDocument(WindowHandle window, std::int32_t timeout_ms, TimeoutMode mode) {
  const WindowHandle document_window = FindBrowserWindow(window);
  DispatchRef document;
  if (!GetDocumentFromWindow(document_window, document)) return;
  // The time-out counts polls of 10 ms, not clock time.
  for (std::int64_t elapsed = kPollMs;; elapsed += kPollMs) {
    pump_.Sleep(kPollMs);
    pump_.ProcessPendingMessages();
    const std::string state = GetTextProperty(document, "readyState");
    if (mode == TimeoutMode::Apply && elapsed >= timeout_ms) break;
    if (state == "complete") break;
    // A handler run by the message processing may have destroyed the browser;
    // its page can never complete then, and waiting on would never end.
    if (!IsDocumentWindow(document_window)) break;
  }
  document.Release();
}

void WebPage::FireEvent(const DispatchRef& element, const std::string& event) {
  const Variant handler = GetVariantProperty(element, event);
  CallMethod(element, "FireEvent", {Variant(event), handler});
}

void WebPage::WriteHtml(const std::string& html) {
  CallMethod(document_, "open");
  CallMethod(document_, "write", {Variant(html)});
  CallMethod(document_, "Close");
}

void WebPage::Navigate(const std::string& address) {
  DispatchRef window = GetObjectProperty(document_, "parentwindow");
  CallMethod(window, "navigate", {Variant(address)});
}

}  // namespace jlz::page
