/*
 * Names every WebPage operation once, in slot order, and expands that list into kSlotNames, whose
 * index is the slot number. The list is an X-macro: each consumer passes its own X to expand the
 * same sequence. Slots 0 and 1 get the fixed names "destructor" and "copy" ahead of the expanded
 * list, so its first entry, AttachToWindow, lands at slot 2.
 */
#pragma once
// The operations of WebPage in their fixed slot order, 0 to 174, written
// once: the list of names and the slot table's rows are both made from
// JLZ_WEB_PAGE_OPERATIONS. Slots 0 and 1 are the destructor and the copy,
// which have no entry point of their own; the rest follow from slot 2 on.
// The class declares its entry points in the same order.

#include <array>
#include <string_view>

// X(name) for each entry point of WebPage, slots 2 to 174 in order.
// clang-format off
#define JLZ_WEB_PAGE_OPERATIONS(X) \
  X(AttachToWindow) \
  X(AttachToDocument) \
  X(GetDocumentFromWindow) \
  X(ColorToHex) \
  X(FindBrowserWindow) \
  X(FindAllBrowserWindows) \
  X(CatalogueElements) \
  X(WaitForDocument) \
  X(Clear) \
  X(FireEvent) \
  X(WriteHtml) \
  X(Navigate) \
  X(FindFrame) \
  X(LocateFrame) \
  X(FrameCount) \
  X(GetFrameHeight) \
  X(GetFrameWidth) \
  X(GetFrameName) \
  X(GetFrameId) \
  X(GetFrameDocument) \
  X(DivCount) \
  X(GetDocument) \
  X(GetDiv) \
  X(GetDivOuterText) \
  X(GetDivName) \
  X(GetDivId) \
  X(GetDivOuterHtml) \
  X(FindDiv) \
  X(HiddenInputCount) \
  X(GetHiddenInputName) \
  X(GetHiddenInputId) \
  X(GetHiddenInputValue) \
  X(FindHiddenInput) \
  X(GetHiddenInput) \
  X(TableCount) \
  X(GetTableOuterText) \
  X(GetTableOuterHtml) \
  X(GetTableCellCount) \
  X(FindTable) \
  X(GetTableName) \
  X(GetTableId) \
  X(GetTableRowCount) \
  X(GetTableRowShape) \
  X(GetTableCellDocument) \
  X(GetTable) \
  X(ClickButton) \
  X(GetButtonName) \
  X(GetButtonId) \
  X(ButtonCount) \
  X(GetImageName) \
  X(GetImageId) \
  X(ClickImage) \
  X(FindImage) \
  X(ImageCount) \
  X(GetImageHref) \
  X(GetImageSrc) \
  X(GetImage) \
  X(FindButton) \
  X(GetButtonValue) \
  X(GetButtonType) \
  X(GetButton) \
  X(IsRadioChecked) \
  X(GetRadioName) \
  X(GetRadioValue) \
  X(RadioCount) \
  X(GetRadio) \
  X(CheckRadio) \
  X(UncheckRadio) \
  X(GetRadioId) \
  X(GetMemberNumberByKind) \
  X(GetMemberTextByKind) \
  X(GetMemberBoolByKind) \
  X(GetMemberDateTimeByKind) \
  X(GetMemberObjectByKind) \
  X(GetMemberVariantByKind) \
  X(SetMemberTextByKind) \
  X(SetMemberVariantByKind) \
  X(SetMemberNumberByKind) \
  X(FindRadio) \
  X(CheckboxCount) \
  X(GetCheckboxName) \
  X(GetCheckboxId) \
  X(GetCheckboxValue) \
  X(GetCheckbox) \
  X(IsCheckboxChecked) \
  X(CheckCheckbox) \
  X(UncheckCheckbox) \
  X(SelectCount) \
  X(GetSelectOptionCount) \
  X(GetSelectSelectedIndex) \
  X(GetSelectOptionText) \
  X(GetSelectName) \
  X(GetSelectId) \
  X(FindSelect) \
  X(FindForm) \
  X(FormCount) \
  X(GetFormName) \
  X(GetFormId) \
  X(GetTextInput) \
  X(GetTextArea) \
  X(GetForm) \
  X(GetSelect) \
  X(SelectOption) \
  X(TextInputCount) \
  X(GetTextInputType) \
  X(GetTextInputName) \
  X(FindTextInput) \
  X(GetTextInputValue) \
  X(GetTextInputId) \
  X(SetTextInputValue) \
  X(TextAreaCount) \
  X(GetTextAreaName) \
  X(SetTextAreaValue) \
  X(FindTextArea) \
  X(GetTextAreaValue) \
  X(GetTextAreaId) \
  X(GetPageOuterHtml) \
  X(GetBodyOuterHtml) \
  X(GetPageOuterText) \
  X(GetBodyOuterText) \
  X(GetTitle) \
  X(GetCookie) \
  X(GetDocumentMemberText) \
  X(GetDocumentMemberNumber) \
  X(GetDocumentMemberVariant) \
  X(GetSelectedContent) \
  X(SuppressScriptDialogs) \
  X(GetDomain) \
  X(GetUrl) \
  X(LinkCount) \
  X(FindLink) \
  X(GetLinkHref) \
  X(GetLinkText) \
  X(ClickLink) \
  X(GetLink) \
  X(GetSelectedHtml) \
  X(GetSelectedText) \
  X(PasteHtmlAtSelection) \
  X(GetElementsByTagName) \
  X(CollectElementsByTagName) \
  X(GetElementFromPoint) \
  X(GetElementByNameOrId) \
  X(GetInnerHtml) \
  X(GetInnerText) \
  X(GetOuterHtml) \
  X(GetOuterText) \
  X(SubmitForm) \
  X(ShowPopup) \
  X(HidePopup) \
  X(RunScript) \
  X(FocusElement) \
  X(SetElementVisible) \
  X(SetDocumentMemberText) \
  X(SetDocumentMemberNumber) \
  X(SetDocumentMemberVariant) \
  X(SetInnerHtml) \
  X(SetInnerText) \
  X(SetMemberVariant) \
  X(SetMemberText) \
  X(SetMemberNumber) \
  X(GetMemberText) \
  X(GetMemberObject) \
  X(GetMemberBool) \
  X(GetMemberDateTime) \
  X(GetMemberNumber) \
  X(GetMemberVariant) \
  X(SetOuterHtml) \
  X(SetOuterText) \
  X(GetTableCellOuterText) \
  X(GetTableCellOuterHtml) \
  X(GetTableCellLinkCount) \
  X(GetTableCellLinkHref) \
  X(GetTableCellLinkText)
// clang-format on

namespace jlz::page {

// Turns each name into a string literal followed by a comma; the comma after the last one is a
// legal trailing comma in a braced list. The helper is undefined right after use, while
// JLZ_WEB_PAGE_OPERATIONS stays defined for other expansions.
#define JLZ_SLOT_NAME(name) #name,
// Slot n's name is kSlotNames[n]: 0 is "destructor", 2 is "AttachToWindow" and 174 is
// "GetTableCellLinkText". The size 175 is written out rather than counted, so adding an operation
// means raising it. More than 173 macro entries fail to compile as too many initializers, while
// fewer would leave empty names at the end with no error. kSlotCount in the slot table takes its
// size from this array.
inline constexpr std::array<std::string_view, 175> kSlotNames = {"destructor", "copy",
                                                                 JLZ_WEB_PAGE_OPERATIONS(JLZ_SLOT_NAME)};
#undef JLZ_SLOT_NAME

}  // namespace jlz::page
