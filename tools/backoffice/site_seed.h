#pragma once
// The demo account's site as the simulator starts it: a company site with a
// few dozen articles, messages, links and members, all in Chinese.

#include <string>
#include <vector>

#include "site_store.h"

namespace backoffice {

struct DemoEntry {
  const char* kind;  // the collection's kind
  Values values;
  std::string stamp;  // when it was added
};

Values DemoSettings();
// In the order they were added, oldest first.
std::vector<DemoEntry> DemoEntries();

}  // namespace backoffice
