// Sounds of the garden heard from where they happen: near is loud, across the
// map is faint, and the side they come from is the side they are heard on.
#include <gtest/gtest.h>

#include "content/sounds/GameMixer.h"
#include "content/sounds/WorldSound.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioGraph.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "tests/content/garden/GardenContentKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class WorldSoundTest : public WorldFixture {};

// The listener sits at the origin and the clip holds a constant 0.5, so each output sample should
// read 0.5 times the gain of its side.
TEST_F(WorldSoundTest, NearIsFullFarIsFaintAndTheSideIsHeard) {
  Make("Ears")->AddComponent<AudioListener>();
  AudioClip clip("Steady", 10.0f);
  clip.SetSamples(std::vector<float>(16, 0.5f), 1000);
  AudioGraph& graph = world().Local<AudioGraph>();
  graph.KeepOutput(true);
  struct Case {
    Vector3 at;
    float left, right;
  };
  const float far = kWorldSoundNear / kWorldSoundFar;
  // The gains follow 4 divided by the distance: 8 units give 0.5, 20 give 0.2 and 40 give 0.1.
  // Closer in, the gain stays at 1, and at 200 it has stopped falling at the near to far ratio. A
  // source straight to one side leaves the other side silent.
  for (const Case& c : {Case{{0, 0, 2}, 1.0f, 1.0f}, Case{{0, 0, 40}, 0.1f, 0.1f}, Case{{0, 0, 200}, far, far},
                        Case{{-8, 0, 0}, 0.5f, 0.0f}, Case{{20, 0, 0}, 0.0f, 0.2f}}) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z);
    GameObject* g = Make("Hero");
    g->transform()->SetPosition(c.at);
    AudioSource* s = AddWorldSound(*g);
    EXPECT_FALSE(s->playOnAwake);
    s->clip = &clip;
    s->Play();
    StepFrames(2);
    const std::vector<float> out = graph.output();
    // Left and right alternate in the output, so the last two values are the newest pair.
    EXPECT_NEAR(out[out.size() - 2], 0.5f * c.left, 1e-4f);
    EXPECT_NEAR(out[out.size() - 1], 0.5f * c.right, 1e-4f);
    // The heroes stay in the world, so each one must fall silent before the next case is measured.
    s->Stop();
    StepFrames(1);
  }
}

TEST_F(WorldSoundTest, TheGameMixerSetsMusicAndEffectsApartInDecibels) {
  AudioClip clip("Steady", 10.0f);
  clip.SetSamples(std::vector<float>(16, 0.5f), 1000);
  AudioGraph& graph = world().Local<AudioGraph>();
  AudioSource* effect = AddWorldSound(*Make("Shot"));
  AudioSource* music = Make("Music")->AddComponent<AudioSource>();
  music->playOnAwake = false;
  music->outputAudioMixerGroup = GameMixer::Music(world());
  EXPECT_EQ(effect->outputAudioMixerGroup, GameMixer::Effects(world()));
  AudioMixer& mixer = GameMixer::Get(world());
  struct Case {
    float masterDb, musicDb, effectsDb;
    float musicGain, effectGain;
  };
  // A gain is 10 to the power of decibels over 20, so -20 gives 0.1 and -6.0206 gives 0.5. Master
  // and group multiply: 0.5 times 0.5 is the 0.25 of the last case. At -80 the gain is 0.0001,
  // which the tolerance takes as 0.
  const Case cases[] = {{0, 0, 0, 1, 1}, {0, -80, 0, 0, 1}, {0, -6.0206f, -20, 0.5f, 0.1f}, {-6.0206f, 0, -6.0206f, 0.5f, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.masterDb << " " << c.musicDb << " " << c.effectsDb);
    ASSERT_TRUE(mixer.SetFloat(GameMixer::kMasterVolume, c.masterDb));
    ASSERT_TRUE(mixer.SetFloat(GameMixer::kMusicVolume, c.musicDb));
    ASSERT_TRUE(mixer.SetFloat(GameMixer::kEffectsVolume, c.effectsDb));
    // Both sources play the same clip and the records are looked up by clip name, so they play one
    // at a time with the records cleared before each.
    for (AudioSource* s : {music, effect}) {
      graph.ClearRecords();
      s->clip = &clip;
      s->Play();
      StepFrames(2);
      EXPECT_NEAR(graph.played()["Steady"].peak, 0.5f * (s == music ? c.musicGain : c.effectGain), 1e-4f);
      s->Stop();
      StepFrames(1);
    }
  }
}

TEST_F(WorldSoundTest, TheGardensMusicAndSignalsPlayThroughTheGameMixer) {
  LoadGarden(world());
  // A missing object or source gives null, so a renamed garden object shows up as a failed
  // comparison and not as a crash.
  auto groupOf = [&](const char* name) {
    GameObject* g = world().FindIncludingInactive(name);
    return g && g->GetComponent<AudioSource>() ? g->GetComponent<AudioSource>()->outputAudioMixerGroup : nullptr;
  };
  EXPECT_EQ(groupOf("MusicSource"), GameMixer::Music(world()));
  EXPECT_EQ(groupOf("TickSource"), GameMixer::Effects(world()));
  EXPECT_EQ(groupOf("WaveSource"), GameMixer::Effects(world()));
  EXPECT_EQ(groupOf("ShambletZombieSpawnManager"), GameMixer::Effects(world()));
}

}  // namespace
}  // namespace hw::test
