#pragma once
// Per-client flood control: a token bucket for the message rate and a sliding
// count of strikes (messages dropped as malformed, oversized or over rate).
#include <deque>

namespace hw::net {

class TokenBucket {
 public:
  TokenBucket(double ratePerSecond, double burst, double now)
      : rate_(ratePerSecond), burst_(burst), tokens_(burst), last_(now) {}
  /// Takes one token if there is one.
  bool Take(double now);

 private:
  double rate_;   ///< [Limit: > 0]
  double burst_;  ///< [Limit: >= 1]
  double tokens_;
  double last_;
};

class StrikeCounter {
 public:
  StrikeCounter(int limit, double windowSeconds) : limit_(limit), window_(windowSeconds) {}
  /// Records a strike; true when the limit is reached within the window.
  bool Strike(double now);

 private:
  int limit_;       ///< [Limit: >= 1]
  double window_;   ///< [Limit: > 0]
  std::deque<double> times_;
};

}  // namespace hw::net
