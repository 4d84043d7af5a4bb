#pragma once
// A sound as playback sees it: a name, a length and, once something has made
// them, mono samples. Game time alone decides when a source ends (the clip's
// length); the samples are only what the audio graph mixes while it plays.
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace hw {

class AudioClip {
 public:
  AudioClip(std::string name, float lengthSeconds, int frequency = 44100, int channels = 1);

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  int samples() const { return static_cast<int>(length_ * static_cast<float>(frequency_)); }

  /// Mono samples at `frequency`, which becomes the clip's. Samples shorter than the length
  /// repeat over it: a music bed is one phrase played for the clip's whole length.
  void SetSamples(std::vector<float> data, int frequency);
  bool hasSamples() const { return !data_.empty(); }
  const std::vector<float>& sampleData() const { return data_; }
  /// The sound `seconds` into the clip, read between samples; 0 past the length or without samples.
  float SampleAt(double seconds) const;

 private:
  std::string name_;
  float length_;   ///< Seconds. [Limit: >= 0] negative or non-finite lengths become 0.
  int frequency_;  ///< [Limit: >= 1]
  int channels_;   ///< [Limit: >= 1]
  std::vector<float> data_;
};

/// The clips of one World, by name; reached as world.Local<AudioClipLibrary>(). Clips live as long
/// as the World, so sources and game components hold plain `const AudioClip*`.
class AudioClipLibrary {
 public:
  /// Adds a clip, or returns the one already there under that name (its length unchanged).
  const AudioClip* Add(const std::string& name, float lengthSeconds);
  const AudioClip* Find(const std::string& name) const;
  int count() const { return static_cast<int>(clips_.size()); }
  template <class F> void ForEach(F&& f) const { for (const auto& c : clips_) f(c); }

  /// Makes a clip's samples from its name and length; empty: the clip stays silent.
  using Synthesizer = std::function<std::vector<float>(const std::string& name, float lengthSeconds, int frequency)>;
  void SetSynthesizer(Synthesizer synth, int frequency = 22050);
  /// Gives `clip` (one of this library's) its samples from the synthesizer the first time it is asked.
  void EnsureSamples(const AudioClip* clip);

 private:
  std::deque<AudioClip> clips_;  ///< A deque: addresses stay put as clips are added.
  Synthesizer synth_;
  int synthFrequency_ = 22050;
};

}  // namespace hw
