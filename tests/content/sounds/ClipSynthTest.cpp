// The synthesised sounds: the kind each clip name gets, what the synthesiser
// makes of it (length, level, shape), and the Garden's own clips sounding
// through the audio graph when a match plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "content/sounds/ClipSynth.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioGraph.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "tests/content/garden/GardenContentKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

constexpr int kHz = ClipSynth::kFrequency;

float Peak(const std::vector<float>& s) {
  float p = 0.0f;
  for (float x : s) p = std::max(p, std::fabs(x));
  return p;
}

float Rms(const std::vector<float>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  if (from >= to) return 0.0f;
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(to - from)));
}

/// How often the signal crosses zero a second: a rough measure of how bright it is.
float Crossings(const std::vector<float>& s) {
  int n = 0;
  for (std::size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
  return static_cast<float>(n) * kHz / static_cast<float>(s.size());
}

TEST(ClipSynthTest, EachClipNameTheGameUsesGetsItsKindOfSound) {
  struct Case {
    const char* name;
    ClipSound sound;
  };
  const Case cases[] = {
      {"PeaPop", ClipSound::Shot},           {"PeaPopFar", ClipSound::Shot},       {"BeamZap", ClipSound::Shot},
      {"PeashooterShot1", ClipSound::Shot},  {"PlantHurt", ClipSound::Hit},        {"WallHit2", ClipSound::Hit},
      {"GulpetBite1", ClipSound::Hit},       {"FistPunch", ClipSound::Hit},        {"PlantTaunt", ClipSound::Taunt},
      {"PeashooterReloadVoice1", ClipSound::Taunt}, {"ZombieDeath", ClipSound::Death}, {"PlantWilt", ClipSound::Death},
      {"WallDeath", ClipSound::Death},       {"CountdownTick", ClipSound::Tick},   {"GardenThemeA", ClipSound::Music},
      {"GardenThemeC", ClipSound::Music},    {"FirstWaveHorn", ClipSound::Horn},   {"NewWaveHorn", ClipSound::Horn},
      {"MushroomBoom", ClipSound::Explosion}, {"BeanBlast1", ClipSound::Explosion}, {"FrostBurst", ClipSound::Explosion},
      {"FumeHiss", ClipSound::Hiss},         {"MushroomFizz", ClipSound::Hiss},    {"LeafSwish", ClipSound::Hiss},
      {"HeroJump1", ClipSound::Jump},        {"PlantSpawn", ClipSound::Jump},      {"PeashooterReload", ClipSound::Reload},
      {"PeashooterChargeHum", ClipSound::Hum}, {"HeroAim", ClipSound::Blip},       {"SomethingNew", ClipSound::Blip},
  };
  for (const Case& c : cases) EXPECT_EQ(ClipSynth::SoundOf(c.name), c.sound) << c.name;
}

TEST(ClipSynthTest, ClipsAreMadeToLengthAndLevelTheSameEveryTime) {
  struct Case {
    const char* name;
    float length;
  };
  for (const Case& c : {Case{"PeaPop", 0.2f}, Case{"PlantHurt", 0.3f}, Case{"PlantTaunt", 0.9f}, Case{"ZombieDeath", 1.2f},
                        Case{"CountdownTick", 0.2f}, Case{"FirstWaveHorn", 3.5f}, Case{"MushroomBoom", 1.5f},
                        Case{"FumeHiss", 1.5f}, Case{"HeroJump1", 0.35f}, Case{"PeashooterReload", 1.0f},
                        Case{"PeashooterChargeHum", 1.0f}, Case{"HeroAim", 0.2f}}) {
    SCOPED_TRACE(c.name);
    const std::vector<float> s = ClipSynth::Synthesize(c.name, c.length);
    EXPECT_NEAR(static_cast<double>(s.size()), static_cast<double>(c.length) * kHz, 1.0);
    EXPECT_NEAR(Peak(s), ClipSynth::TargetPeak(ClipSynth::SoundOf(c.name)), 1e-4f);
    EXPECT_GT(Rms(s), 0.01f) << "not silent";
    EXPECT_LT(std::fabs(s.back()), 0.05f) << "fades out instead of ending on a click";
    EXPECT_EQ(s, ClipSynth::Synthesize(c.name, c.length)) << "deterministic";
  }
  EXPECT_NE(ClipSynth::Synthesize("HeroJump1", 0.35f), ClipSynth::Synthesize("HeroJump2", 0.35f))
      << "each name has its own seed";
  EXPECT_TRUE(ClipSynth::Synthesize("PeaPop", 0.0f).empty());
  EXPECT_TRUE(ClipSynth::Synthesize("PeaPop", NAN).empty());
}

TEST(ClipSynthTest, SoundsHaveTheShapeTheirKindCallsFor) {
  // The tick is a click: its sound is in the first 20 ms and then it is quiet.
  const std::vector<float> tick = ClipSynth::Synthesize("CountdownTick", 0.2f);
  EXPECT_GT(Rms(tick, 0, kHz / 50), 20 * Rms(tick, kHz / 20));
  // A shot is loudest at once and mostly gone in 0.1 s.
  const std::vector<float> pop = ClipSynth::Synthesize("PeaPop", 0.2f);
  EXPECT_GT(Rms(pop, 0, kHz / 50), 5 * Rms(pop, kHz / 10));
  // Heard far away, the same shot is quieter and duller.
  const std::vector<float> far = ClipSynth::Synthesize("PeaPopFar", 0.4f);
  EXPECT_LT(Peak(far), Peak(pop));
  EXPECT_LT(Crossings(std::vector<float>(far.begin(), far.begin() + kHz / 20)),
            Crossings(std::vector<float>(pop.begin(), pop.begin() + kHz / 20)));
  // A death slides down in pitch: fewer crossings at its end than at its start.
  const std::vector<float> death = ClipSynth::Synthesize("ZombieDeath", 1.2f);
  const std::size_t tenth = death.size() / 10;
  EXPECT_GT(Crossings({death.begin(), death.begin() + static_cast<std::ptrdiff_t>(2 * tenth)}),
            1.5f * Crossings({death.end() - static_cast<std::ptrdiff_t>(3 * tenth), death.end() - static_cast<std::ptrdiff_t>(tenth)}));
  // The wave music is one phrase of a few seconds that repeats over the clip's length, and each theme its own tune.
  const std::vector<float> theme = ClipSynth::Synthesize("GardenThemeA", 95.0f);
  EXPECT_GT(theme.size(), static_cast<std::size_t>(4 * kHz));
  EXPECT_LT(theme.size(), static_cast<std::size_t>(16 * kHz));
  EXPECT_GT(Rms(theme), 0.03f);
  EXPECT_NE(theme, ClipSynth::Synthesize("GardenThemeB", 110.0f));
  AudioClip music("GardenThemeA", 95.0f);
  music.SetSamples(theme, kHz);
  const double phrase = static_cast<double>(theme.size()) / kHz;
  EXPECT_FLOAT_EQ(music.SampleAt(60.0 * phrase / 7.0 + 1.25), music.SampleAt(std::fmod(60.0 * phrase / 7.0 + 1.25, phrase)));
}

class GardenSoundTest : public WorldFixture {};

TEST_F(GardenSoundTest, ClipsPlayedThroughTheGraphComeOutWhole) {
  // With HW_SOUND_DIR set each recording is kept there as a WAV file, to be listened to.
  const char* keepDir = std::getenv("HW_SOUND_DIR");
  ClipSynth::Install(world());
  AudioGraph& graph = world().Local<AudioGraph>();
  graph.KeepOutput(true);
  auto* source = Make("Speaker")->AddComponent<AudioSource>();
  source->playOnAwake = false;
  struct Case {
    const char* name;
    float length;
    float play;  ///< Seconds recorded.
  };
  for (const Case& c : {Case{"PeaPop", 0.2f, 0.5f}, Case{"PlantHurt", 0.3f, 0.5f}, Case{"PlantTaunt", 0.9f, 1.0f},
                        Case{"ZombieDeath", 1.2f, 1.5f}, Case{"CountdownTick", 0.2f, 0.5f},
                        Case{"GardenThemeA", 95.0f, 12.0f}}) {
    SCOPED_TRACE(c.name);
    graph.ClearRecords();
    const AudioClip* clip = world().Local<AudioClipLibrary>().Add(c.name, c.length);
    source->PlayOneShot(clip);
    StepSeconds(c.play);
    const AudioGraph::ClipRecord record = graph.played()[c.name];
    EXPECT_EQ(record.plays, 1);
    const double heard = std::min(c.length, c.play) * AudioGraph::kDefaultSampleRate;
    EXPECT_NEAR(static_cast<double>(record.frames), heard, 2.0);
    EXPECT_NEAR(record.peak, ClipSynth::TargetPeak(ClipSynth::SoundOf(c.name)), 0.02f);
    EXPECT_EQ(graph.clippedSamples(), 0);
    if (keepDir) {
      std::string error;
      EXPECT_TRUE(WavFile::Write(std::string(keepDir) + "/" + c.name + ".wav", graph.output(), AudioGraph::kChannels,
                                 AudioGraph::kDefaultSampleRate, error))
          << error;
    }
  }
}

TEST_F(GardenSoundTest, EveryClipOfTheGardenSoundsAndTheMatchIsHeard) {
  ClipSynth::Install(world());
  AudioGraph& graph = world().Local<AudioGraph>();
  graph.KeepOutput(std::getenv("HW_SOUND_DIR") != nullptr);
  LoadGarden(world());
  auto& library = world().Local<AudioClipLibrary>();
  for (const char* name : {"CountdownTick", "GardenThemeA", "FirstWaveHorn", "ZombieDeath"}) {
    EXPECT_NE(library.Find(name), nullptr) << name << " is registered by the Garden's content";
  }
  // Planting starts the countdown; it ticks every second and the first wave opens with the horn and the music.
  GameObject* point = world().FindIncludingInactive("GardenPos1");
  ASSERT_NE(point, nullptr);
  LinkPlanter(*world().Instantiate(kPlanterTemplate, point->transform()->position(), Quaternion::identity()));
  StepFrames(1);
  PressPlantButton(world(), true);
  StepSeconds(27.0f);
  const auto played = graph.played();
  ASSERT_TRUE(played.count("CountdownTick")) << "the countdown was not heard";
  EXPECT_GE(played.at("CountdownTick").plays, 10);
  EXPECT_GT(played.at("CountdownTick").peak, 0.05f);
  ASSERT_TRUE(played.count("FirstWaveHorn")) << "the first wave's horn was not heard";
  EXPECT_GT(played.at("FirstWaveHorn").peak, 0.05f);
  EXPECT_TRUE(played.count("GardenThemeA") || played.count("GardenThemeB") || played.count("GardenThemeC"))
      << "no wave music";
  EXPECT_GT(graph.peak(), 0.05f);
  // Every clip the match has registered by now has a sound of its own.
  library.ForEach([&](const AudioClip& clip) {
    EXPECT_GT(Peak(ClipSynth::Synthesize(clip.name(), clip.length())), 0.0f) << clip.name();
  });
  if (const char* keepDir = std::getenv("HW_SOUND_DIR")) {
    std::string error;
    EXPECT_TRUE(WavFile::Write(std::string(keepDir) + "/GardenFirstWave.wav", graph.output(), AudioGraph::kChannels,
                               AudioGraph::kDefaultSampleRate, error))
        << error;
  }
}

}  // namespace
}  // namespace hw::test
