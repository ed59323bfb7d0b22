// The page object's and the flows' cases in the Windows build, every
// scripted object taken through our COM document (scripted_route_com.cpp).
// Run under Wine by wine_test.cpp: GoogleTest's own lines, then one line per
// test that left a reference to our objects, and the totals at the end:
//
//   com made M alive N add-refs A releases R

#include <cstdio>

#include <gtest/gtest.h>

#include "com_document.h"

namespace {

// After each test, its fixture gone: every object of ours it made is gone too.
class ReferencesGivenBack final : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo& test) override {
    const long alive = jlz::wintest::CurrentComCounts().live;
    if (alive == 0) return;
    std::printf("com left-alive %s.%s %ld\n", test.test_suite_name(), test.name(), alive);
    ++tests_leaking;
  }
  int tests_leaking = 0;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  auto* check = new ReferencesGivenBack;
  ::testing::UnitTest::GetInstance()->listeners().Append(check);  // the listeners own it
  const int failed = RUN_ALL_TESTS();
  const jlz::wintest::ComCounts counts = jlz::wintest::CurrentComCounts();
  std::printf("com made %ld alive %ld add-refs %ld releases %ld\n", counts.made, counts.live, counts.add_refs,
              counts.releases);
  const bool balanced =
      counts.live == 0 && counts.made + counts.add_refs == counts.releases && check->tests_leaking == 0;
  return failed != 0 || !balanced ? 1 : 0;
}
