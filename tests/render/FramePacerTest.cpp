// Real time in, whole 1/60 s steps out; the drawn frame rate never changes game speed.
#include <gtest/gtest.h>

#include "render/FramePacer.h"

namespace hw::render {
namespace {

constexpr double kStep = FramePacer::kStep;

/// Total steps over `seconds` of real time drawn at `fps` frames a second.
int StepsOver(double seconds, double fps) {
  FramePacer pacer;
  int steps = 0;
  const int frames = static_cast<int>(seconds * fps);
  for (int i = 0; i <= frames; ++i) steps += pacer.StepsDue(i / fps);
  return steps;
}

TEST(FramePacerTest, GameTimeFollowsRealTimeAtAnyDrawRate) {
  struct Case {
    double fps;
    int expectedSteps;  ///< For 10 s of real time, counting the first frame's step.
  };
  const Case cases[] = {{60, 601}, {30, 601}, {45, 601}, {144, 601}, {20, 601}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fps);
    EXPECT_NEAR(StepsOver(10.0, c.fps), c.expectedSteps, 1);
  }
}

TEST(FramePacerTest, SixtyFramesASecondIsOneStepEachEvenWithJitter) {
  FramePacer pacer;
  EXPECT_EQ(pacer.StepsDue(0.0), 1);
  const double jitter[] = {0.003, -0.002, 0.004, -0.004, 0.0, 0.001};
  for (int i = 1; i <= 120; ++i) {
    const double now = i * kStep + jitter[i % 6];
    EXPECT_EQ(pacer.StepsDue(now), 1) << "frame " << i;
  }
}

TEST(FramePacerTest, AStallRunsAFewStepsThenDropsTheRest) {
  FramePacer pacer;
  pacer.StepsDue(0.0);
  EXPECT_EQ(pacer.StepsDue(2.0), FramePacer::kMaxStepsPerFrame);
  EXPECT_NEAR(pacer.droppedSeconds(), 2.0 - FramePacer::kMaxStepsPerFrame * kStep, kStep);
  EXPECT_EQ(pacer.StepsDue(2.0 + kStep), 1);
  // Time going backwards (a clock adjusted) is no time at all.
  EXPECT_EQ(pacer.StepsDue(1.0), 0);
}

TEST(FramePacerTest, WaitsOutTheTargetFramePeriod) {
  FramePacer pacer;
  pacer.StepsDue(0.0);
  EXPECT_NEAR(pacer.WaitBeforeNextFrame(0.005, 60), 1.0 / 60 - 0.005, 1e-9);
  EXPECT_NEAR(pacer.WaitBeforeNextFrame(1.0 / 60 + 0.001, 30), 1.0 / 60 + 1.0 / 30 - (1.0 / 60 + 0.001), 1e-9);
  EXPECT_EQ(pacer.WaitBeforeNextFrame(0.2, -1), 0.0);
  // Far behind: no rush of unpaced frames to catch up.
  EXPECT_NEAR(pacer.WaitBeforeNextFrame(5.0, 60), 0.0, 1e-9);
  EXPECT_NEAR(pacer.WaitBeforeNextFrame(5.0, 60), 1.0 / 60, 1e-9);
}

}  // namespace
}  // namespace hw::render
