#pragma once
// WebPage: the program's one handle on a web page shown in an embedded
// browser. It holds the page's document and thirteen typed lists of the
// page's elements, catalogued when it attaches; callers name a list and a
// 1-based position, and the page object reads, writes, clicks or submits that
// element through the late-bound access of src/browser.
//
// The operations are declared below in their fixed slot order, 0 to 174.
// They are plain member functions; the slot table (page/operation_table.h)
// maps every slot to its operation, so that a caller holding only a slot
// number or a name can still reach it. Each operation is a one-line entry
// point over one of a few shapes (count, entry, read as text, find, call,
// write...), and those shapes are where positions are checked and references
// taken, once.
//
// Positions outside a list. A position below 1 or above the list's count is
// a caller's error. The operation then touches no element and no reference
// count, yields the empty value of its result kind (empty text, 0, false, an
// empty reference, an empty variant, the automation date 0), and records the
// refusal: LastRefusal() tells a caller (or a debugger, or the page probe)
// whether the last positional operation was refused for a position below 1
// or above the count. It never stops the program, because the login and
// registration flows write to fixed positions of whatever page the server
// sent.
//
// Failures of the page itself are soft: a missing member, a stale element or
// a detached object yields the empty value of the kind asked for, with no
// message. Only property writes on the document or on a given element report
// failure, as false.
//
// Ownership: the object owns one reference to its document and to each list
// entry. A DispatchRef or text it hands out is new and belongs to the caller;
// a DispatchRef argument is only read.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/dispatch_ref.h"
#include "browser/variant.h"
#include "platform/host.h"

namespace jlz::page {

using browser::DateTime;
using browser::DispatchRef;
using browser::Variant;
using ElementList = std::vector<DispatchRef>;
using WindowHandle = platform::WindowHandle;
using WindowList = std::vector<WindowHandle>;

// The outcome of a position check, first against 1 and then against the count.
enum class Refusal { None, BelowOne, AboveCount };

// Whether WaitForDocument gives up after its time-out.
enum class TimeoutMode { Ignore = 0, Apply = 1 };
// What SetElementVisible makes of an element.
enum class Visibility { Hidden = 0, Visible = 1 };

class WebPage {
  platform::WindowTree& windows_;  // finds a browser's document window and asks it for the document
  platform::MessagePump& pump_;    // lets the page load while WaitForDocument polls
  DispatchRef document_;           // the attached document; empty while detached

 public:
  // A detached object: an empty document and thirteen empty lists. The host
  // gives it the window-system calls that find a browser's document, and
  // the loop that it pumps while it waits for one.
  WebPage(platform::WindowTree& windows, platform::MessagePump& pump);

  // --- 0 to 13: lifecycle, attaching, the catalogue -----------------------
  // Slot 0. Releases the document, then every entry of every list in field order.
  ~WebPage();
  // Slot 1. A new, independent object holding new references to the same
  // document and elements, list by list in the same order.
  WebPage(const WebPage& source);
  WebPage& operator=(const WebPage&) = delete;

  // Finds the browser document window at or below `window`, takes its
  // document, clears the object and catalogues the page. A failed attach
  // leaves the object exactly as it was.
  bool AttachToWindow(WindowHandle window);
  // Clears the object, holds `document` and catalogues it. No test is made
  // that it is a document.
  void AttachToDocument(const DispatchRef& document);
  // Asks a window of class "Internet Explorer_Server" for its document with
  // the registered message "WM_HTML_GETOBJECT". On success `document` holds
  // the document (what it held before is released); on failure it is left as it was.
  bool GetDocumentFromWindow(WindowHandle window, DispatchRef& document);
  // 0x00BBGGRR to "RRGGBB", upper case; the highest byte is ignored.
  std::string ColorToHex(std::int32_t colour) const;
  // The first browser document window, depth first, `window` itself first; 0 if none.
  WindowHandle FindBrowserWindow(WindowHandle window);
  // Appends every browser document window below `window`, depth first, to
  // `windows` (which is not emptied first); true if `windows` is not empty.
  bool FindAllBrowserWindows(WindowHandle window, WindowList& windows);
  // Walks the document once and appends its elements to the thirteen lists.
  void CatalogueElements();
  // Polls the document of the browser at or below `window` every 10 ms,
  // processing pending messages, until its "readyState" is "complete" or, if
  // the time-out applies, until the polls add up to `timeout_ms`.
  void WaitForDocument(WindowHandle window, std::int32_t timeout_ms, TimeoutMode mode);
  // Slot 10. Releases the document and every entry; the object is detached.
  void Clear();
  void FireEvent(const DispatchRef& element, const std::string& event);
  // Replaces the document's content ("open", "write", "Close"); the lists are not rebuilt.
  void WriteHtml(const std::string& html);
  // Sends the document's window to `address`; the lists are not rebuilt.
  void Navigate(const std::string& address);

