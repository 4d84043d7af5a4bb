#pragma once
// The game's sounds, made in code. A clip's name says what kind of sound it is
// (a shot, a hit, a taunt, a death, the countdown tick, the wave music...), and
// a small synthesiser makes it: noise bursts with envelopes, pitched sweeps,
// clicks and a looping chiptune. Every clip is the same on every run and in
// every World: its noise comes from a seed of its own name, never from the
// World's generator.
#include <cstdint>
#include <string>
#include <vector>

namespace hw {

class World;

enum class ClipSound { Shot, Hit, Taunt, Death, Tick, Music, Horn, Explosion, Hiss, Jump, Reload, Hum, Blip };

class ClipSynth {
 public:
  static constexpr int kFrequency = 22050;

  /// The kind of sound a clip of this name gets; a name nothing matches gets a soft blip.
  static ClipSound SoundOf(const std::string& clipName);
  /// Mono samples for the clip. Music is one phrase that repeats over the clip's length.
  static std::vector<float> Synthesize(const std::string& clipName, float lengthSeconds, int frequency = kFrequency);
  /// Gives the World's clip library this synthesiser, so every clip sounds when first played.
  static void Install(World& world);

  /// The loudest sample a kind is made to, before any source's volume.
  static float TargetPeak(ClipSound sound);
  static std::uint64_t SeedOf(const std::string& clipName);
};

}  // namespace hw
