#include "sessions.h"

#include <utility>

namespace backoffice {

namespace {

// Session ids look like the classic ones: 24 capital letters.
constexpr int kIdLength = 24;

}  // namespace

SessionStore::SessionStore(Clock clock, std::chrono::seconds timeout)
    : clock_(std::move(clock)), timeout_(timeout), rng_(std::random_device{}()) {}

bool SessionStore::Lapsed(const Session& session, TimePoint now) const {
  return now - session.last_use > timeout_;
}

void SessionStore::DropLapsed(TimePoint now) {
  std::erase_if(sessions_, [&](const auto& entry) { return Lapsed(entry.second, now); });
}

SessionStore::Opened SessionStore::Open(std::string_view id) {
  const TimePoint now = clock_();
  std::lock_guard lock(mutex_);
  if (auto it = sessions_.find(id); it != sessions_.end()) {
    if (!Lapsed(it->second, now)) {
      it->second.last_use = now;
      return {it->first, false};
    }
    sessions_.erase(it);
  }
  // Lapsed sessions are swept whenever a new one opens, which keeps the table
  // as small as the number of live browsers.
  DropLapsed(now);
  std::uniform_int_distribution<int> letter('A', 'Z');
  std::string fresh;
  do {
    fresh.clear();
    for (int i = 0; i < kIdLength; ++i) fresh += static_cast<char>(letter(rng_));
  } while (sessions_.contains(fresh));
  sessions_.emplace(fresh, Session{{}, {}, now});
  return {fresh, true};
}

void SessionStore::SetCaptcha(std::string_view id, std::string captcha) {
  std::lock_guard lock(mutex_);
  if (auto it = sessions_.find(id); it != sessions_.end()) it->second.captcha = std::move(captcha);
}

std::string SessionStore::TakeCaptcha(std::string_view id) {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return {};
  return std::exchange(it->second.captcha, std::string());
}

void SessionStore::LogIn(std::string_view id, std::string account) {
  std::lock_guard lock(mutex_);
  if (auto it = sessions_.find(id); it != sessions_.end()) it->second.account = std::move(account);
}

std::string SessionStore::Account(std::string_view id) const {
  std::lock_guard lock(mutex_);
  auto it = sessions_.find(id);
  return it == sessions_.end() ? std::string() : it->second.account;
}

std::size_t SessionStore::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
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
