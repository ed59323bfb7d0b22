#pragma once
// What a site owner manages in the back office, as data: the fields of the
// settings pages, and the lists (articles, messages, links, members) with
// their columns. The pages, the checks and the store all read these tables.

#include <span>
#include <string_view>

namespace backoffice {

enum class FieldKind {
  kText,        // one-line text input
  kAddress,     // one-line text input holding an http:// or https:// address
  kTextArea,    // multi-line text
  kSelect,      // one of `options`, from a drop-down list
  kRadio,       // one of `options`, from radio buttons
  kCheckboxes,  // any of `options`, stored joined by ","
  kStamp,       // the time an entry was added: set by the server, never posted
};

struct Field {
  const char* key;    // the input's name, and the key it is stored under
  const char* label;  // the caption beside it
  FieldKind kind;
  int max_bytes;  // the longest accepted value in GBK bytes (0: no text is typed)
  bool required;
  std::span<const char* const> options;  // the choices of a select, radio or checkbox field
};

// One settings page of the "设置管理" group: its script and the settings it edits.
struct SettingsPage {
  const char* script;
  std::span<const char* const> keys;
};

// A way to order a list: the value of its sort parameter, and the field.
struct ListSort {
  const char* value;
  const char* key;
  const char* label;
};

// A list the site owner keeps: shown 20 rows a page, searched, added to,
// edited and deleted from.
struct Collection {
  const char* kind;                      // the name it is stored under
  const char* script;                    // the page that manages it
  const char* item;                      // what one entry is called, e.g. "文章"
  std::span<const Field> fields;         // in form order; a kStamp field is filled in by the server
  std::span<const char* const> columns;  // the keys shown in the list, in column order
  std::span<const ListSort> sorts;       // orders the list offers; empty: newest first
};

inline constexpr int kRowsPerPage = 20;

// Every setting, in the order the site-settings page shows them.
std::span<const Field> SettingFields();
const Field* FindSettingField(std::string_view key);
// The settings pages, and the one whose script is `script` (without regard to case).
std::span<const SettingsPage> SettingsPages();
const SettingsPage* FindSettingsPage(std::string_view script);

std::span<const Collection> Collections();
const Collection* FindCollection(std::string_view script);
const Collection& CollectionOfKind(std::string_view kind);

// The templates a site can wear: numbered 1 to kTemplateCount, each with a
// name and the colours its pictures and the top bar are drawn in.
inline constexpr int kTemplateCount = 12;
struct SiteTemplate {
  const char* name;
  unsigned header_rgb;
  unsigned accent_rgb;
};
const SiteTemplate& TemplateAt(int number);  // 1-based; the first for a number out of range

}  // namespace backoffice
