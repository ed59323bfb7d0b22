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

void SessionStore::DropOld(TimePoint now, std::size_t room) {
  while (!order_.empty() && (Lapsed(order_.front(), now) || order_.size() + room > capacity_)) {
    by_id_.erase(order_.front().id);
    order_.pop_front();
  }
}

SessionStore::Session* SessionStore::Find(std::string_view id) {
  const auto found = by_id_.find(id);
  return found != by_id_.end() ? &*found->second : nullptr;
}

const SessionStore::Session* SessionStore::Find(std::string_view id) const {
  const auto found = by_id_.find(id);
  return found != by_id_.end() ? &*found->second : nullptr;
}

SessionStore::Opened SessionStore::Open(std::string_view id) {
  const TimePoint now = clock_();
  std::lock_guard lock(mutex_);
  // Every use sweeps what has lapsed; only the front can have.
  DropOld(now, 0);
  if (const auto found = by_id_.find(id); found != by_id_.end()) {
    found->second->last_use = now;
    order_.splice(order_.end(), order_, found->second);
    return {found->second->id, false};
  }
  DropOld(now, 1);
  std::uniform_int_distribution<int> letter('A', 'Z');
  std::string fresh;
  do {
    fresh.clear();
    for (int i = 0; i < kIdLength; ++i) fresh += static_cast<char>(letter(rng_));
  } while (by_id_.contains(fresh));
  order_.push_back(Session{fresh, {}, {}, now});
  by_id_.emplace(fresh, std::prev(order_.end()));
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
  if (Session* session = Find(id)) session->account = std::move(account);
}

std::string SessionStore::Account(std::string_view id) const {
  std::lock_guard lock(mutex_);
  const Session* session = Find(id);
  return session != nullptr ? session->account : std::string();
}

std::size_t SessionStore::size() const {
  std::lock_guard lock(mutex_);
  return order_.size();
}

bool AccountBook::Add(std::string account, std::string password) {
  std::lock_guard lock(mutex_);
  return passwords_.emplace(std::move(account), std::move(password)).second;
}

bool AccountBook::Matches(std::string_view account, std::string_view password) const {
  std::lock_guard lock(mutex_);
  auto it = passwords_.find(account);
  return it != passwords_.end() && it->second == password;
}

}  // namespace backoffice
