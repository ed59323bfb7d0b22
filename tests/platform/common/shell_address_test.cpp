// What reaches the desktop, a box and the log of an address a page chose:
// nothing past a sane length, a mail address without the fields the user
// never sees, and no query string in a log line.

#include <gtest/gtest.h>

#include "platform/common/shell_address.h"

namespace jlz::common {
namespace {

TEST(AddressForDesktop, RefusesLongAddressesAndKeepsOnlyTheMailFieldsAUserSees) {
  struct Case {
    std::string address;
    std::optional<std::string> handed;
  };
  const std::string longest = "http://example.com/" + std::string(kDesktopAddressMaxBytes - 19, 'a');
  const Case cases[] = {
      {"http://example.com/a?b=1#c", "http://example.com/a?b=1#c"},
      {longest, longest},
      {longest + "a", std::nullopt},
      {"http://example.com/?" + std::string(150 * 1024, 'x'), std::nullopt},
      {"mailto:a@example.com", "mailto:a@example.com"},
      {"mailto:a@example.com?subject=Hi&body=Text", "mailto:a@example.com?subject=Hi&body=Text"},
      {"mailto:a@example.com?attach=/etc/passwd", "mailto:a@example.com"},
      {"MAILTO:a@example.com?Attach=~/.ssh/id_rsa&SUBJECT=x&cc=b@example.com&body=y",
       "MAILTO:a@example.com?SUBJECT=x&body=y"},
      {"mailto:a@example.com?subjects=x&body", "mailto:a@example.com?body"},
  };
  // Counts the cases that hold, so that the recorded property reports how many of them did.
  int held = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(AddressForDesktop(c.address), c.handed) << c.address.substr(0, 80);
    // Calls the function a second time; the comparison adds 1 or 0.
    held += AddressForDesktop(c.address) == c.handed;
  }
  // `RecordProperty` writes these key and value pairs into the test's result output beside the
  // pass or fail.
  RecordProperty("fault", "a mailto: address with attach=, cc= and other fields; addresses past 8 KB (common_test)");
  RecordProperty("bound", "the recipient, subject and body only; longer addresses refused");
  RecordProperty("measured",
                 std::to_string(held) + " of " + std::to_string(std::size(cases)) + " addresses handed on so");
}

TEST(WithoutQueries, EveryAddressInALineLosesItsQueryAndIsCut) {
  struct Case {
    std::string line;
    std::string logged;
  };
  // 300 bytes of path, enough to pass the shown length, so the cut is tested.
  const std::string path(300, 'p');
  const Case cases[] = {
      {"no program of the desktop opens http://h/x?token=secret", "no program of the desktop opens http://h/x"},
      {"the page https://h/a#frag could not be loaded: refused", "the page https://h/a could not be loaded: refused"},
      {"from http://a/?t=1 to ftp://b/c?d=2.", "from http://a/ to ftp://b/c"},
      {"mail mailto:x@y?subject=s&body=b done", "mail mailto:x@y done"},
      {"\"http://h/?q\" quoted", "\"http://h/\" quoted"},
      {"http://h/" + path + "?t", "http://h/" + path.substr(0, kShownAddressBytes - 9) + "..."},
      {"no address here? none", "no address here? none"},
      {"", ""},
  };
  int held = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(WithoutQueries(c.line), c.logged) << c.line;
    held += WithoutQueries(c.line) == c.logged;
  }
  RecordProperty("fault", "a log line naming an address with a query (?token=...) (common_test)");
  RecordProperty("bound", "every address in every log line without its query and fragment, cut to 256 bytes");
  RecordProperty("measured", std::to_string(held) + " of " + std::to_string(std::size(cases)) + " lines logged so");
}

}  // namespace
}  // namespace jlz::common
