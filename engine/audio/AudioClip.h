#pragma once
// A sound as playback sees it: a name and a length. No samples are kept; what
// plays is a matter of time, so sources end when the clip's length has passed.
#include <deque>
#include <string>

namespace hw {

class AudioClip {
 public:
  AudioClip(std::string name, float lengthSeconds, int frequency = 44100, int channels = 1);

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }
  int samples() const { return static_cast<int>(length_ * static_cast<float>(frequency_)); }

 private:
  std::string name_;
  float length_;   ///< Seconds. [Limit: >= 0] negative or non-finite lengths become 0.
  int frequency_;  ///< [Limit: >= 1]
  int channels_;   ///< [Limit: >= 1]
};

/// The clips of one World, by name; reached as world.Local<AudioClipLibrary>(). Clips live as long
/// as the World, so sources and game components hold plain `const AudioClip*`.
class AudioClipLibrary {
 public:
  /// Adds a clip, or returns the one already there under that name (its length unchanged).
  const AudioClip* Add(const std::string& name, float lengthSeconds);
  const AudioClip* Find(const std::string& name) const;
  int count() const { return static_cast<int>(clips_.size()); }

 private:
  std::deque<AudioClip> clips_;  ///< A deque: addresses stay put as clips are added.
};

}  // namespace hw
