#pragma once
// A mixer: a tree of groups that sources play into, and exposed parameters that
// game code sets by name (for example a group's volume in decibels). Mixers
// belong to one World: world.Local<AudioMixerRegistry>().Get("Main").
#include <deque>
#include <map>
#include <string>

namespace hw {

class AudioMixer;

class AudioMixerGroup {
 public:
  AudioMixerGroup(AudioMixer* mixer, std::string name, AudioMixerGroup* parent)
      : mixer_(mixer), parent_(parent), name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  AudioMixer* audioMixer() const { return mixer_; }
  AudioMixerGroup* parent() const { return parent_; }
  /// "Master/Music/Waves".
  std::string path() const;

  /// The exposed parameter that sets this group's volume in decibels; empty: `volumeDb` stands.
  std::string volumeParameter;
  float volumeDb = 0.0f;

  /// This group's volume in decibels, its parameter's value when it has one.
  float VolumeDb() const;
  /// Gain through this group and every parent, 0 at or below the silence floor.
  float EffectiveVolumeLinear() const;

 private:
  AudioMixer* mixer_;
  AudioMixerGroup* parent_;
  std::string name_;
};

class AudioMixer {
 public:
  /// At or below this a volume is silence.
  static constexpr float kSilenceDb = -80.0f;
  static constexpr float kMaxDb = 20.0f;

  explicit AudioMixer(std::string name);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  const std::string& name() const { return name_; }
  AudioMixerGroup* master() { return &groups_.front(); }
  /// A new group under `parent` (the master by default).
  AudioMixerGroup* AddGroup(const std::string& name, AudioMixerGroup* parent = nullptr);
  /// By name or by path from the master ("Master/Voice" or "Voice").
  AudioMixerGroup* FindGroup(const std::string& nameOrPath);

  /// Makes `name` settable, reading `defaultValue` until set.
  void ExposeParameter(const std::string& name, float defaultValue = 0.0f);
  bool HasParameter(const std::string& name) const { return params_.count(name) != 0; }
  /// False for a name that is not exposed or a value that is not a finite number.
  bool SetFloat(const std::string& name, float value);
  bool GetFloat(const std::string& name, float& value) const;
  /// Back to the default; false for a name that is not exposed.
  bool ClearFloat(const std::string& name);

  /// 10^(dB/20), with the silence floor read as 0.
  static float DbToLinear(float db);

 private:
  struct Parameter {
    float defaultValue = 0.0f;
    float value = 0.0f;
    bool set = false;
  };
  std::string name_;
  std::deque<AudioMixerGroup> groups_;  ///< A deque: group addresses stay put.
  std::map<std::string, Parameter> params_;
};

class AudioMixerRegistry {
 public:
  /// The World's mixer named `name`, made on first use.
  AudioMixer& Get(const std::string& name);
  AudioMixer* Find(const std::string& name);

 private:
  std::deque<AudioMixer> mixers_;
};

}  // namespace hw
