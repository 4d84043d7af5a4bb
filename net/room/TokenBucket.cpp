/*
 * Decides by comparing the caller's times with stored ones, reading no clock, so each object needs
 * its times from one steady source.
 */
#include "net/room/TokenBucket.h"

#include <algorithm>

namespace hw::net {

bool TokenBucket::Take(double now) {
  if (now > last_) {
    // With rate 10, burst 20 and 5 tokens left, half a second gives 10.
    tokens_ = std::min(burst_, tokens_ + (now - last_) * rate_);
    last_ = now;
  }
  if (tokens_ < 1.0) return false;
  tokens_ -= 1.0;
  return true;
}

bool StrikeCounter::Strike(double now) {
  times_.push_back(now);
  while (!times_.empty() && times_.front() <= now - window_) times_.pop_front();
  return static_cast<int>(times_.size()) >= limit_;
}

LogQuota::Admission LogQuota::Admit(double now) {
  if (now - windowStart_ >= window_) {
    windowStart_ = now;
    written_ = 0;
  }
  if (written_ >= limit_) {
    ++suppressed_;
    return {};
  }
  ++written_;
  return {true, TakeSuppressed()};
}

int LogQuota::TakeSuppressed() {
  const int n = suppressed_;
  suppressed_ = 0;
  return n;
}

}  // namespace hw::net
