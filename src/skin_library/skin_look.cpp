/*
 * Reads a skin's palette and font out of its stylesheet without a CSS parser. LookOf strips
 * comments, splits the text into top-level rules by matching braces, finds rules by their exact
 * selector text (the window rule by the first entry of its selector list) and takes the first
 * "#rrggbb" colour of each property. The button's gradient supplies two colours. All eight base
 * colours must be found or no look is returned; the accent, the header colour and the font fall
 * back when absent.
 */
#include "skin_library/skin_look.h"

#include <cstddef>

#include "skin_library/skin_file.h"

namespace skinlib {
namespace {

struct Rule {
  std::string_view selector;
  std::string_view body;
};

std::string_view Trim(std::string_view s) {
  const std::size_t first = s.find_first_not_of(" \t\r\n\f");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r\n\f") - first + 1);
}

// The top-level rules, in order; a rule's body ends at its matching brace.
std::vector<Rule> RulesOf(std::string_view css) {
  std::vector<Rule> rules;
  for (std::size_t at = 0; at < css.size();) {
    const std::size_t open = css.find('{', at);
    if (open == std::string_view::npos) break;
    std::size_t close = open + 1;
    for (int depth = 1; close < css.size() && depth > 0; ++close)
      depth += css[close] == '{' ? 1 : css[close] == '}' ? -1 : 0;
    // The body excludes both braces because close ends one past the matching '}'. For "a{x}", open
    // is 1, close is 4, and the body is substr(2, 1), "x".
    rules.push_back({Trim(css.substr(at, open - at)), css.substr(open + 1, close - open - 2)});
    at = close;
  }
  return rules;
}

// The value of `property` in a rule's body, trimmed; empty when absent.
std::string_view ValueOf(std::string_view body, std::string_view property) {
  for (std::size_t at = 0; at < body.size();) {
    // Declarations are split at each ';', and the first one whose trimmed name equals property
    // wins. "background-color" therefore never answers a lookup of "color".
    std::size_t end = body.find(';', at);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view declaration = body.substr(at, end - at);
    const std::size_t colon = declaration.find(':');
    if (colon != std::string_view::npos && Trim(declaration.substr(0, colon)) == property) {
      return Trim(declaration.substr(colon + 1));
    }
    at = end + 1;
  }
  return {};
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The `index`-th "#rrggbb" colour in a value.
std::optional<std::uint32_t> ColourIn(std::string_view value, int index = 0) {
  for (std::size_t at = value.find('#'); at != std::string_view::npos; at = value.find('#', at + 1)) {
    // A '#' with fewer than six characters after it ends the search, even when an earlier match
    // was skipped by index.
    if (at + 7 > value.size()) return std::nullopt;
    std::uint32_t rgb = 0;
    bool hex = true;
    // Digits are read until the first non-hex one, and such a colour is dropped. A seventh digit
    // is not checked, so "#1234567" yields 0x123456.
    for (std::size_t i = 1; i <= 6 && hex; ++i) {
      const int digit = HexDigit(value[at + i]);
      hex = digit >= 0;
      rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
    }
    // index counts only valid colours. In "linear-gradient(to bottom, #ffffff, #e0e0e0)", index 0
    // gives 0xFFFFFF and index 1 gives 0xE0E0E0.
    if (hex && index-- == 0) return rgb;
  }
  return std::nullopt;
}

const Rule* Find(const std::vector<Rule>& rules, std::string_view selector) {
  for (const Rule& rule : rules) {
    // The match is on the whole trimmed selector: "button:hover" and "button, entry" are not
    // "button".
    if (rule.selector == selector) return &rule;
  }
  return nullptr;
}

// The first rule whose selector list begins with `first`: "window, dialog".
const Rule* FindListStarting(const std::vector<Rule>& rules, std::string_view first) {
  for (const Rule& rule : rules) {
    // A selector without a comma is compared whole. Spacing counts: "window , dialog" gives
    // "window ", which does not match.
    if (rule.selector.substr(0, rule.selector.find(',')) == first) return &rule;
  }
  return nullptr;
}

std::vector<std::string> FamiliesOf(std::string_view value) {
  std::vector<std::string> families;
  // The <= reads the part after the last comma too; empty parts are skipped, so an empty value
  // gives no families.
  for (std::size_t at = 0; at <= value.size();) {
    std::size_t end = value.find(',', at);
    if (end == std::string_view::npos) end = value.size();
    std::string_view family = Trim(value.substr(at, end - at));
    // Matching quotes are stripped: "'Noto Sans', sans-serif" gives Noto Sans, then sans-serif.
    if (family.size() >= 2 && (family.front() == '"' || family.front() == '\'') && family.back() == family.front()) {
      family = family.substr(1, family.size() - 2);
    }
    if (!family.empty()) families.emplace_back(family);
    at = end + 1;
  }
  return families;
}

int PointsOf(std::string_view value) {
  int points = 0;
  std::size_t at = 0;
  // Digits stop once points reaches 1000, and only an exact "pt" after them counts. "12pt" gives
  // 12, "12px" and "12 pt" give 0, and "99999pt" stops at 9999 with "9pt" left over, giving 0.
  for (; at < value.size() && value[at] >= '0' && value[at] <= '9' && points < 1000; ++at)
    points = points * 10 + (value[at] - '0');
  return value.substr(at) == "pt" ? points : 0;
}

}  // namespace

std::optional<SkinLook> LookOf(std::string_view css) {
  const std::string plain = WithoutComments(css);
  const std::vector<Rule> rules = RulesOf(plain);
  const Rule* window = FindListStarting(rules, "window");
  const Rule* button = Find(rules, "button");
  const Rule* entry = Find(rules, "entry");
  if (window == nullptr || button == nullptr || entry == nullptr) return std::nullopt;
  const auto window_bg = ColourIn(ValueOf(window->body, "background-color"));
  const auto window_fg = ColourIn(ValueOf(window->body, "color"));
  const std::string_view gradient = ValueOf(button->body, "background-image");
  const auto top = ColourIn(gradient, 0);
  const auto bottom = ColourIn(gradient, 1);
  const auto button_fg = ColourIn(ValueOf(button->body, "color"));
  const auto border = ColourIn(ValueOf(button->body, "border"));
  const auto entry_bg = ColourIn(ValueOf(entry->body, "background-color"));
  const auto entry_fg = ColourIn(ValueOf(entry->body, "color"));
  if (!window_bg || !window_fg || !top || !bottom || !button_fg || !border || !entry_bg || !entry_fg)
    return std::nullopt;
  // The border colour stands in for the accent and the window background for the header, until the
  // optional rules replace them.
  SkinLook look{*window_bg, *window_fg, *top, *bottom, *button_fg, *border, *entry_bg, *entry_fg, *border, *window_bg};
  if (const Rule* label = Find(rules, "frame > label"))
    look.accent = ColourIn(ValueOf(label->body, "color")).value_or(look.accent);
  if (const Rule* header = Find(rules, "notebook > header")) {
    look.header_bg = ColourIn(ValueOf(header->body, "background-color")).value_or(look.header_bg);
  }
  // A missing font-family gives an empty list and a missing font-size gives 0, and the look is
  // still returned.
  look.font_families = FamiliesOf(ValueOf(window->body, "font-family"));
  look.font_points = PointsOf(ValueOf(window->body, "font-size"));
  return look;
}

}  // namespace skinlib
