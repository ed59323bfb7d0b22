#pragma once
// Server sessions and the accounts they log in to. Both are shared by the
// server's worker threads and lock themselves.

#include <functional>
#include <list>
#include <map>
// <mutex> also brings the clocks and durations; see options.h for why not <chrono>.
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace backoffice {

using TimePoint = std::chrono::steady_clock::time_point;
using Clock = std::function<TimePoint()>;

// Sessions by id. A session lives while it is used at least once per
// timeout; an id that is unknown or has lapsed is as good as none. Ids are
// drawn from the system's random source, and a session takes a new one when
// it logs in, so an id planted or seen before the login is worth nothing
// after it. The table holds at most `capacity` sessions: a request that
// needs a session and has none opens one, so a flood of them would
// otherwise grow it without end; when it is full, the anonymous session
// unused the longest goes, never one holding a captcha not yet used (a user
// between the picture and the login), and a logged-in one only when every
// session is logged in, so that cookieless requests cannot log anyone out
// or spoil a login under way; when no session may go, none is opened.
// Sessions are kept in the order of their last use, anonymous, waiting for
// a login and logged-in apart, so lapsed ones are found at the fronts and
// each request costs constant time (amortised), however many are open.
class SessionStore {
 public:
  static constexpr std::size_t kDefaultCapacity = 10000;

  SessionStore(Clock clock, std::chrono::seconds timeout, std::size_t capacity = kDefaultCapacity);

  struct Opened {
    std::string id;
    bool created;  // a new session: its id must be sent to the browser
  };
  // Resumes the live session `id` and counts this as a use, or opens a new
  // one; an empty id, not created, when the table is full of sessions that
  // may not go.
  Opened Open(std::string_view id);
  // Resumes the live session `id` and counts this as a use; empty text when
  // there is none, and then none is opened.
  std::string Resume(std::string_view id);

  void SetCaptcha(std::string_view id, std::string captcha);
  // Hands out the session's captcha and forgets it: a captcha serves one
  // check only, whatever its outcome. Empty when none was drawn.
  std::string TakeCaptcha(std::string_view id);

  // Logs the session in under a new id, which it returns (empty when there
  // is no session `id`).
  std::string LogIn(std::string_view id, std::string account);
  // The account logged in to this session, or empty text.
  std::string Account(std::string_view id) const;

  std::size_t size() const;

 private:
  struct Session {
    std::string id;
    std::string captcha;
    std::string account;
    TimePoint last_use;
  };
  using Order = std::list<Session>;  // least recently used first
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
  };

  bool Lapsed(const Session& session, TimePoint now) const;
  // The list a session belongs in: logged-in, waiting for a login with its
  // captcha, or anonymous.
  Order& OrderOf(const Session& session) {
    return !session.account.empty() ? logged_in_ : !session.captcha.empty() ? waiting_ : anonymous_;
  }
  // Moves the session to the back of the list its state now puts it in.
  void Requeue(Order& from, Order::iterator session);
  std::string FreshId() const;
  // Drops lapsed sessions from the fronts, then the oldest beyond capacity,
  // anonymous ones first; whether `room` is left.
  bool DropOld(TimePoint now, std::size_t room);
  void Drop(Order& order);
  // The live session `id`, moved to the back of its list as used now.
  Session* Touch(std::string_view id, TimePoint now);
  Session* Find(std::string_view id);
  const Session* Find(std::string_view id) const;

  Clock clock_;
  std::chrono::seconds timeout_;
  std::size_t capacity_;
  mutable std::mutex mutex_;
  Order anonymous_;
  Order waiting_;
  Order logged_in_;
  std::unordered_map<std::string, Order::iterator, IdHash, std::equal_to<>> by_id_;
};

// Accounts and their passwords, byte for byte as they were registered.
class AccountBook {
 public:
  // False when the account exists already.
  bool Add(std::string account, std::string password);
  // Takes back an account just added, when it could not be kept.
  void Remove(std::string_view account);
  bool Matches(std::string_view account, std::string_view password) const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> passwords_;
};

}  // namespace backoffice
