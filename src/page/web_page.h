#pragma once
// WebPage: the program's one handle on a web page shown in an embedded
// browser. It holds the page's document and thirteen typed lists of the
// page's elements, catalogued when it attaches; callers name a list and a
// 1-based position, and the page object reads, writes, clicks or submits that
// element through the late-bound access of src/browser.
//
// Positions outside a list. A position below 1 or above the list's count is
// a caller's error. The operation then touches no element and no reference
// count, yields the empty value of its result kind, and records the refusal:
// LastRefusal() tells a caller (or a debugger, or the page probe) whether
// the last positional operation was refused for a position below 1 or above
// the count. It never stops the program, because the login and registration
// flows write to fixed positions of whatever page the server sent.

#include <cstdint>
#include <vector>

#include "browser/dispatch_ref.h"
#include "platform/host.h"

namespace jlz::page {

using browser::DispatchRef;
using ElementList = std::vector<DispatchRef>;
using WindowHandle = platform::WindowHandle;

// The outcome of a position check, first against 1 and then against the count.
enum class Refusal { None, BelowOne, AboveCount };

class WebPage {
  platform::Host& host_;
  DispatchRef document_;  // the attached document; empty while detached

 public:
  // A detached object: an empty document and thirteen empty lists. The host
  // gives it the window-system calls that find a browser's document.
  explicit WebPage(platform::Host& host);

  // Slot 0. Releases the document, then every entry of every list in field order.
  ~WebPage();
  // Slot 1. A new, independent object holding new references to the same
  // document and elements, list by list in the same order.
  WebPage(const WebPage& source);
  WebPage& operator=(const WebPage&) = delete;

  // Slot 10. Releases the document and every entry; the object is detached.
  void Clear();

  // The outcome of the last positional operation's position check.
  Refusal LastRefusal() const { return last_refusal_; }

  // Checks `position` against `list`, first against 1 and then against the
  // count, and records the outcome; true when the operation may go on.
  bool CheckPosition(const ElementList& list, std::int32_t position);

  const DispatchRef& Document() const { return document_; }

  // The lists, in field order. Read access for operations and tests; only the
  // catalogue appends to them.
  ElementList Divs, Buttons, Tables, Radios, Checkboxes, TextInputs, Selects, Links, HiddenInputs, Images,
      TextAreas, Frames, Forms;

 private:
  // Every list in field order, for the code that treats them alike.
  std::vector<ElementList*> AllLists();

  Refusal last_refusal_ = Refusal::None;
};

}  // namespace jlz::page
