#include "engine/audio/AudioClip.h"

#include <cmath>

namespace hw {

AudioClip::AudioClip(std::string name, float lengthSeconds, int frequency, int channels)
    : name_(std::move(name)),
      length_(std::isfinite(lengthSeconds) && lengthSeconds > 0.0f ? lengthSeconds : 0.0f),
      frequency_(frequency < 1 ? 1 : frequency),
      channels_(channels < 1 ? 1 : channels) {}

const AudioClip* AudioClipLibrary::Add(const std::string& name, float lengthSeconds) {
  if (const AudioClip* existing = Find(name)) return existing;
  clips_.emplace_back(name, lengthSeconds);
  return &clips_.back();
}

const AudioClip* AudioClipLibrary::Find(const std::string& name) const {
  for (const auto& c : clips_) if (c.name() == name) return &c;
  return nullptr;
}

}  // namespace hw
