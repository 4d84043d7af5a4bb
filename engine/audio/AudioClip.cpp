/*
 * Holds sounds as a length plus optional mono samples, and reads them at any time by
 * interpolation. The library finds clips by name with a linear search and fills in their samples
 * on request through the synthesizer it was given.
 */
#include "engine/audio/AudioClip.h"

#include <cmath>

namespace hw {

AudioClip::AudioClip(std::string name, float lengthSeconds, int frequency, int channels)
    : name_(std::move(name)),
      length_(std::isfinite(lengthSeconds) && lengthSeconds > 0.0f ? lengthSeconds : 0.0f),
      frequency_(frequency < 1 ? 1 : frequency),
      channels_(channels < 1 ? 1 : channels) {}

void AudioClip::SetSamples(std::vector<float> data, int frequency) {
  data_ = std::move(data);
  frequency_ = frequency < 1 ? 1 : frequency;
}

float AudioClip::SampleAt(double seconds) const {
  // Written as !(seconds >= 0.0) so that NaN is turned away along with negative times.
  if (data_.empty() || !(seconds >= 0.0) || seconds >= length_) return 0.0f;
  const double position = seconds * frequency_;
  const auto count = static_cast<double>(data_.size());
  const double wrapped = std::fmod(position, count);
  const auto i = static_cast<std::size_t>(wrapped);
  // The last sample blends into the first, so a repeat has no gap. With 4 samples at 2 Hz, 1.75 s
  // is position 3.5, halfway between samples 3 and 0.
  const std::size_t next = i + 1 < data_.size() ? i + 1 : 0;
  const auto t = static_cast<float>(wrapped - static_cast<double>(i));
  return data_[i] + (data_[next] - data_[i]) * t;
}

void AudioClipLibrary::SetSynthesizer(Synthesizer synth, int frequency) {
  synth_ = std::move(synth);
  synthFrequency_ = frequency < 1 ? 1 : frequency;
}

void AudioClipLibrary::EnsureSamples(const AudioClip* clip) {
  if (!clip || clip->hasSamples() || !synth_) return;
  for (auto& c : clips_) {
    // Matching by address finds the library's own mutable clip behind the const pointer; a clip
    // from elsewhere is left alone.
    if (&c != clip) continue;
    std::vector<float> data = synth_(c.name(), c.length(), synthFrequency_);
    if (!data.empty()) c.SetSamples(std::move(data), synthFrequency_);
    return;
  }
}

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
