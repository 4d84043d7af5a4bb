#pragma once
// The game's mixer, "Main": Master with Music and Effects under it. Each group's
// volume is an exposed parameter in decibels, so a settings screen sets
// "MusicVolume" or "EffectsVolume" by name (0 dB: as made; -80 dB: silence).
namespace hw {

class AudioMixer;
class AudioMixerGroup;
class World;

class GameMixer {
 public:
  static constexpr const char* kName = "Main";
  static constexpr const char* kMasterVolume = "MasterVolume";
  static constexpr const char* kMusicVolume = "MusicVolume";
  static constexpr const char* kEffectsVolume = "EffectsVolume";

  /// The World's game mixer, its groups and parameters made on first use.
  static AudioMixer& Get(World& world);
  static AudioMixerGroup* Music(World& world);
  static AudioMixerGroup* Effects(World& world);
};

}  // namespace hw
