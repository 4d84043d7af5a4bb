#include "render/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace hw::render {

namespace {
// Frames that arrive a little early or late still count as one step, so vsync
// jitter does not turn into alternating 0- and 2-step frames.
constexpr double kSlack = 0.25 * FramePacer::kStep;
}  // namespace

int FramePacer::StepsDue(double now) {
  if (!started_) {
    started_ = true;
    last_ = now;
    nextFrame_ = now;
    return 1;
  }
  owed_ += std::max(now - last_, 0.0);
  last_ = now;
  int steps = static_cast<int>(std::floor((owed_ + kSlack) / kStep));
  if (steps > kMaxStepsPerFrame) {
    dropped_ += (steps - kMaxStepsPerFrame) * kStep;
    owed_ -= (steps - kMaxStepsPerFrame) * kStep;
    steps = kMaxStepsPerFrame;
  }
  owed_ -= steps * kStep;
  return steps;
}

double FramePacer::WaitBeforeNextFrame(double now, int targetFrameRate) {
  if (targetFrameRate <= 0) {
    nextFrame_ = now;
    return 0.0;
  }
  const double period = 1.0 / targetFrameRate;
  nextFrame_ += period;
  // After a stall, pace from now instead of rushing to catch up.
  if (nextFrame_ < now - period) nextFrame_ = now;
  return std::max(nextFrame_ - now, 0.0);
}

}  // namespace hw::render
