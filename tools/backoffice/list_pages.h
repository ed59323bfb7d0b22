#pragma once

#include <string>

#include "site_pages.h"

namespace backoffice {

// The page of `collection` that the request asks for: the list (searched,
// ordered, one page of it), the form to add or edit an entry, the question
// before a deletion, or the list again after a save or a deletion.
std::string CollectionPage(SiteStore& store, const SiteRequest& request, const Collection& collection);

}  // namespace backoffice
