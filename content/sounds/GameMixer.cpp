/*
 * Makes the World's mixer piece by piece: each call to Get looks for the master parameter and the
 * two groups and adds what is absent, so Music and Effects may be called in any order.
 */
#include "content/sounds/GameMixer.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/World.h"

namespace hw {
namespace {

AudioMixerGroup* GroupWithVolume(AudioMixer& mixer, const char* name, const char* parameter) {
  // Returning early keeps a volume set since then; exposing the parameter again would pass 0 dB
  // once more.
  if (AudioMixerGroup* g = mixer.FindGroup(name)) return g;
  mixer.ExposeParameter(parameter, 0.0f);
  AudioMixerGroup* g = mixer.AddGroup(name);
  g->volumeParameter = parameter;
  return g;
}

}  // namespace

AudioMixer& GameMixer::Get(World& world) {
  AudioMixer& mixer = world.Local<AudioMixerRegistry>().Get(kName);
  if (!mixer.HasParameter(kMasterVolume)) {
    mixer.ExposeParameter(kMasterVolume, 0.0f);
    mixer.master()->volumeParameter = kMasterVolume;
  }
  GroupWithVolume(mixer, "Music", kMusicVolume);
  GroupWithVolume(mixer, "Effects", kEffectsVolume);
  return mixer;
}

AudioMixerGroup* GameMixer::Music(World& world) { return Get(world).FindGroup("Master/Music"); }

AudioMixerGroup* GameMixer::Effects(World& world) { return Get(world).FindGroup("Master/Effects"); }

}  // namespace hw
