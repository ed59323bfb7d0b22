#pragma once
// The fields of a server's form as a person sees them, read through the
// page object: each named input, text area, select, radio group and group
// of check boxes, with the caption that stands beside it, its value and
// what it accepts; and the same fields filled from text.

#include <map>
#include <string>
#include <vector>

#include "browser/dispatch_ref.h"
#include "page/web_page.h"

namespace jlz::site_content {

enum class FieldKind { Text, TextArea, Select, Radio, Checkboxes };

struct FormField {
  std::string name;
  std::string label;  // the caption beside it, without its colon; the name when there is none
  FieldKind kind = FieldKind::Text;
  // Text as typed (a text area's lines end in CR LF, as a form sends them);
  // a select's chosen option's text; the checked radio's caption; the
  // checked boxes' captions joined by ",".
  std::string value;
  int max_bytes = 0;                           // the form's own limit in bytes; 0 for none
  std::vector<std::string> choices;            // a select's option texts, the radios' or boxes' captions
  std::vector<browser::DispatchRef> elements;  // the input, or one per radio or box
};

using FieldValues = std::map<std::string, std::string>;  // by field name

// The fields of form `form` (from 1) of the attached page, in form order.
// A field named in `known` (the same form read before) takes its caption
// from there: finding it on the page costs several reads a field.
std::vector<FormField> ReadFormFields(page::WebPage& page, int form, const std::vector<FormField>& known = {});

// Why `value` cannot go into `field` ("" when it can): longer than the
// field's limit, or not one of its choices.
std::string CheckValue(const FormField& field, const std::string& value);

// Writes every field that `values` names into the form (a select by its
// option's text, radios and boxes by their captions); others keep what the
// form holds. Values must have passed CheckValue.
void FillFormFields(const std::vector<FormField>& fields, const FieldValues& values);

// The parts of a check-box value.
std::vector<std::string> SplitChoices(const std::string& value);

}  // namespace jlz::site_content
