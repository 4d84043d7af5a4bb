/*
 * Measures elapsed time on the steady clock and the date on the system clock, so setting the
 * machine's time does not make RealtimeSeconds jump.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace hw {

namespace {
std::int64_t SteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

SystemClock::SystemClock() : startNanos_(SteadyNanos()) {}

double SystemClock::RealtimeSeconds() { return static_cast<double>(SteadyNanos() - startNanos_) * 1e-9; }

std::int64_t SystemClock::UnixMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace hw
