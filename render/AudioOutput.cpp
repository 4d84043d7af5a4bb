/*
 * Opens an SDL audio device that draws its sound from the World's AudioGraph, or leaves the graph
 * headless when no device is wanted or none opens. Open reports a failure through `why`, which the
 * constructor puts into the description and the log. Once the device is unpaused, SDL calls Pull
 * on its own audio thread. device_ and audioStarted_ record how far Open came, and the destructor
 * undoes just that much.
 */
#include "render/AudioOutput.h"

#include "engine/audio/AudioGraph.h"
#include "engine/core/World.h"

namespace hw::render {

AudioOutput::AudioOutput(World& world, bool wantDevice) : world_(world), graph_(world.Local<AudioGraph>()) {
  // This reason stands only when no device is wanted; Open overwrites it wherever it fails.
  std::string why = "a fixed-count run keeps its sound headless";
  if (wantDevice && Open(why)) {
    world_.log().Info("audio: " + description_);
    return;
  }
  description_ = "silent (" + why + "); the audio graph renders headless";
  world_.log().Info("audio: " + description_);
}

bool AudioOutput::Open(std::string& why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = std::string("SDL audio could not start: ") + SDL_GetError();
    return false;
  }
  // Set before the driver and device checks, so the destructor shuts the subsystem down even if
  // those fail.
  audioStarted_ = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  const std::string driverName = driver ? driver : "";
  // The dummy and disk drivers swallow the sound: better the graph's own headless clock.
  if (driverName.empty() || driverName == "dummy" || driverName == "disk") {
    why = "no sound device, driver \"" + (driverName.empty() ? std::string("none") : driverName) + "\"";
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = AudioGraph::kDefaultSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = AudioGraph::kChannels;
  want.samples = 1024;
  want.callback = &AudioOutput::Pull;
  want.userdata = this;
  SDL_AudioSpec have{};
  // Only the sample rate may differ from the request; SDL converts the rest, so Pull can count on
  // float samples in kChannels channels.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    why = std::string("no sound device opened: ") + SDL_GetError();
    return false;
  }
  graph_.AttachDevice(have.freq);
  description_ = driverName + " device, " + std::to_string(have.freq) + " Hz stereo, " +
                 std::to_string(have.samples) + " frames a buffer";
  // SDL opens a device paused, so no callback reaches the graph before AttachDevice has given it
  // the real rate.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioOutput::Pull(void* self, Uint8* stream, int length) {
  auto* output = static_cast<AudioOutput*>(self);
  // `length` is in bytes: 8192 bytes of stereo floats are 8192 / (4 * 2) = 1024 frames.
  const int frames = length / static_cast<int>(sizeof(float) * AudioGraph::kChannels);
  output->graph_.Render(reinterpret_cast<float*>(stream), frames);
}

AudioOutput::~AudioOutput() {
  // Closing waits for a callback in progress, so the graph is never read after this.
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    graph_.DetachDevice();
  }
  if (audioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace hw::render
