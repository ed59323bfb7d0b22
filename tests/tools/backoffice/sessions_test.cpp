// The session table: a session lives while it is used, lapses after its
// timeout, and the table stays within its bound however many requests come
// without a cookie, giving up the anonymous session unused the longest.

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
  const std::string id = store.LogIn(store.Open("").id, "jlzdemo");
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

TEST_F(SessionTable, AFloodOfAnonymousSessionsNeverPushesOutALoggedInOne) {
  const std::string owner = store.LogIn(store.Open("").id, "jlzdemo");
  Pass(50);  // the owner reads a page for a while, and the flood comes meanwhile
  for (int i = 0; i < 1000; ++i) store.Open("");
  EXPECT_EQ(store.size(), 100u);
  EXPECT_EQ(store.Account(owner), "jlzdemo");
  EXPECT_FALSE(store.Open(owner).created);
  // When every session is logged in, the one unused the longest goes after all.
  std::vector<std::string> logged_in;
  for (int i = 0; i < 150; ++i) {
    logged_in.push_back(store.LogIn(store.Open("").id, "user" + std::to_string(i)));
  }
  EXPECT_EQ(store.size(), 100u);
  EXPECT_EQ(store.Account(owner), "") << "the owner's session was the oldest logged-in one";
  EXPECT_EQ(store.Account(logged_in.back()), "user149");
  // And it still lapses with time like any other.
  Pass(61);
  EXPECT_TRUE(store.Resume(logged_in.back()).empty());
}

// The login takes the session to a new id: the id it had before (planted
// by another, or seen on the way) is no one's afterwards.
TEST_F(SessionTable, ALoginGivesTheSessionANewId) {
  const std::string before = store.Open("").id;
  store.SetCaptcha(before, "1234");
  const std::string after = store.LogIn(before, "jlzdemo");
  ASSERT_EQ(after.size(), 24u);
  EXPECT_NE(after, before);
  EXPECT_EQ(store.Account(after), "jlzdemo");
  EXPECT_EQ(store.Account(before), "");
  EXPECT_TRUE(store.Resume(before).empty());
  EXPECT_EQ(store.size(), 1u);
  EXPECT_EQ(store.LogIn("NOSUCHSESSION", "jlzdemo"), "");
}

// A user between the captcha and the login post keeps the session however
// many cookieless requests come meanwhile; when only such sessions are
// left, a new request gets none rather than spoiling one of them.
TEST_F(SessionTable, AFloodNeverPushesOutASessionWaitingForItsLogin) {
  const std::string waiting = store.Open("").id;
  store.SetCaptcha(waiting, "1234");
  for (int i = 0; i < 1000; ++i) store.Open("");
  EXPECT_EQ(store.size(), 100u);
  EXPECT_EQ(store.TakeCaptcha(waiting), "1234") << "the waiting session was given up";
  for (int i = 0; i < 150; ++i) store.SetCaptcha(store.Open("").id, "5678");
  EXPECT_EQ(store.size(), 100u);
  const SessionStore::Opened refused = store.Open("");
  EXPECT_TRUE(refused.id.empty() && !refused.created) << "a waiting session made room";
}

TEST_F(SessionTable, ResumingNeverOpensASession) {
  EXPECT_EQ(store.Resume(""), "");
  EXPECT_EQ(store.Resume("NOSUCHSESSIONIDATALLXXXX"), "");
  EXPECT_EQ(store.size(), 0u);
  const std::string id = store.Open("").id;
  Pass(59);
  EXPECT_EQ(store.Resume(id), id);
  Pass(59);
  EXPECT_EQ(store.Resume(id), id) << "resuming counts as a use";
  EXPECT_EQ(store.size(), 1u);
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
