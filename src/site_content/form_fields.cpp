/*
 * Reads a form's data fields through the page object's DOM properties into FormField records,
 * checks text against them, and writes text back into the same elements. ReadFormFields walks the
 * form's elements in order, skipping unnamed and non-data inputs, and merges radios and check
 * boxes that share a name into one field whose choices and elements run in parallel, index for
 * index. CheckValue compares only against what ReadFormFields recorded. FillFormFields writes
 * through the stored element references, so the fields must be read from the page that currently
 * holds the form.
 */
#include "site_content/form_fields.h"

#include <algorithm>
#include <array>

#include "browser/access.h"
#include "browser/text_rules.h"
#include "site_content/content_lists.h"

namespace jlz::site_content {

namespace {

using browser::DispatchRef;
using browser::GetNumberProperty;
using browser::GetObjectProperty;
using browser::GetTextProperty;
using browser::Variant;

// How many ancestors above an element RowCaption climbs looking for its table row before giving up
// with no caption.
constexpr int kRowSearchDepth = 6;
// Limits above this are the engine's way of saying "none".
constexpr double kLargestLimit = 1e6;

// Spaces at both ends, and a caption's colon (full-width or plain) at its end.
std::string Caption(std::string text) {
  // Trailing space is trimmed before the colon check so that " Title: " still loses its colon; the
  // second trim then clears space that stood before the colon, and leading space goes last, giving
  // "Title".
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && is_space(text.back())) text.pop_back();
  for (std::string_view colon : {std::string_view("："), std::string_view(":")}) {
    if (text.ends_with(colon)) text.resize(text.size() - colon.size());
  }
  while (!text.empty() && is_space(text.back())) text.pop_back();
  std::size_t start = 0;
  while (start < text.size() && is_space(text[start])) ++start;
  return text.substr(start);
}

// Calls the collection's item method with a 32-bit index; used for form elements, select options
// and row cells alike.
DispatchRef Item(const DispatchRef& collection, int index) {
  const std::array<Variant, 1> args{Variant(static_cast<std::int32_t>(index))};
  return browser::CallObjectMethod(collection, "item", args);
}

// The first cell of the table row the element stands in: the form's caption.
std::string RowCaption(const DispatchRef& element) {
  // The search starts at the parent, so the element itself is never taken for the row.
  DispatchRef node = GetObjectProperty(element, "parentElement");
  for (int depth = 0; depth < kRowSearchDepth && !node.IsEmpty(); ++depth) {
    if (text::AsciiLowered(GetTextProperty(node, "tagName")) == "tr") {
      // The caption is taken from cell 0 of the first enclosing row, whatever that cell holds.
      return Caption(GetTextProperty(Item(GetObjectProperty(node, "cells"), 0), "innerText"));
    }
    node = GetObjectProperty(node, "parentElement");
  }
  // No row within kRowSearchDepth ancestors, or the chain of parents ended: the caller falls back
  // to the field's name.
  return {};
}

// A radio's or box's caption: the label around it, or its value.
std::string ChoiceCaption(const DispatchRef& element) {
  // Only a label that is the direct parent counts; a label elsewhere, or one tied to the input by
  // its for attribute, is not looked for.
  const DispatchRef parent = GetObjectProperty(element, "parentElement");
  if (text::AsciiLowered(GetTextProperty(parent, "tagName")) == "label")
    return Caption(GetTextProperty(parent, "innerText"));
  // The value is returned untrimmed, unlike a label's text.
  return GetTextProperty(element, "value");
}

// Gives every bare LF a CR before it and leaves existing CR LF pairs and lone CRs alone:
// "a\nb\r\nc" becomes "a\r\nb\r\nc".
std::string WithCrLf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// The tag is tested before the type, and every other input type (password, email, one the engine
// does not know) is read as plain text.
FieldKind KindOf(const std::string& tag, const std::string& type) {
  if (tag == "textarea") return FieldKind::TextArea;
  if (tag == "select") return FieldKind::Select;
  if (type == "radio") return FieldKind::Radio;
  if (type == "checkbox") return FieldKind::Checkboxes;
  return FieldKind::Text;
}

bool IsDataInput(const std::string& tag, const std::string& type) {
  if (tag == "textarea" || tag == "select") return true;
  static constexpr std::string_view kSkipped[] = {"hidden", "submit", "button", "reset", "image", "file"};
  // Any other tag, including button, is not data.
  return tag == "input" && std::find(std::begin(kSkipped), std::end(kSkipped), type) == std::end(kSkipped);
}

void ReadSelect(FormField& field, const DispatchRef& element) {
  const DispatchRef options = GetObjectProperty(element, "options");
  const int count = static_cast<int>(GetNumberProperty(options, "length"));
  // When selectedIndex matches no option (as -1 does), the field's value stays empty. With
  // duplicate option texts, the value is the text and cannot tell them apart.
  const int chosen = static_cast<int>(GetNumberProperty(element, "selectedIndex"));
  for (int i = 0; i < count; ++i) {
    field.choices.push_back(GetTextProperty(Item(options, i), "text"));
    if (i == chosen) field.value = field.choices.back();
  }
}

// Adds one radio or box to its group, opening the group on its first.
void AddChoice(std::vector<FormField>& fields, FormField field, const DispatchRef& element) {
  // Groups are matched by name across the whole form, so same-named boxes still join even when
  // other fields stand between them. Only the first member's label and kind are kept.
  auto group = std::find_if(fields.begin(), fields.end(), [&](const FormField& f) { return f.name == field.name; });
  if (group == fields.end()) {
    fields.push_back(std::move(field));
    group = fields.end() - 1;
  }
  const std::string caption = ChoiceCaption(element);
  group->choices.push_back(caption);
  group->elements.push_back(element);
  if (browser::GetBoolProperty(element, "checked")) {
    // Checked captions are appended in form order with "," between them; a radio group normally
    // yields a single caption this way.
    group->value += (group->value.empty() ? "" : ",") + caption;
  }
}

}  // namespace

