// A request to the back-office simulator's working pages: its address and
// query, and a posted form, read as the server reads them and answered by
// the pages of a logged-in demo site. Whatever comes in, a page saves only
// what its own checks accept.
//
// Input: the first line is the address after the host ("/User_User/...?..."),
// and everything after it, when there is a line break, is a posted
// form body ("a=1&b=2"); without one the request is a GET.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <httplib.h>

#include "console_pages.h"
#include "forms.h"
#include "site_pages.h"
#include "site_store.h"
#include "text.h"

namespace {

using backoffice::Collection;
using backoffice::Entry;
using backoffice::Field;
using backoffice::FieldKind;

constexpr std::string_view kRoot = "/User_User/";
constexpr char kAccount[] = "jlzdemo";

struct Snapshot {
  std::map<std::string, std::string> settings;
  std::map<std::string, std::map<int, backoffice::Values>> lists;
};

Snapshot Take(backoffice::SiteStore& store) {
  Snapshot snapshot;
  for (const Field& field : backoffice::SettingFields())
    snapshot.settings[field.key] = store.Setting(kAccount, field.key);
  for (const Collection& collection : backoffice::Collections()) {
    for (const Entry& entry : store.Entries(kAccount, collection))
      snapshot.lists[collection.kind][entry.id] = entry.values;
  }
  return snapshot;
}

// Every value that changed is one that the field's own check accepts.
void CheckChanges(const Snapshot& before, const Snapshot& after) {
  for (const auto& [key, value] : after.settings) {
    if (value != before.settings.at(key) &&
        !backoffice::CheckField(*backoffice::FindSettingField(key), value).empty()) {
      __builtin_trap();
    }
  }
  for (const Collection& collection : backoffice::Collections()) {
    const auto& old_list =
        before.lists.contains(collection.kind) ? before.lists.at(collection.kind) : std::map<int, backoffice::Values>{};
    if (!after.lists.contains(collection.kind)) continue;
    for (const auto& [id, values] : after.lists.at(collection.kind)) {
      const auto old_entry = old_list.find(id);
      for (const Field& field : collection.fields) {
        if (field.kind == FieldKind::kStamp) continue;
        const auto value = values.find(field.key);
        const std::string now = value != values.end() ? value->second : std::string();
        const bool changed = old_entry == old_list.end() || !old_entry->second.contains(field.key) ||
                             old_entry->second.at(field.key) != now;
        if (changed && !backoffice::CheckField(field, now).empty()) __builtin_trap();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  const std::string target(input.substr(0, line_end));
  const bool post = line_end != std::string_view::npos;
  const std::string body = post ? std::string(input.substr(line_end + 1)) : std::string();

  // As the server splits and decodes what it reads.
  const std::size_t mark = target.find('?');
  const std::string path = httplib::detail::decode_url(target.substr(0, mark), false);
  backoffice::Params params;
  if (mark != std::string::npos) httplib::detail::parse_query_text(target.substr(mark + 1), params);
  if (post) httplib::detail::parse_query_text(body, params);

  const std::string_view query =
      mark == std::string::npos ? std::string_view() : std::string_view(target).substr(mark + 1);
  (void)backoffice::ConsolePageName(path, query);
  if (!path.starts_with(kRoot)) return 0;
  const std::string_view script = std::string_view(path).substr(kRoot.size());
  std::string_view name = backoffice::ConsolePageName(path, query);
  if (name.empty()) name = "page";

  backoffice::SiteStore store;
  store.SeedDemo(kAccount);
  const Snapshot before = Take(store);
  const backoffice::SiteRequest request{post ? "POST" : "GET", script, target, params, kAccount, name};
  (void)backoffice::SitePage(store, request);
  CheckChanges(before, Take(store));
  return 0;
}
