/*
 * Builds the HTML input of a schema Field and checks what a form posts for it, working on raw GBK
 * bytes throughout. FieldInput shows a stored value, and PostedValue gathers what the browser
 * sends back, joining checkbox values with commas. CheckField then decides whether that value may
 * be stored, and returns a Chinese message when it may not. ContainsText and IsWebAddress are
 * shared with the list pages, which use them for keyword search and for deciding which cells
 * become links.
 */
#include "forms.h"

#include <algorithm>

#include "text.h"

namespace backoffice {

namespace {

// Whether `value` is one of the field's choices; for checkboxes, every one
// of the ","-joined values.
bool AreChoices(const Field& field, std::string_view value) {
  auto is_choice = [&](std::string_view v) {
    return std::any_of(field.options.begin(), field.options.end(), [&](const char* o) { return v == o; });
  };
  if (field.kind != FieldKind::kCheckboxes) return is_choice(value);
  // Each comma-separated piece must be an option. For example, "a,b" checks "a" and then "b", and
  // an empty value passes because the loop never runs.
  while (!value.empty()) {
    const auto comma = value.find(',');
    if (!is_choice(value.substr(0, comma))) return false;
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
  }
  return true;
}

bool HasControlCharacters(std::string_view value, bool lines_allowed) {
  return std::any_of(value.begin(), value.end(), [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Only text areas may hold line breaks and tabs. Every other field is a single line.
    if (lines_allowed && (c == '\r' || c == '\n' || c == '\t')) return false;
    // Rejects the C0 control bytes and DEL. GBK's lead and trail bytes are all 0x81 or above, so
    // they are never caught here.
    return byte < 0x20 || byte == 0x7F;
  });
}

// The option is escaped both in the value attribute and in the caption beside the box.
std::string Choice(const char* type, const Field& field, const char* option, bool checked) {
  return std::string("<label><input type=\"") + type + "\" name=\"" + field.key + "\" value=\"" + EscapeHtml(option) +
         "\"" + (checked ? " checked" : "") + ">" + EscapeHtml(option) + "</label> ";
}

}  // namespace

std::string Param(const Params& params, std::string_view name) {
  auto it = params.find(std::string(name));
  return it != params.end() ? it->second : std::string();
}

std::string FieldInput(const Field& field, std::string_view value) {
  const std::string name = field.key;
  // The browser's maxlength counts characters, not bytes, so CheckField enforces the byte limit
  // again on what comes back.
  const std::string length = std::to_string(field.max_bytes);
  switch (field.kind) {
    case FieldKind::kText:
    case FieldKind::kAddress:
      return "<input type=\"text\" name=\"" + name + "\" size=\"40\" maxlength=\"" + length + "\" value=\"" +
             EscapeHtml(value) + "\">";
    case FieldKind::kTextArea:
      return "<textarea name=\"" + name + "\" rows=\"4\" cols=\"50\">" + EscapeHtml(value) + "</textarea>";
    case FieldKind::kSelect: {
      std::string html = "<select name=\"" + name + "\">";
      for (const char* option : field.options) {
        html += std::string("<option value=\"") + EscapeHtml(option) + "\"" + (value == option ? " selected" : "") +
                ">" + EscapeHtml(option) + "</option>";
      }
      return html + "</select>";
    }
    case FieldKind::kRadio:
    case FieldKind::kCheckboxes: {
      const bool boxes = field.kind == FieldKind::kCheckboxes;
      std::string html;
      for (const char* option : field.options) {
        // Both sides are wrapped in commas so that only whole options match. For example, option
        // "1" against value "10,2" searches ",10,2," for ",1," and finds nothing.
        const bool checked =
            boxes ? ContainsText("," + std::string(value) + ",", "," + std::string(option) + ",") : value == option;
        html += Choice(boxes ? "checkbox" : "radio", field, option, checked);
      }
      return html;
    }
    // A stamp is shown as plain text with no input, so the form never posts it.
    case FieldKind::kStamp: return EscapeHtml(value);
  }
  return {};
}

std::string PostedValue(const Field& field, const Params& params) {
  if (field.kind != FieldKind::kCheckboxes) return Param(params, field.key);
  std::string joined;
  // Each checked box posts its own value under the field's key. The multimap keeps equal keys in
  // the order they were inserted, so checking "a" and "b" gives "a,b".
  const auto [first, last] = params.equal_range(field.key);
  for (auto it = first; it != last; ++it) {
    if (!joined.empty()) joined += ',';
    joined += it->second;
  }
  return joined;
}

std::string CheckField(const Field& field, std::string_view value) {
  const std::string label = std::string("“") + field.label + "”";
  // The encoding check runs first, so the length and choice checks below only ever see whole GBK
  // text.
  if (!IsValidGbk(value) || HasControlCharacters(value, field.kind == FieldKind::kTextArea)) {
    return label + "含有无法识别的字符！";
  }
  if (field.required && value.empty()) return label + "不能为空！";
  // An empty value skips the choice check, so an optional select or radio field may be left unset.
  if (!field.options.empty() && !value.empty() && !AreChoices(field, value)) return label + "的选项无效！";
  // A max_bytes of 0 means no limit. At 20 bytes, a field holds ten Chinese characters or twenty
  // ASCII ones.
  if (field.max_bytes > 0 && value.size() > static_cast<std::size_t>(field.max_bytes)) {
    return label + "不能超过" + std::to_string(field.max_bytes) + "个字节（一个汉字占两个字节）！";
  }
  if (field.kind == FieldKind::kAddress && !value.empty() && !IsWebAddress(value)) {
    return label + "必须以 http:// 或 https:// 开头！";
  }
  return {};
}

bool ContainsText(std::string_view text, std::string_view needle) {
  // An empty needle matches everything, so an empty keyword keeps every entry.
  if (needle.empty()) return true;
  for (std::size_t i = 0; i + needle.size() <= text.size();) {
    if (text.compare(i, needle.size(), needle) == 0) return true;
    // Stepping by whole characters means a match can never begin on the trail byte of a two-byte
    // character.
    i += jlz::text::GbkCharacterWidth(text, i);
  }
  return false;
}

bool IsWebAddress(std::string_view text) {
  const bool scheme = text.starts_with("http://") || text.starts_with("https://");
  // Besides the scheme, the address may contain no space, quote or angle bracket.
  return scheme && text.find_first_of(" \"'<>") == std::string_view::npos;
}

}  // namespace backoffice
