#pragma once
// The inputs of a field on a page, and the checks of what a form posts.

#include <map>
#include <string>
#include <string_view>

#include "site_schema.h"

namespace backoffice {

// The request's parameters, the query's and the posted form's together.
using Params = std::multimap<std::string, std::string>;

// The first value of `name`, or empty text.
std::string Param(const Params& params, std::string_view name);

// The HTML of the input (or the radio buttons or checkboxes) of `field`,
// showing `value`.
std::string FieldInput(const Field& field, std::string_view value);

// What the form posted for `field`: the checked boxes of a checkbox field
// joined by ",", else the first value.
std::string PostedValue(const Field& field, const Params& params);

// Empty text when `value` may be saved in `field`, else the message that
// says why not. Lengths count GBK bytes.
std::string CheckField(const Field& field, std::string_view value);

// Whether `needle` occurs in `text` at a character boundary of GBK.
bool ContainsText(std::string_view text, std::string_view needle);

// Whether the text is an http:// or https:// address that a link may point
// at: nothing else (a script address above all) becomes a link.
bool IsWebAddress(std::string_view text);

}  // namespace backoffice
