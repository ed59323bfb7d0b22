#include "sessions.h"

#include <iterator>
#include <utility>

namespace backoffice {

namespace {

// Session ids look like the classic ones: 24 capital letters.
constexpr int kIdLength = 24;

}  // namespace

SessionStore::SessionStore(Clock clock, std::chrono::seconds timeout, std::size_t capacity)
    : clock_(std::move(clock)),
      timeout_(timeout),
      capacity_(capacity > 0 ? capacity : 1),
      rng_(std::random_device{}()) {}

bool SessionStore::Lapsed(const Session& session, TimePoint now) const {
  return now - session.last_use > timeout_;
}

void SessionStore::Drop(Order& order) {
  by_id_.erase(order.front().id);
  order.pop_front();
}

void SessionStore::DropOld(TimePoint now, std::size_t room) {
  for (Order* order : {&anonymous_, &logged_in_}) {
    while (!order->empty() && Lapsed(order->front(), now)) Drop(*order);
  }
  while (!by_id_.empty() && by_id_.size() + room > capacity_) Drop(anonymous_.empty() ? logged_in_ : anonymous_);
}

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
  if (Lapsed(*found->second, now)) {
    OrderOf(*found->second).erase(found->second);
    by_id_.erase(found);
    return nullptr;
  }
  found->second->last_use = now;
  Order& order = OrderOf(*found->second);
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
  DropOld(now, 1);
  std::uniform_int_distribution<int> letter('A', 'Z');
  std::string fresh;
  do {
    fresh.clear();
    for (int i = 0; i < kIdLength; ++i) fresh += static_cast<char>(letter(rng_));
  } while (by_id_.contains(fresh));
  anonymous_.push_back(Session{fresh, {}, {}, now});
  by_id_.emplace(fresh, std::prev(anonymous_.end()));
  return {fresh, true};
}

void SessionStore::SetCaptcha(std::string_view id, std::string captcha) {
  std::lock_guard lock(mutex_);
  if (Session* session = Find(id)) session->captcha = std::move(captcha);
}

std::string SessionStore::TakeCaptcha(std::string_view id) {
  std::lock_guard lock(mutex_);
  Session* session = Find(id);
  return session != nullptr ? std::exchange(session->captcha, std::string()) : std::string();
}

void SessionStore::LogIn(std::string_view id, std::string account) {
  std::lock_guard lock(mutex_);
  const auto found = by_id_.find(id);
  if (found == by_id_.end()) return;
  // Into the other list when it changes lists, keeping its last use: the
  // logged-in list stays in order because this session was just used.
  Order& from = OrderOf(*found->second);
  found->second->account = std::move(account);
  Order& to = OrderOf(*found->second);
  to.splice(to.end(), from, found->second);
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
  return passwords_.emplace(std::move(account), std::move(password)).second;
}

void AccountBook::Remove(std::string_view account) {
  std::lock_guard lock(mutex_);
  if (auto it = passwords_.find(account); it != passwords_.end()) passwords_.erase(it);
}

bool AccountBook::Matches(std::string_view account, std::string_view password) const {
  std::lock_guard lock(mutex_);
  auto it = passwords_.find(account);
  return it != passwords_.end() && it->second == password;
}

}  // namespace backoffice
