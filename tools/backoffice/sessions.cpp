/*
 * Implements the session table and the account book declared alongside. Each public SessionStore
 * call except the constructor locks the one mutex. Calls that count as a use read the clock first,
 * then run Touch, which sweeps lapsed sessions off the list fronts and moves the found session to
 * the back of its list. Open then makes room with DropOld before it inserts. A session sits in
 * exactly one of three lists, chosen by OrderOf from its account and captcha, and by_id_ maps each
 * id to its list node, so any change to the account or captcha must be followed by Requeue from
 * the list computed before the change.
 */
#include "sessions.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace backoffice {

namespace {

// Session ids look like the classic ones: 24 capital letters, some 112 bits.
constexpr std::size_t kIdLength = 24;
// With 26 letters, kUnbiasedBytes is 256 / 26 * 26 = 234: bytes 0 to 233 map nine times onto each
// letter, and the 22 bytes from 234 up are skipped.
constexpr int kLetters = 26;
// Bytes at or above this would make the first letters likelier.
constexpr unsigned kUnbiasedBytes = 256 / kLetters * kLetters;

// Loops because getrandom may return fewer bytes than asked; an interrupted call is retried and
// any other failure throws, so callers never get a partly filled buffer.
void FillRandom(unsigned char* bytes, std::size_t count) {
  for (std::size_t done = 0; done < count;) {
    const ssize_t n = ::getrandom(bytes + done, count - done, 0);
    if (n < 0 && errno != EINTR) throw std::runtime_error("no random source for session ids");
    if (n > 0) done += static_cast<std::size_t>(n);
  }
}

}  // namespace

// A capacity of 0 is raised to 1, so DropOld's room check can always be met by dropping sessions.
SessionStore::SessionStore(Clock clock, std::chrono::seconds timeout, std::size_t capacity)
    : clock_(std::move(clock)), timeout_(timeout), capacity_(capacity > 0 ? capacity : 1) {}

// Draws 64 bytes at a time and turns each accepted byte into a letter, e.g. byte 27 gives 'A' + 1
// = 'B'; about 91% of bytes are accepted, so one round usually fills all 24, and the loop draws
// again when it does not.
std::string SessionStore::FreshId() const {
  std::string id;
  while (id.size() < kIdLength) {
    std::array<unsigned char, 64> bytes;
    FillRandom(bytes.data(), bytes.size());
    for (const unsigned char byte : bytes) {
      if (byte < kUnbiasedBytes && id.size() < kIdLength) id += static_cast<char>('A' + byte % kLetters);
    }
  }
  return id;
}

void SessionStore::Requeue(Order& from, Order::iterator session) {
  Order& to = OrderOf(*session);
  to.splice(to.end(), from, session);
}

// Strictly greater: a session used exactly one timeout ago is still live.
bool SessionStore::Lapsed(const Session& session, TimePoint now) const {
  return now - session.last_use > timeout_;
}

// Erases the map entry while the front node, and so its id, still exists.
void SessionStore::Drop(Order& order) {
  by_id_.erase(order.front().id);
  order.pop_front();
}

// Fronts alone suffice while each list keeps last-use order. With room 1 and a full table of
// 10000, this drops one session so that 10000 + 1 no longer exceeds capacity. It fails only when
// anonymous_ is empty and waiting_ is not, which leaves captcha holders and logged-in sessions
// alone.
bool SessionStore::DropOld(TimePoint now, std::size_t room) {
  for (Order* order : {&anonymous_, &waiting_, &logged_in_}) {
    while (!order->empty() && Lapsed(order->front(), now)) Drop(*order);
  }
  while (!by_id_.empty() && by_id_.size() + room > capacity_) {
    if (!anonymous_.empty()) {
      Drop(anonymous_);
    } else if (waiting_.empty()) {
      Drop(logged_in_);
    } else {
      return false;
    }
  }
  return true;
}

// Plain lookups: neither checks for lapse nor counts as a use, so Account reads without sweeping
// or moving anything.
SessionStore::Session* SessionStore::Find(std::string_view id) {
  const auto found = by_id_.find(id);
  return found != by_id_.end() ? &*found->second : nullptr;
}

const SessionStore::Session* SessionStore::Find(std::string_view id) const {
  const auto found = by_id_.find(id);
  return found != by_id_.end() ? &*found->second : nullptr;
}