std::vector<FormField> ReadFormFields(page::WebPage& page, int form, const std::vector<FormField>& known) {
  std::vector<FormField> fields;
  const DispatchRef elements = GetObjectProperty(page.GetForm(form), "elements");
  const int count = static_cast<int>(GetNumberProperty(elements, "length"));
  for (int i = 0; i < count; ++i) {
    const DispatchRef element = Item(elements, i);
    const std::string tag = text::AsciiLowered(GetTextProperty(element, "tagName"));
    const std::string type = text::AsciiLowered(GetTextProperty(element, "type"));
    // Kind is worked out before the skip test so the tag and type are read once per element.
    FormField field{.name = GetTextProperty(element, "name"), .kind = KindOf(tag, type)};
    if (field.name.empty() || !IsDataInput(tag, type)) continue;
    const auto met = std::find_if(known.begin(), known.end(), [&](const FormField& f) { return f.name == field.name; });
    // A caption from `known` is reused by name alone, without checking that the field is still of
    // the same kind.
    field.label = met != known.end() ? met->label : RowCaption(element);
    if (field.label.empty()) field.label = field.name;
    if (field.kind == FieldKind::Radio || field.kind == FieldKind::Checkboxes) {
      AddChoice(fields, std::move(field), element);
      continue;
    }
    if (field.kind == FieldKind::Select) ReadSelect(field, element);
    if (field.kind == FieldKind::Text || field.kind == FieldKind::TextArea) {
      const std::string value = GetTextProperty(element, "value");
      field.value = field.kind == FieldKind::TextArea ? WithCrLf(value) : value;
      const double limit = GetNumberProperty(element, "maxLength");
      // Only text kinds get a limit; a maxLength of 0, a negative one or one at or above
      // kLargestLimit leaves max_bytes at 0, and CheckValue then uses the general limit from
      // Words().
      if (limit > 0 && limit < kLargestLimit) field.max_bytes = static_cast<int>(limit);
    }
    field.elements.push_back(element);
    fields.push_back(std::move(field));
  }
  return fields;
}

// Empty parts between commas and a leading empty part are kept, but a trailing comma adds nothing:
// ",a,,b," gives "", "a", "", "b". An empty value gives no parts.
std::vector<std::string> SplitChoices(const std::string& value) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < value.size()) {
    const std::size_t comma = std::min(value.find(',', start), value.size());
    parts.push_back(value.substr(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

std::string CheckValue(const FormField& field, const std::string& value) {
  // The length is measured in bytes of the text as given, which the import has already made GBK,
  // and is checked for every kind before any choice check.
  const int limit = field.max_bytes > 0 ? field.max_bytes : Words().largest_value_bytes;
  if (value.size() > static_cast<std::size_t>(limit)) {
    return "“" + field.label + "”长" + std::to_string(value.size()) + "个字节，超过了" + std::to_string(limit) +
           "个字节的限制";
  }
  if (field.kind == FieldKind::Text || field.kind == FieldKind::TextArea) return {};
  const std::vector<std::string> parts =
      field.kind == FieldKind::Checkboxes ? SplitChoices(value) : std::vector<std::string>{value};
  for (const std::string& part : parts) {
    // Empty parts are skipped, so an empty select or radio value passes, and FillFormFields then
    // leaves a select as it is.
    if (part.empty()) continue;  // nothing chosen: the form keeps its own
    if (std::find(field.choices.begin(), field.choices.end(), part) == field.choices.end()) {
      return "“" + field.label + "”没有“" + part + "”这个选项";
    }
  }
  return {};
}

void FillFormFields(const std::vector<FormField>& fields, const FieldValues& values) {
  for (const FormField& field : fields) {
    const auto given = values.find(field.name);
    if (given == values.end()) continue;
    const std::string& value = given->second;
    switch (field.kind) {
      case FieldKind::Text:
      case FieldKind::TextArea: browser::PutProperty(field.elements[0], "value", Variant(value)); break;
      case FieldKind::Select: {
        if (value.empty()) break;
        // The option is found by its text; when texts repeat, the first option with that text is
        // chosen.
        const auto at = std::find(field.choices.begin(), field.choices.end(), value) - field.choices.begin();
        browser::PutProperty(field.elements[0], "selectedIndex", Variant(static_cast<std::int32_t>(at)));
        break;
      }
      case FieldKind::Radio:
      case FieldKind::Checkboxes: {
        // Every member of the group is set, checked or not, so an empty value clears all the
        // radios or boxes rather than keeping the form's own.
        const std::vector<std::string> wanted = SplitChoices(value);
        for (std::size_t i = 0; i < field.choices.size(); ++i) {
          const bool checked = std::find(wanted.begin(), wanted.end(), field.choices[i]) != wanted.end();
          browser::PutProperty(field.elements[i], "checked", Variant(checked));
        }
        break;
      }
    }
  }
}

}  // namespace jlz::site_content
