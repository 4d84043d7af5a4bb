#pragma once
// The World's sound on the machine's speakers: an SDL audio device whose
// callback pulls stereo frames from the World's AudioGraph. Without a device
// (none present, SDL's dummy driver, or a fixed-count offscreen run that steps
// faster than real time) the graph keeps rendering headless and the game is
// silent; either way one line in the log says which.
#include <SDL.h>

#include <string>

namespace hw {
class AudioGraph;
class World;
}  // namespace hw

namespace hw::render {

class AudioOutput {
 public:
  /// `wantDevice` false keeps the sound headless (fixed-count runs, tests).
  AudioOutput(World& world, bool wantDevice);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool deviceOpen() const { return device_ != 0; }
  const std::string& description() const { return description_; }

 private:
  bool Open(std::string& why);
  static void Pull(void* self, Uint8* stream, int length);

  World& world_;
  AudioGraph& graph_;
  SDL_AudioDeviceID device_ = 0;
  bool audioStarted_ = false;
  std::string description_;
};

}  // namespace hw::render