  // --- 14 to 174: element and document operations --------------------------
  // Find operations return the first position whose "name", then "id",
  // equals the text exactly, or 0. Getters of an entry return a new reference.
  std::int32_t FindFrame(const std::string& text);
  std::int32_t LocateFrame(const std::string& text);
  std::int32_t FrameCount();
  std::int32_t GetFrameHeight(std::int32_t position);
  std::int32_t GetFrameWidth(std::int32_t position);
  std::string GetFrameName(std::int32_t position);
  std::string GetFrameId(std::int32_t position);
  DispatchRef GetFrameDocument(std::int32_t position);
  std::int32_t DivCount();
  DispatchRef GetDocument();
  DispatchRef GetDiv(std::int32_t position);
  std::string GetDivOuterText(std::int32_t position);
  std::string GetDivName(std::int32_t position);
  std::string GetDivId(std::int32_t position);
  std::string GetDivOuterHtml(std::int32_t position);
  std::int32_t FindDiv(const std::string& text);
  std::int32_t HiddenInputCount();
  std::string GetHiddenInputName(std::int32_t position);
  std::string GetHiddenInputId(std::int32_t position);
  std::string GetHiddenInputValue(std::int32_t position);
  std::int32_t FindHiddenInput(const std::string& text);
  DispatchRef GetHiddenInput(std::int32_t position);
  std::int32_t TableCount();
  std::string GetTableOuterText(std::int32_t position);
  std::string GetTableOuterHtml(std::int32_t position);
  std::int32_t GetTableCellCount(std::int32_t position);
  std::int32_t FindTable(const std::string& text);
  std::string GetTableName(std::int32_t position);
  std::string GetTableId(std::int32_t position);
  std::int32_t GetTableRowCount(std::int32_t position);
  // The cell count of every row, joined by commas: "3,3,2".
  std::string GetTableRowShape(std::int32_t position);
  // Cell numbers count from 1 in the table's flat "cells" collection and are
  // not checked: a number past the last cell yields an empty result.
  DispatchRef GetTableCellDocument(std::int32_t position, std::int32_t cell);
  DispatchRef GetTable(std::int32_t position);
  void ClickButton(std::int32_t position);
  std::string GetButtonName(std::int32_t position);
  std::string GetButtonId(std::int32_t position);
  std::int32_t ButtonCount();
  std::string GetImageName(std::int32_t position);
  std::string GetImageId(std::int32_t position);
  void ClickImage(std::int32_t position);
  std::int32_t FindImage(const std::string& text);
  std::int32_t ImageCount();
  std::string GetImageHref(std::int32_t position);
  std::string GetImageSrc(std::int32_t position);
  DispatchRef GetImage(std::int32_t position);
  std::int32_t FindButton(const std::string& text);
  std::string GetButtonValue(std::int32_t position);
  std::string GetButtonType(std::int32_t position);
  DispatchRef GetButton(std::int32_t position);
  // True exactly when "checked" reads as -1 (automation's true), within 1e-7.
  bool IsRadioChecked(std::int32_t position);
  std::string GetRadioName(std::int32_t position);
  std::string GetRadioValue(std::int32_t position);
  std::int32_t RadioCount();
  DispatchRef GetRadio(std::int32_t position);
  void CheckRadio(std::int32_t position);
  void UncheckRadio(std::int32_t position);
  std::string GetRadioId(std::int32_t position);
  // Member access by list kind (1 TextInputs ... 13 Forms) and position. An
  // unlisted kind yields the row's default without a position test or a
  // document call; the writers never report success.
  double GetMemberNumberByKind(std::int32_t kind, std::int32_t position, const std::string& member);
  std::string GetMemberTextByKind(std::int32_t kind, std::int32_t position, const std::string& member);
  bool GetMemberBoolByKind(std::int32_t kind, std::int32_t position, const std::string& member);
  DateTime GetMemberDateTimeByKind(std::int32_t kind, std::int32_t position, const std::string& member);
  DispatchRef GetMemberObjectByKind(std::int32_t kind, std::int32_t position, const std::string& member);
  Variant GetMemberVariantByKind(std::int32_t kind, std::int32_t position, const std::string& member);
  void SetMemberTextByKind(std::int32_t kind, std::int32_t position, const std::string& member,
                           const std::string& value);
  void SetMemberVariantByKind(std::int32_t kind, std::int32_t position, const std::string& member,
                              const Variant& value);
  void SetMemberNumberByKind(std::int32_t kind, std::int32_t position, const std::string& member, double value);
  std::int32_t FindRadio(const std::string& text);
  std::int32_t CheckboxCount();
  std::string GetCheckboxName(std::int32_t position);
  std::string GetCheckboxId(std::int32_t position);
  std::string GetCheckboxValue(std::int32_t position);
  DispatchRef GetCheckbox(std::int32_t position);
  bool IsCheckboxChecked(std::int32_t position);
  void CheckCheckbox(std::int32_t position);
  void UncheckCheckbox(std::int32_t position);
  std::int32_t SelectCount();
  std::int32_t GetSelectOptionCount(std::int32_t position);
  // The document's own 0-based "selectedIndex"; -1 when nothing is selected.
  std::int32_t GetSelectSelectedIndex(std::int32_t position);
  // Option numbers count from 1 and are not checked against the options.
  std::string GetSelectOptionText(std::int32_t position, std::int32_t option);
  std::string GetSelectName(std::int32_t position);
  std::string GetSelectId(std::int32_t position);
  std::int32_t FindSelect(const std::string& text);
  std::int32_t FindForm(const std::string& text);
  std::int32_t FormCount();
  std::string GetFormName(std::int32_t position);
  std::string GetFormId(std::int32_t position);
  DispatchRef GetTextInput(std::int32_t position);
  DispatchRef GetTextArea(std::int32_t position);
  DispatchRef GetForm(std::int32_t position);
  DispatchRef GetSelect(std::int32_t position);
  void SelectOption(std::int32_t position, std::int32_t option);
  std::int32_t TextInputCount();
  std::string GetTextInputType(std::int32_t position);
  std::string GetTextInputName(std::int32_t position);
  std::int32_t FindTextInput(const std::string& text);
  std::string GetTextInputValue(std::int32_t position);
  std::string GetTextInputId(std::int32_t position);
  // Writes `text` unchanged into the input's "value"; a failed write is not reported.
  void SetTextInputValue(std::int32_t position, const std::string& text);
  std::int32_t TextAreaCount();
  std::string GetTextAreaName(std::int32_t position);
  void SetTextAreaValue(std::int32_t position, const std::string& text);
  std::int32_t FindTextArea(const std::string& text);
  std::string GetTextAreaValue(std::int32_t position);
  std::string GetTextAreaId(std::int32_t position);
  std::string GetPageOuterHtml();
  std::string GetBodyOuterHtml();
  std::string GetPageOuterText();
  std::string GetBodyOuterText();
  std::string GetTitle();
  std::string GetCookie();
  std::string GetDocumentMemberText(const std::string& member);
  double GetDocumentMemberNumber(const std::string& member);
  Variant GetDocumentMemberVariant(const std::string& member);
  // The selection as HTML for a mode above 0, as text otherwise (the default 0).
  std::string GetSelectedContent(std::optional<std::int32_t> mode = std::nullopt);
  // Defines away the page's alert, confirm, prompt and showModalDialog.
  void SuppressScriptDialogs();
  std::string GetDomain();
  std::string GetUrl();
  std::int32_t LinkCount();
  std::int32_t FindLink(const std::string& text);
  std::string GetLinkHref(std::int32_t position);
  std::string GetLinkText(std::int32_t position);
  void ClickLink(std::int32_t position);
  DispatchRef GetLink(std::int32_t position);
  std::string GetSelectedHtml();
  std::string GetSelectedText();
  void PasteHtmlAtSelection(const std::string& html);
  DispatchRef GetElementsByTagName(const std::string& tag);
  // Empties `elements`, then appends every element the document reports
  // under `tag`, as a snapshot.
  void CollectElementsByTagName(const std::string& tag, ElementList& elements);
  DispatchRef GetElementFromPoint(std::int32_t x, std::int32_t y);
  // Mode 1 (the default) searches by name, any other mode by id; occurrence
  // counts from 1 (the default), and one below 1 counts as 1.
  DispatchRef GetElementByNameOrId(const std::string& text, std::optional<std::int32_t> mode = std::nullopt,
                                   std::optional<std::int32_t> occurrence = std::nullopt);
  std::string GetInnerHtml(const DispatchRef& element);
  std::string GetInnerText(const DispatchRef& element);
  std::string GetOuterHtml(const DispatchRef& element);
  std::string GetOuterText(const DispatchRef& element);
  // Calls the form's "submit" and returns at once; it does not wait for the answer page.
  void SubmitForm(std::int32_t position);
  // A pop-up drawn from `html` at x, y with the given size. Defaults: background
  // white (16777215), border width 1, border silver (12632256); the owner is
  // passed on only when given.
  DispatchRef ShowPopup(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                        const std::string& html, std::optional<std::int32_t> background = std::nullopt,
                        std::optional<std::int32_t> border_width = std::nullopt,
                        std::optional<std::int32_t> border_colour = std::nullopt,
                        const std::optional<DispatchRef>& owner = std::nullopt);
  void HidePopup(const DispatchRef& popup);
  // Language 1 (the default) is "JavaScript", any other "VBScript".
  void RunScript(const std::string& script, std::optional<std::int32_t> language = std::nullopt);
  void FocusElement(const DispatchRef& element);
  // An input becomes type "text" or "hidden"; any other element gets style
  // display "block" or "none". The success flag of that write.
  bool SetElementVisible(const DispatchRef& element, Visibility visibility);
  bool SetDocumentMemberText(const std::string& member, const std::string& value);
  bool SetDocumentMemberNumber(const std::string& member, double value);
  bool SetDocumentMemberVariant(const std::string& member, const Variant& value);
  bool SetInnerHtml(const DispatchRef& element, const std::string& value);
  bool SetInnerText(const DispatchRef& element, const std::string& value);
  bool SetMemberVariant(const DispatchRef& element, const std::string& member, const Variant& value);
  bool SetMemberText(const DispatchRef& element, const std::string& member, const std::string& value);
  bool SetMemberNumber(const DispatchRef& element, const std::string& member, double value);
  std::string GetMemberText(const DispatchRef& element, const std::string& member);
  DispatchRef GetMemberObject(const DispatchRef& element, const std::string& member);
  bool GetMemberBool(const DispatchRef& element, const std::string& member);
  DateTime GetMemberDateTime(const DispatchRef& element, const std::string& member);
  double GetMemberNumber(const DispatchRef& element, const std::string& member);
  Variant GetMemberVariant(const DispatchRef& element, const std::string& member);
  bool SetOuterHtml(const DispatchRef& element, const std::string& value);
  bool SetOuterText(const DispatchRef& element, const std::string& value);
  std::string GetTableCellOuterText(std::int32_t position, std::int32_t cell);
  std::string GetTableCellOuterHtml(std::int32_t position, std::int32_t cell);
  std::int32_t GetTableCellLinkCount(std::int32_t position, std::int32_t cell);
  // Link numbers count from 1 among the cell's anchors and are not checked.
  std::string GetTableCellLinkHref(std::int32_t position, std::int32_t cell, std::int32_t link);
  std::string GetTableCellLinkText(std::int32_t position, std::int32_t cell, std::int32_t link);

