#pragma once
// The demo account's site as the simulator starts it: a company site with a
// few dozen articles, messages, links and members, all in Chinese.

#include <string>
#include <vector>

#include "options.h"
#include "site_store.h"

namespace backoffice {

struct DemoEntry {
  const char* kind;  // the collection's kind
  Values values;
  std::string stamp;  // when it was added
};

Values DemoSettings();
// In the order they were added, oldest first. Every record differs from
// the others of its list in its key (an article's title, a message's author
// and text, a link's address, a member's name), however large the size.
std::vector<DemoEntry> DemoEntries(const DemoSize& size = {});

}  // namespace backoffice
