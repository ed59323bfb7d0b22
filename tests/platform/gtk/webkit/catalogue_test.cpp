// The page object, unchanged, attached to a real view: its catalogue of each
// fixture page matches the page's .expected file, list by list.

#include <fstream>
#include <map>
#include <sstream>

#include "webkit_test_support.h"

namespace jlz::webkit::testing {
namespace {

using page::ElementList;
using page::WebPage;

// The fixture's expected lists: "Name: id id id" per line, "#" for comments.
std::map<std::string, std::string> ReadExpected(const std::string& name) {
  // A missing fixture file opens as a failed stream, so the loop never runs and the map comes back
  // empty, which then fails the comparison against a full catalogue.
  std::ifstream in(std::string(JLZ_WEBKIT_FIXTURES) + "/" + name + ".expected");
  std::map<std::string, std::string> lists;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // For "Forms: f1 f2" the key is "Forms" and the value "f1 f2" once the leading spaces go; a
    // line with no colon gives npos, npos + 1 wraps to 0, so key and value are both the whole
    // line.
    const size_t colon = line.find(':');
    std::string ids = line.substr(colon + 1);
    // A list written with nothing after its colon has only spaces or nothing left;
    // find_first_not_of then gives npos and erase clears it, so "Divs:" expects an empty string.
    ids.erase(0, ids.find_first_not_of(' '));
    lists[line.substr(0, colon)] = ids;
  }
  return lists;
}

std::map<std::string, std::string> Catalogue(WebPage& page) {
  // Pointers to the page's members; the result is compared as a whole map, so every expected file
  // must name all thirteen lists, the empty ones included.
  const std::pair<const char*, ElementList WebPage::*> lists[] = {
      {"Divs", &WebPage::Divs},       {"Buttons", &WebPage::Buttons},       {"Tables", &WebPage::Tables},
      {"Radios", &WebPage::Radios},   {"Checkboxes", &WebPage::Checkboxes}, {"TextInputs", &WebPage::TextInputs},
      {"Selects", &WebPage::Selects}, {"Links", &WebPage::Links},           {"HiddenInputs", &WebPage::HiddenInputs},
      {"Images", &WebPage::Images},   {"TextAreas", &WebPage::TextAreas},   {"Frames", &WebPage::Frames},
      {"Forms", &WebPage::Forms},
  };
  std::map<std::string, std::string> found;
  for (const auto& [name, list] : lists) {
    // Frames are matched by their name attribute, every other list by id.
    found[name] = IdsOf(page.*list, list == &WebPage::Frames ? "name" : "id");
  }
  return found;
}

class CatalogueTest : public BrowserTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CatalogueTest, MatchesTheFixturesExpectedLists) {
  PageServer server;
  server.Start();
  const std::string name = GetParam();
  const WindowHandle browser = OpenBrowser(server.Url("/" + name + ".html"));
  ASSERT_TRUE(WaitForPage(browser));
  // Frames load after their parent: give them their time.
  PumpFor(300);
  ASSERT_TRUE(page->AttachToWindow(TopWindow()));
  EXPECT_EQ(Catalogue(*page), ReadExpected(name));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CatalogueTest, ::testing::Values("mixed", "frameset", "iframes", "empty"));

TEST_F(CatalogueTest, AttachingAgainGivesTheSameListsAndACatalogueTwiceDoublesThem) {
  PageServer server;
  server.Start();
  const WindowHandle browser = OpenBrowser(server.Url("/mixed.html"));
  ASSERT_TRUE(WaitForPage(browser));
  ASSERT_TRUE(page->AttachToWindow(browser));
  const auto first = Catalogue(*page);
  ASSERT_TRUE(page->AttachToWindow(browser));
  EXPECT_EQ(Catalogue(*page), first);
  // A catalogue run on an attached page adds to the lists already held, while attaching again
  // starts them afresh, as the two comparisons above show.
  page->CatalogueElements();
  EXPECT_EQ(IdsOf(page->Forms), "f1 f2 f1 f2");
}

}  // namespace
}  // namespace jlz::webkit::testing