SessionStore::Session* SessionStore::Touch(std::string_view id, TimePoint now) {
  // Every use sweeps what has lapsed; only the fronts can have.
  DropOld(now, 0);
  const auto found = by_id_.find(id);
  if (found == by_id_.end()) return nullptr;
  // The sweep stops at the first live front, so a lapsed session further back is removed here from
  // both its list and the map.
  if (Lapsed(*found->second, now)) {
    OrderOf(*found->second).erase(found->second);
    by_id_.erase(found);
    return nullptr;
  }
  found->second->last_use = now;
  Order& order = OrderOf(*found->second);
  // Splicing within one list keeps the node, so the iterator held in by_id_ stays valid.
  order.splice(order.end(), order, found->second);
  return &*found->second;
}

std::string SessionStore::Resume(std::string_view id) {
  const TimePoint now = clock_();
  std::lock_guard lock(mutex_);
  const Session* session = Touch(id, now);
  return session != nullptr ? session->id : std::string();
}

SessionStore::Opened SessionStore::Open(std::string_view id) {
  const TimePoint now = clock_();
  std::lock_guard lock(mutex_);
  if (const Session* session = Touch(id, now)) return {session->id, false};
  // Reached only for an unknown or lapsed id; the new session needs one free place, and without it
  // nothing is opened.
  if (!DropOld(now, 1)) return {{}, false};
  std::string fresh;
  do {
    fresh = FreshId();
  } while (by_id_.contains(fresh));
  // No captcha and no account, so anonymous_ is the list OrderOf would pick.
  anonymous_.push_back(Session{fresh, {}, {}, now});
  by_id_.emplace(fresh, std::prev(anonymous_.end()));
  return {fresh, true};
}

// A session that changes lists keeps its last use: the list it goes to
// stays in order because the session was just used, by this request.
void SessionStore::SetCaptcha(std::string_view id, std::string captcha) {
  std::lock_guard lock(mutex_);
  const auto found = by_id_.find(id);
  if (found == by_id_.end()) return;
  // from must be taken before the captcha changes, since OrderOf afterwards names the destination
  // list.
  Order& from = OrderOf(*found->second);
  found->second->captcha = std::move(captcha);
  Requeue(from, found->second);
}

std::string SessionStore::TakeCaptcha(std::string_view id) {
  std::lock_guard lock(mutex_);
  const auto found = by_id_.find(id);
  if (found == by_id_.end()) return {};
  Order& from = OrderOf(*found->second);
  // Leaves the captcha empty, so a session without an account moves back to anonymous_, and a
  // second take gets empty text.
  std::string captcha = std::exchange(found->second->captcha, std::string());
  Requeue(from, found->second);
  return captcha;
}

std::string SessionStore::LogIn(std::string_view id, std::string account) {
  std::lock_guard lock(mutex_);
  const auto found = by_id_.find(id);
  if (found == by_id_.end()) return {};
  const Order::iterator session = found->second;
  // The old id's entry goes first, so the old id finds nothing from here on, while the list node
  // and its iterator are kept.
  by_id_.erase(found);
  do {
    session->id = FreshId();
  } while (by_id_.contains(session->id));
  by_id_.emplace(session->id, session);
  // from is read before the account is set; after that, OrderOf gives logged_in_.
  Order& from = OrderOf(*session);
  session->account = std::move(account);
  Requeue(from, session);
  return session->id;
}

std::string SessionStore::Account(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const Session* session = Find(id);
  return session != nullptr ? session->account : std::string();
}

std::size_t SessionStore::size() const {
  std::lock_guard lock(mutex_);
  return by_id_.size();
}

bool AccountBook::Add(std::string account, std::string password) {
  std::lock_guard lock(mutex_);
  // emplace never overwrites: a second Add of the same account keeps the first password.
  return passwords_.emplace(std::move(account), std::move(password)).second;
}

void AccountBook::Remove(std::string_view account) {
  std::lock_guard lock(mutex_);
  if (auto it = passwords_.find(account); it != passwords_.end()) passwords_.erase(it);
}

bool AccountBook::Matches(std::string_view account, std::string_view password) const {
  std::lock_guard lock(mutex_);
  auto it = passwords_.find(account);
  // Exact byte comparison with the stored password; an unknown account never matches.
  return it != passwords_.end() && it->second == password;
}

}  // namespace backoffice
