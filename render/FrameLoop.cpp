/*
 * Runs the World and its window in one of two ways. A frame count of zero or more takes one step
 * per drawn frame, whatever the real time; a negative count runs until the window closes or the
 * World quits, with the pacer deciding how many steps are due. Both poll events first, then step,
 * then draw and present, and add their counts and times to one result.
 */
#include "render/FrameLoop.h"

#include <SDL.h>

namespace hw::render {

bool FrameLoop::Finished() const { return view_.closeRequested() || world_.quitRequested(); }

void FrameLoop::Step(const FrameLoopOptions& options, FrameLoopResult& result) {
  // While paused, no step is counted or timed, yet frames are still drawn.
  if (options.paused && options.paused()) return;
  const double start = Now();
  if (options.beforeStep) options.beforeStep(world_);
  if (options.step) options.step();
  else world_.Step(static_cast<float>(FramePacer::kStep));
  ++result.steps;
  result.simSeconds += Now() - start;
}

void FrameLoop::DrawAndPresent(FrameLoopResult& result, const std::string& screenshotPath) {
  const double start = Now();
  result.last = view_.Draw(world_);
  // Captured before Present, so the picture is the frame just drawn.
  if (!screenshotPath.empty()) {
    std::string error;
    if (!view_.Capture().SavePng(screenshotPath, error)) {
      result.ok = false;
      result.error = error;
    }
  }
  view_.Present();
  ++result.frames;
  result.drawSeconds += Now() - start;
}

FrameLoopResult FrameLoop::Run(const FrameLoopOptions& options) {
  clock_ = options.pacingClock ? options.pacingClock : &world_.clock();
  FrameLoopResult result = RunFrames(options);
  // Closing the window is the application quitting: components hear of it once.
  if (view_.closeRequested() && !world_.quitRequested()) world_.Quit();
  return result;
}

FrameLoopResult FrameLoop::RunFrames(const FrameLoopOptions& options) {
  FrameLoopResult result;
  if (options.frames >= 0) {
    for (int i = 0; i < options.frames && !Finished(); ++i) {
      view_.PollEvents(world_);
      Step(options, result);
      const bool last = i + 1 == options.frames;
      DrawAndPresent(result, last ? options.screenshotPath : std::string());
    }
    // The screenshot belongs to the last frame, so stopping early means there is none.
    if (!options.screenshotPath.empty() && result.frames < options.frames && result.ok) {
      result.ok = false;
      result.error = "the game stopped after " + std::to_string(result.frames) + " of " +
                     std::to_string(options.frames) + " frames; no screenshot";
    }
    return result;
  }
  while (!Finished()) {
    view_.PollEvents(world_);
    const int due = pacer_.StepsDue(Now());
    // Checked between steps too, so a quit cuts off the remaining ones; with 0 due the frame is
    // simply drawn again.
    for (int i = 0; i < due && !Finished(); ++i) Step(options, result);
    DrawAndPresent(result, std::string());
    const double wait = pacer_.WaitBeforeNextFrame(Now(), world_.targetFrameRate);
    if (wait > 0.0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
  }
  return result;
}

}  // namespace hw::render
