#pragma once
// Runs a World in a GameView: window events into input, fixed 1/60 s steps,
// drawing, and either real-time pacing (play) or a fixed count of frames that
// ends with a screenshot (offscreen runs, tests, CI).
#include <functional>
#include <string>

#include "engine/core/World.h"
#include "render/FramePacer.h"
#include "render/GameView.h"

namespace hw::render {

struct FrameLoopOptions {
  int frames = -1;             ///< Fixed-count mode: exactly this many steps, unpaced. -1: until closed.
  std::string screenshotPath;  ///< Fixed-count mode: the last frame is saved here as PNG.
  /// Before every simulation step, e.g. bots writing their input.
  std::function<void(World&)> beforeStep;
  /// One 1/60 s simulation step; empty: the World's own Step. A match of several
  /// Worlds (bots in one room) steps them all here.
  std::function<void()> step;
  /// While true, frames are drawn but the match is not stepped: the Escape menu of
  /// a player alone. Empty: never.
  std::function<bool()> paused;
  /// The real time that paces a played (not fixed-count) loop; null: the World's clock.
  Clock* pacingClock = nullptr;
};

struct FrameLoopResult {
  bool ok = true;
  std::string error;
  int frames = 0;            ///< Frames drawn.
  int steps = 0;             ///< Simulation steps run.
  double simSeconds = 0.0;   ///< Real time spent stepping the World.
  double drawSeconds = 0.0;  ///< Real time spent drawing and presenting.
  FrameStats last;
};

class FrameLoop {
 public:
  FrameLoop(GameView& view, World& world) : view_(view), world_(world) {}
  /// Runs until the frames are done, the window closes or the game quits.
  FrameLoopResult Run(const FrameLoopOptions& options);

 private:
  FrameLoopResult RunFrames(const FrameLoopOptions& options);
  void Step(const FrameLoopOptions& options, FrameLoopResult& result);
  bool Finished() const;
  void DrawAndPresent(FrameLoopResult& result, const std::string& screenshotPath);
  double Now() { return clock_->RealtimeSeconds(); }

  GameView& view_;
  World& world_;
  FramePacer pacer_;
  Clock* clock_ = nullptr;
};

}  // namespace hw::render
