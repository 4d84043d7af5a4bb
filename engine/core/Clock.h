#pragma once
// Real time and the wall clock as the World sees them. Tests use the stepped
// clock, which moves only with the frames; programs use the system clock.
#include <cstdint>

namespace hw {

class Clock {
 public:
  virtual ~Clock() = default;
  /// Seconds of real time since the clock started.
  virtual double RealtimeSeconds() = 0;
  /// Wall-clock time, milliseconds since the Unix epoch (UTC).
  virtual std::int64_t UnixMillis() = 0;
  /// Told how much real time a frame took, by the World's step.
  virtual void OnFrame(double /*realSeconds*/) {}
};

/// Deterministic: real time advances by exactly the frame times given to the World.
class SteppedClock : public Clock {
 public:
  explicit SteppedClock(std::int64_t startUnixMillis = 1767225600000LL) : startMillis_(startUnixMillis) {}
  double RealtimeSeconds() override { return realtime_; }
  std::int64_t UnixMillis() override { return startMillis_ + static_cast<std::int64_t>(realtime_ * 1000.0) + offsetMillis_; }
  void OnFrame(double realSeconds) override { realtime_ += realSeconds; }
  /// Moves real time and the wall clock forward without a frame.
  void Advance(double seconds) { realtime_ += seconds; }
  /// Moves only the wall clock, e.g. to test a clock set back by the user.
  void ShiftWallClock(std::int64_t millis) { offsetMillis_ += millis; }

 private:
  double realtime_ = 0.0;
  std::int64_t startMillis_;
  std::int64_t offsetMillis_ = 0;
};

/// The machine's monotonic and wall clocks.
class SystemClock : public Clock {
 public:
  SystemClock();
  double RealtimeSeconds() override;
  std::int64_t UnixMillis() override;

 private:
  std::int64_t startNanos_;
};

}  // namespace hw
