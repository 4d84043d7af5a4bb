#pragma once
// Keeps game time in step with real time while the window draws at the World's
// target frame rate: the simulation always advances in whole steps of exactly
// 1/60 s, as headless does, however fast or slow the frames are drawn. At the
// default 60 frames a second that is one step per drawn frame.
namespace hw::render {

class FramePacer {
 public:
  static constexpr double kStep = 1.0 / 60.0;
  /// A machine too slow to keep up runs the game slower rather than spiralling.
  static constexpr int kMaxStepsPerFrame = 4;

  /// Steps due at real time `now` (seconds). The first call starts the count and returns 1.
  int StepsDue(double now);
  /// Real seconds to wait after `now` before the next frame at `targetFrameRate`
  /// frames a second; 0 when the rate is unlimited (<= 0) or the frame is late.
  double WaitBeforeNextFrame(double now, int targetFrameRate);
  /// Real time the game did not follow because frames came too slowly.
  double droppedSeconds() const { return dropped_; }

 private:
  bool started_ = false;
  double last_ = 0.0;
  double owed_ = 0.0;       ///< Real time not yet turned into steps.
  double nextFrame_ = 0.0;  ///< When the next frame is due.
  double dropped_ = 0.0;
};

}  // namespace hw::render
