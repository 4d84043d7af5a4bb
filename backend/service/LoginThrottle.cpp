/*
 * Keeps two sliding windows of times, failures by account and attempts by address, under one
 * mutex. Admit comes before the password check, and its outcome is then reported through
 * RecordFailure or RecordSuccess. Times are appended in call order, and Expire trims from the
 * front, so callers should pass a clock that does not run backwards.
 */
#include "backend/service/LoginThrottle.h"

namespace hw::backend {

void LoginThrottle::Expire(Times& times, std::int64_t nowMillis, int windowSeconds) {
  const std::int64_t oldest = nowMillis - static_cast<std::int64_t>(windowSeconds) * 1000;
  while (!times.empty() && times.front() <= oldest) times.pop_front();
}

// Forgets quiet accounts and addresses now and then, so the maps stay as big as the recent traffic.
void LoginThrottle::Sweep(std::int64_t nowMillis) {
  if (nowMillis - lastSweep_ < 60000) return;
  lastSweep_ = nowMillis;
  for (auto* map : {&failures_, &attempts_}) {
    const int window = map == &failures_ ? limits_.accountWindowSeconds : limits_.addressWindowSeconds;
    for (auto it = map->begin(); it != map->end();) {
      Expire(it->second, nowMillis, window);
      it = it->second.empty() ? map->erase(it) : std::next(it);
    }
  }
}

bool LoginThrottle::Admit(const std::string& account, const std::string& address, std::int64_t nowMillis) {
  std::lock_guard lock(mutex_);
  // Must come before the reference below is taken, since sweeping can erase map entries.
  Sweep(nowMillis);
  Times& fromAddress = attempts_[address];
  Expire(fromAddress, nowMillis, limits_.addressWindowSeconds);
  if (static_cast<int>(fromAddress.size()) >= limits_.attemptsPerAddress) return false;
  // Counted before the account check, so an attempt on a held-off account still uses up the
  // address's allowance.
  fromAddress.push_back(nowMillis);
  if (auto it = failures_.find(account); it != failures_.end()) {
    Expire(it->second, nowMillis, limits_.accountWindowSeconds);
    if (static_cast<int>(it->second.size()) >= limits_.failuresPerAccount) return false;
  }
  return true;
}

void LoginThrottle::RecordFailure(const std::string& account, std::int64_t nowMillis) {
  std::lock_guard lock(mutex_);
  failures_[account].push_back(nowMillis);
}

void LoginThrottle::RecordSuccess(const std::string& account) {
  std::lock_guard lock(mutex_);
  failures_.erase(account);
}

}  // namespace hw::backend
