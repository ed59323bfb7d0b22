#pragma once
// What the back office keeps, as data: for each list its console command,
// its list page, its add page, how a record's edit page is reached and the
// fields that tell two records apart; and the settings pages. Another
// server's pages are a change of this table, not of the code. The fields
// themselves are never written here: they are read from the server's forms.

#include <span>
#include <string_view>

namespace jlz::site_content {

enum class ListKind {
  Records,   // a list of records with paging, an add form and an edit form per record
  Settings,  // one record spread over several pages, each a form that saves itself
};

struct ContentList {
  std::string_view name;     // the file's name without ".csv", and the key in the JSON
  std::string_view command;  // the console command that shows the list
  ListKind kind;
  // Paths under the back office's address.
  std::string_view list_page;  // the first page of the list (Records)
  std::string_view add_page;   // the form that adds one record (Records)
  // A link of the list whose address holds this text opens a record's edit page.
  std::string_view edit_link;
  // The fields whose values together tell two records apart (names, as in the form).
  std::span<const std::string_view> key_fields;
  std::span<const std::string_view> settings_pages;  // (Settings)
};

// What the server's answers look like, whatever the list.
struct ServerWords {
  std::string_view list_table;         // the id of the table that lists the records
  std::string_view next_page;          // the caption of the link to a list's next page
  std::string_view login_title;        // the page a lapsed session is sent to
  std::string_view error_title;        // a refused form: its reasons are the page's list items
  std::string_view reason_tag;         // the tag of those list items
  std::string_view saved_notice;       // the text of an accepted form's answer
  std::string_view unreachable_title;  // our own page for an address that could not be loaded
  // The longest value sent for a field whose form sets no limit: the server
  // takes posts of a bounded size, and a refusal before sending says why.
  int largest_value_bytes;
};

std::span<const ContentList> ContentLists();
const ContentList* FindContentList(std::string_view name);
const ServerWords& Words();

}  // namespace jlz::site_content
