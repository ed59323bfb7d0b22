// The session table: a session lives while it is used, lapses after its
// timeout, and the table stays within its bound however many requests come
// without a cookie, giving up the session unused the longest.

#include "sessions.h"

#include <gtest/gtest.h>

#include <vector>

namespace backoffice {
namespace {

class SessionTable : public ::testing::Test {
 protected:
  TimePoint now{};
  SessionStore store{[this] { return now; }, std::chrono::seconds(60), 100};

  void Pass(int seconds) { now += std::chrono::seconds(seconds); }
};

TEST_F(SessionTable, ASessionLivesWhileUsedAndLapsesAfterItsTimeout) {
  const std::string id = store.Open("").id;
  store.LogIn(id, "jlzdemo");
  Pass(59);
  EXPECT_FALSE(store.Open(id).created);
  Pass(59);
  EXPECT_EQ(store.Account(id), "jlzdemo");  // the use above renewed it
  Pass(2);
  const SessionStore::Opened again = store.Open(id);
  EXPECT_TRUE(again.created);
  EXPECT_NE(again.id, id);
  EXPECT_EQ(store.Account(id), "");
  EXPECT_EQ(store.size(), 1u);
}

TEST_F(SessionTable, CookielessRequestsNeverGrowItBeyondItsBound) {
  const std::string kept = store.Open("").id;
  store.SetCaptcha(kept, "1234");
  std::vector<std::string> opened;
  for (int i = 0; i < 1000; ++i) {
    opened.push_back(store.Open("").id);
    if (i % 10 == 0) store.Open(kept);  // a browser that keeps using its session
    EXPECT_LE(store.size(), 100u);
  }
  EXPECT_EQ(store.size(), 100u);
  EXPECT_FALSE(store.Open(kept).created) << "the session in use was given up";
  EXPECT_EQ(store.TakeCaptcha(kept), "1234");
  EXPECT_TRUE(store.Open(opened.front()).created) << "the oldest unused session stayed";
  EXPECT_FALSE(store.Open(opened.back()).created);
}

TEST_F(SessionTable, LapsedSessionsGoWithoutANewOneOpening) {
  for (int i = 0; i < 50; ++i) store.Open("");
  Pass(30);
  const std::string recent = store.Open("").id;
  Pass(31);
  EXPECT_FALSE(store.Open(recent).created);
  EXPECT_EQ(store.size(), 1u);
}

}  // namespace
}  // namespace backoffice
