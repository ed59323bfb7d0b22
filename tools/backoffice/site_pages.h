#pragma once
// The back office's working pages: the settings forms that save, the lists
// with paging, search, adding, editing and deleting, the template choice,
// the home panel with the site's figures, and the pages that behave like
// the real world (slow, with outside links, a script dialog, a frame set).
// Every other console address keeps its plain page.

#include <optional>
#include <string>
#include <string_view>

#include "forms.h"
#include "site_store.h"

namespace backoffice {

extern const char kErrorTitle[];
extern const char kSavedNotice[];
extern const char kDeletedNotice[];

struct SiteRequest {
  std::string_view method;  // "GET" or "POST"
  std::string_view script;  // the path after "/User_User/"
  std::string_view target;  // the path and query as asked
  const Params& params;     // the query's and the posted form's
  std::string_view account;
  std::string_view name;  // the page's caption
};

struct SiteAnswer {
  std::string html;
  int delay_ms = 0;  // how long the server works on it before it answers
};

// The page at this address, or nothing when it is a plain console page.
std::optional<SiteAnswer> SitePage(SiteStore& store, const SiteRequest& request);

// The template that the account's site wears, 1 to kTemplateCount.
int SiteTemplateNumber(SiteStore& store, std::string_view account);

}  // namespace backoffice