  // --- Not slots -------------------------------------------------------------
  // The outcome of the last positional operation's position check.
  Refusal LastRefusal() const { return last_refusal_; }

  // Checks `position` against `list`, first against 1 and then against the
  // count, and records the outcome; true when the operation may go on.
  bool CheckPosition(const ElementList& list, std::int32_t position);

  const DispatchRef& Document() const { return document_; }

  // The lists, in field order. Read access for operations and tests; only the
  // catalogue appends to them.
  ElementList Divs, Buttons, Tables, Radios, Checkboxes, TextInputs, Selects, Links, HiddenInputs, Images, TextAreas,
      Frames, Forms;

 private:
  friend struct SlotAccess;  // the slot table: slot 0 and the refusal of one call

  // Every list in field order, for the code that treats them alike.
  std::vector<ElementList*> AllLists();
  // What the destructor releases: the document, then every list in field order.
  void ReleaseAll();
  // The entry that a kind number of the by-kind family and a position name.
  // An unlisted kind is not listed; a refused position leaves `entry` null.
  struct KindTarget {
    bool listed = false;
    const DispatchRef* entry = nullptr;
  };
  KindTarget EntryOfKind(std::int32_t kind, std::int32_t position);
  bool IsDocumentWindow(WindowHandle window);
  DispatchRef SelectionRange();
  DispatchRef ParentWindow();

  // The shapes of the list operations (shapes.cpp). Each positional shape
  // goes through Entry, which checks the position and records the outcome;
  // a refused position yields the empty value and makes no call.
  const DispatchRef* Entry(const ElementList& list, std::int32_t position);
  static std::int32_t Count(const ElementList& list);
  DispatchRef EntryRef(const ElementList& list, std::int32_t position);
  std::string EntryText(const ElementList& list, std::int32_t position, std::string_view member);
  DispatchRef EntryObject(const ElementList& list, std::int32_t position, std::string_view member);
  // A member read as a variant, made a number and cut toward zero.
  std::int32_t EntryWhole(const ElementList& list, std::int32_t position, std::string_view member);
  // The "length" of the entry's collection member, cut toward zero.
  std::int32_t EntryLength(const ElementList& list, std::int32_t position, std::string_view collection);
  bool EntryChecked(const ElementList& list, std::int32_t position);
  void CallEntry(const ElementList& list, std::int32_t position, std::string_view method);
  void PutEntry(const ElementList& list, std::int32_t position, std::string_view member, const Variant& value);
  std::int32_t FindByNameOrId(const ElementList& list, const std::string& text);

  Refusal last_refusal_ = Refusal::None;
};

}  // namespace jlz::page
