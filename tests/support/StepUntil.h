#pragma once
// Steps a World until a condition holds: for waits on work that finishes on
// other threads (backend calls, downloads), whose completions come in a later frame.
#include <chrono>
#include <thread>

#include "engine/core/World.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {

/// Steps `world` until `done` or 60 s of real time (a bound on a broken client, not a measure: a loaded
/// two-core machine runs a sanitizer build's frames many times slower than a quiet one).
template <class Pred>
bool StepUntil(World& world, Pred done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    world.Step(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace hw::test
