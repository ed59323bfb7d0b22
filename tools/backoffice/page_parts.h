#pragma once
// Pieces that the working pages share: the page's frame with its title and
// heading, notices, the error page, and link addresses with their queries.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "site_pages.h"

namespace backoffice {

// The page's title, as every console page has it: its caption, " - ", and
// the address after "/User_User/".
std::string PageTitle(const SiteRequest& request);
// A whole page: head, heading (the title), `notice` in green when not empty, `body`, foot.
std::string WorkingPage(const SiteRequest& request, std::string_view notice, std::string_view body);
// The server's error page: what was wrong, and the way back. Nothing was saved.
std::string ErrorPage(const std::vector<std::string>& messages);
// The error page for a change that the data file did not take: nothing was
// saved, in the file or in memory.
std::string NotSavedPage(const SiteStore& store);

// `script` with the query made of `pairs` whose values are not empty,
// percent-encoded, as an HTML attribute value.
std::string LinkTo(std::string_view script, const std::vector<std::pair<std::string, std::string>>& pairs);

// The current local time as the back office writes it: "2010-05-12 14:30".
std::string NowStamp();

}  // namespace backoffice
