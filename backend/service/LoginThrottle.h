#pragma once
// Holds off password guessing: per account, `failuresPerAccount` wrong
// passwords within the window stop further attempts for that account until
// the oldest failure leaves the window; per address, at most
// `attemptsPerAddress` attempts (right or wrong, sign-in or registration)
// within its window. Kept in memory: each backend process counts its own
// traffic, so N processes behind one address allow N times as much.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "backend/service/ServiceSettings.h"

namespace hw::backend {

class LoginThrottle {
 public:
  explicit LoginThrottle(SignInLimits limits) : limits_(limits) {}
  /// Counts the attempt for the address; false when the account or the address is held off.
  bool Admit(const std::string& account, const std::string& address, std::int64_t nowMillis);
  void RecordFailure(const std::string& account, std::int64_t nowMillis);
  void RecordSuccess(const std::string& account);

 private:
  using Times = std::deque<std::int64_t>;
  static void Expire(Times& times, std::int64_t nowMillis, int windowSeconds);
  void Sweep(std::int64_t nowMillis);

  SignInLimits limits_;
  std::mutex mutex_;
  std::unordered_map<std::string, Times> failures_;
  std::unordered_map<std::string, Times> attempts_;
  std::int64_t lastSweep_ = 0;
};

}  // namespace hw::backend
