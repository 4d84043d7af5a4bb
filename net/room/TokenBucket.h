#pragma once
// Per-client flood control: a token bucket for the message rate, a sliding
// count of strikes (messages dropped as malformed, oversized or over rate, or
// operations refused), and a quota of log lines so a flood of refusals costs
// a few lines and a count, not a line each.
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

class LogQuota {
 public:
  LogQuota(int linesPerWindow, double windowSeconds) : limit_(linesPerWindow), window_(windowSeconds) {}
  struct Admission {
    bool log = false;     ///< Write this line.
    int suppressed = 0;   ///< Lines left out since the last one written (to say so on this one).
  };
  Admission Admit(double now);
  /// Lines left out and not yet reported; resets the count.
  int TakeSuppressed();

 private:
  int limit_;       ///< [Limit: >= 1]
  double window_;   ///< [Limit: > 0]
  double windowStart_ = -1e300;
  int written_ = 0;
  int suppressed_ = 0;
};

}  // namespace hw::net
