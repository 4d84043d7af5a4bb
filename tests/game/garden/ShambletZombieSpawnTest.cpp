/*
 * Runs the wave director from the garden test kit frame by frame and checks it through the events
 * in the world's MatchTrace and its own public fields. BuildDirector leaves the director's object
 * inactive, so a test first changes delays, wave limits or spawn points and then switches it on.
 * PlayUntil plays the part of the players by killing what spawns, which lets waves end. Two plain
 * tests check the static roll and label functions without a world, and a derived fixture adds
 * labels, sounds and music.
 */
#include "game/garden/ShambletZombieSpawn.h"

#include <set>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Text.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/garden/GardenTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

constexpr double kSlack = 3.0 * kFrame;  ///< Frame granularity of waits and clocks.

class ShambletZombieSpawnTest : public WorldFixture {
 protected:
  MatchTrace& trace() { return world().Local<MatchTrace>(); }
  /// Steps one frame at a time, killing every zombie as it appears, until `done`.
  void PlayUntil(const std::function<bool()>& done, int maxFrames = 60 * 600) {
    // The condition is tested before each step, so nothing runs if it already holds. Reaching the
    // limit of 36,000 frames ends the loop silently, so callers must check the outcome themselves.
    for (int f = 0; f < maxFrames && !done(); ++f) {
      StepFrames(1);
      // Killing after the step means that the next check of `done` sees this frame's spawns
      // already dead.
      KillAllZombies(world());
    }
  }
};

TEST_F(ShambletZombieSpawnTest, AloneMatchRunsTenWavesOfElevenWithShrinkingCountdownsThenOpensOneZone) {
  DirectorRig rig = BuildDirector(world());
  ShambletZombieSpawn& d = *rig.director;
  rig.spawnZombies->SetActive(true);
  const double countdownStart = world().time().timeAsDouble + kFrame;  // Start runs in the next frame.
  PlayUntil([&] { return d.isEvoState; });

  ASSERT_TRUE(d.isEvoState);
  // The counter finishes one past the last wave, although only ten waves start.
  EXPECT_EQ(d.currentWave, d.maxWave + 1);
  EXPECT_EQ(trace().Count("wave_start"), 10);
  EXPECT_EQ(trace().Count("wave_end"), 10);
  EXPECT_EQ(trace().Count("spawn"), 110);
  for (int wave = 1; wave <= 10; ++wave) {
    int made = 0;
    // The total of 110 could hide an uneven split, such as 10 in one wave and 12 in another, so
    // each wave is counted separately.
    for (const auto& s : trace().Named("spawn")) made += s["wave"] == wave ? 1 : 0;
    EXPECT_EQ(made, 11) << "wave " << wave;
  }

  // Countdowns of 20, 19.5, ... 15.5 s, each after the clock's fixed 2 s.
  const auto countdowns = trace().Named("countdown");
  ASSERT_EQ(countdowns.size(), 10u);
  const auto starts = EventTimes(world(), "wave_start");
  const auto ends = EventTimes(world(), "wave_end");
  for (int i = 0; i < 10; ++i) {
    const double seconds = 20.0 - 0.5 * i;
    EXPECT_EQ(countdowns[static_cast<size_t>(i)]["wave"], i + 1);
    EXPECT_DOUBLE_EQ(countdowns[static_cast<size_t>(i)]["seconds"].get<double>(), seconds);
    // The first countdown runs from the director's start, later ones from the end of the wave
    // before. For i = 1 the gap from ends[0] to starts[1] must be 2 + 19.5 = 21.5 s.
    const double from = i == 0 ? countdownStart : ends[static_cast<size_t>(i - 1)];
    EXPECT_NEAR(starts[static_cast<size_t>(i)] - from, 2.0 + seconds, kSlack) << "countdown before wave " << i + 1;
  }

  // Exactly one zone may be active, and it must be the one that both the trace and currentEvo
  // name.
  int opened = 0;
  for (GameObject* z : rig.zones) opened += z->activeSelf() ? 1 : 0;
  EXPECT_EQ(opened, 1);
  ASSERT_EQ(trace().Count("evac_open"), 1);
  EXPECT_EQ(trace().Named("evac_open")[0]["zone"], d.currentEvo);
  EXPECT_TRUE(rig.zones[static_cast<size_t>(d.currentEvo)]->activeSelf());
  // Nothing more happens once the zone is open.
  StepSeconds(30.0f);
  // The 30 s just stepped outlast even the longest countdown of 22 s, so a restarted cycle would
  // show here.
  EXPECT_EQ(trace().Count("countdown"), 10);
  EXPECT_EQ(trace().Count("evac_open"), 1);
}

TEST_F(ShambletZombieSpawnTest, WaveOneSpawnsOnlyTheBasicZombieAndLaterWavesRollEverySlot) {
  DirectorRig rig = BuildDirector(world());
  ShambletZombieSpawn& d = *rig.director;
  // Six waves leave five after the first, which gives 5 x 11 = 55 rolls to cover all five slots.
  d.maxWave = 6;
  rig.spawnZombies->SetActive(true);
  PlayUntil([&] { return d.isEvoState; });

  std::set<int> laterSlots;
  for (const auto& s : trace().Named("spawn")) {
    const int slot = s["slot"].get<int>();
    // The slot and the template name are traced separately and must point to the same entry.
    EXPECT_EQ(s["template"], TestZombieNames()[static_cast<size_t>(slot)]);
    if (s["wave"] == 1) EXPECT_EQ(slot, 0);
    else laterSlots.insert(slot);
  }
  EXPECT_EQ(laterSlots, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST(ShambletZombieSpawnRolls, KindRollMapsToTemplateSlots) {
  struct Case {
    int roll;
    int slot;
  };
  // The cases sit on the edges of the ranges: 0-10 gives slot 2, 12-27 slot 3, 29-45 slot 1 and
  // 47-63 slot 4. The single rolls between them (11, 28, 46) and everything from 64 up fall back
  // to slot 0.
  const Case cases[] = {{0, 2},  {10, 2}, {11, 0}, {12, 3}, {27, 3}, {28, 0}, {29, 1},
                        {45, 1}, {46, 0}, {47, 4}, {63, 4}, {64, 0}, {99, 0}};
  for (const Case& c : cases) EXPECT_EQ(ShambletZombieSpawn::SlotForRoll(c.roll), c.slot) << "roll " << c.roll;

  // Going through all 100 rolls pins the odds as percentages. Slot 0 gets the 3 gap rolls plus
  // 64-99, so 3 + 36 = 39.
  int perSlot[5] = {};
  for (int roll = 0; roll < 100; ++roll) ++perSlot[ShambletZombieSpawn::SlotForRoll(roll)];
  EXPECT_EQ(perSlot[0], 39);
  EXPECT_EQ(perSlot[1], 17);
  EXPECT_EQ(perSlot[2], 11);
  EXPECT_EQ(perSlot[3], 16);
  EXPECT_EQ(perSlot[4], 17);
}

TEST(ShambletZombieSpawnClock, CountdownLabelShowsWholeSecondsOfTheMinute) {
  struct Case {
    float time;
    const char* label;
  };
  // Fractions are cut, not rounded, and whole minutes are dropped: 65.5 becomes 65, then 5, shown
  // as ":05". Negative time shows as zero.
  const Case cases[] = {{7.9f, ":07"}, {20.0f, ":20"}, {0.0f, ":00"}, {0.99f, ":00"}, {59.99f, ":59"}, {65.5f, ":05"}, {-1.0f, ":00"}};
  for (const Case& c : cases) EXPECT_EQ(ShambletZombieSpawn::CountdownLabel(c.time), c.label) << c.time;
}

TEST_F(ShambletZombieSpawnTest, LastZombieDyingInTheFinalPauseDoesNotEndTheWaveEarly) {
  DirectorRig rig = BuildDirector(world());
  ShambletZombieSpawn& d = *rig.director;
  // Equal bounds take the randomness out of the spawn delay, so the pause after the last spawn is
  // exactly 1 s.
  d.minDelay = d.maxDelay = 1.0f;
  d.initialWaveCooldown = 1.0f;
  rig.spawnZombies->SetActive(true);
  PlayUntil([&] { return trace().Count("spawn") == 11; });
  const double lastSpawn = EventTimes(world(), "spawn").back();
  EXPECT_EQ(d.zombieOnSceneCount, 0);

  // 0.9 s is still inside the 1 s pause. No zombie is left, yet the wave must count as spawning
  // until the pause is over.
  PlayUntil([&] { return world().time().timeAsDouble >= lastSpawn + 0.9; });
  EXPECT_FALSE(d.isCanEndWave);
  EXPECT_TRUE(d.isSpawning);
  EXPECT_EQ(trace().Count("wave_end"), 0);

  PlayUntil([&] { return trace().Count("wave_end") == 1; });
  // No zombie dies at this moment, so the end of the pause itself has to close the wave.
  EXPECT_NEAR(EventTimes(world(), "wave_end").back() - lastSpawn, 1.0, kSlack);
  EXPECT_TRUE(d.isInCooldown);
}

TEST_F(ShambletZombieSpawnTest, WithoutSpawnPointsTheWaveStillRunsItsTimingAndEnds) {
  DirectorRig rig = BuildDirector(world());
  ShambletZombieSpawn& d = *rig.director;
  d.spawnPositions.clear();
  d.initialWaveCooldown = 1.0f;
  rig.spawnZombies->SetActive(true);
  // The lower limit of 3,600 frames makes a wave that never ends fail sooner.
  PlayUntil([&] { return trace().Count("wave_end") == 1; }, 60 * 60);
  EXPECT_EQ(trace().Count("wave_end"), 1);
  EXPECT_EQ(trace().Count("spawn"), 0);
  // One message for each of the 11 spawn turns shows that the loop went through all of them
  // instead of stopping at the first.
  EXPECT_EQ(log().Count("no spawn positions or zombie templates"), 11);
}

TEST_F(ShambletZombieSpawnTest, StartNextWaveAtTheLastWaveStartsNothing) {
  DirectorRig rig = BuildDirector(world());
  ShambletZombieSpawn& d = *rig.director;
  rig.spawnZombies->SetActive(true);
  // Start has to run first, so that the values set by hand below are the ones StartNextWave sees.
  StepFrames(1);
  d.currentWave = d.maxWave;
  // Set to true on purpose: the check below then proves that StartNextWave cleared it.
  d.isSpawning = true;
  d.StartNextWave();
  EXPECT_EQ(d.currentWave, d.maxWave);
  EXPECT_FALSE(d.isSpawning);
  EXPECT_EQ(trace().Count("wave_start"), 0);
}

TEST_F(ShambletZombieSpawnTest, ANewCountdownReplacesTheRunningOne) {
  DirectorRig rig = BuildDirector(world());
  ShambletZombieSpawn& d = *rig.director;
  rig.spawnZombies->SetActive(true);
  StepSeconds(5.0f);
  const double restart = world().time().timeAsDouble;
  // Had the first countdown survived, its wave would start 22 s after the beginning, only 17 s
  // after this restart. The new one needs its full 2 + 20 s.
  d.StartWaveCooldown();
  StepSeconds(30.0f);
  ASSERT_EQ(trace().Count("wave_start"), 1);
  EXPECT_NEAR(EventTimes(world(), "wave_start")[0] - restart, 22.0, kSlack);
}

TEST_F(ShambletZombieSpawnTest, ZombieCountNeverDropsBelowZero) {
  DirectorRig rig = BuildDirector(world());
  rig.spawnZombies->SetActive(true);
  StepFrames(1);
  // The countdown is still running, so no zombie has spawned and both deaths are reported at a
  // count of zero.
  rig.director->OnZombieDied();
  rig.director->OnZombieDied();
  EXPECT_EQ(rig.director->zombieOnSceneCount, 0);
}

TEST_F(ShambletZombieSpawnTest, RegistersAsTheWorldsDirectorWhenFirstActive) {
  DirectorRig rig = BuildDirector(world());
  // Building the rig is not enough to register, because its object is still inactive.
  EXPECT_EQ(world().Instance<ShambletZombieSpawn>(), nullptr);
  rig.spawnZombies->SetActive(true);
  EXPECT_EQ(world().Instance<ShambletZombieSpawn>(), rig.director);
}

// Adds the optional labels, sounds and music to the rig. SetUp leaves the director inactive, so
// each test chooses when its clock starts.
class DirectorPresentationTest : public ShambletZombieSpawnTest {
 protected:
  void SetUp() override {
    rig_ = BuildDirector(world());
    ShambletZombieSpawn& d = *rig_.director;
    World::ConstructionScope scope(world());
    auto label = [&](const char* name) { return Make(name, rig_.spawnZombies->transform())->AddComponent<Text>(); };
    d.timerText = label("TimerText");
    d.waveText = label("WaveText");
    d.waveNameText = label("WaveNameText");
    auto& clips = world().Local<AudioClipLibrary>();
    auto source = [&](const char* name) {
      auto* a = Make(name, rig_.spawnZombies->transform())->AddComponent<AudioSource>();
      // The sources must stay silent until the director plays them, or the tick count and the
      // isPlaying checks would include a start of their own.
      a->playOnAwake = false;
      return a;
    };
    d.firstWave = clips.Add("First", 2.0f);
    d.newWave = clips.Add("New", 2.0f);
    d.waveSource = source("WaveSource");
    d.tickSource = source("TickSource");
    d.tickSource->clip = clips.Add("Tick", 0.1f);
    // Two songs make 0 and 1 the only valid indices, which the music test relies on.
    d.melodyClips = {clips.Add("SongA", 100.0f), clips.Add("SongB", 100.0f)};
    d.melodySourse = source("Music");
    d.fadeDuration = 1.0f;
  }
  ShambletZombieSpawn& d() { return *rig_.director; }
  DirectorRig rig_;
};

TEST_F(DirectorPresentationTest, LabelsShowTheClockAndTheWaves) {
  rig_.spawnZombies->SetActive(true);
  StepSeconds(2.5f);
  // 2 s of fixed lead and 0.5 s of countdown have passed, leaving 19.5 s, which is cut to 19.
  EXPECT_EQ(d().timerText->text, ":19");
  EXPECT_EQ(d().waveText->text, "WAVE 1");
  StepSeconds(11.6f);  // 7.9 s left on the clock.
  EXPECT_EQ(d().timerText->text, ":07");
  PlayUntil([&] { return d().currentWave == 1; });
  EXPECT_EQ(d().waveText->text, "THE ZOMBIES ARE COMING");
  PlayUntil([&] { return d().currentWave == 2; });
  EXPECT_EQ(d().waveText->text, "wave 2");
  EXPECT_EQ(d().waveNameText->text, "WAVE 2");
}

TEST_F(DirectorPresentationTest, ClockTicksEachWholeSecondAndWavesHaveTheirSounds) {
  rig_.spawnZombies->SetActive(true);
  int ticks = 0;
  int lastTick = -1;
  PlayUntil([&] {
    // The condition runs once before every frame, so a changed start frame marks one new tick. A
    // negative value means no start and is not counted.
    if (d().tickSource->startedFrame() != lastTick) {
      lastTick = d().tickSource->startedFrame();
      if (lastTick >= 0) ++ticks;
    }
    return d().currentWave == 1;
  });
  // One tick for each second of the 20 s countdown, and none for the fixed 2 s before it.
  EXPECT_EQ(ticks, 20);
  EXPECT_EQ(d().waveSource->clip, d().firstWave);
  EXPECT_TRUE(d().waveSource->isPlaying());
  PlayUntil([&] { return d().currentWave == 2; });
  EXPECT_EQ(d().waveSource->clip, d().newWave);
}

TEST_F(DirectorPresentationTest, MusicFadesInWithEveryWaveAndOutWhenItIsCleared) {
  rig_.spawnZombies->SetActive(true);
  PlayUntil([&] { return d().currentWave == 1; });
  AudioSource& music = *d().melodySourse;
  EXPECT_TRUE(music.isPlaying());
  EXPECT_NE(music.clip, nullptr);
  StepSeconds(0.5f);
  // Halfway through the 1 s fade the volume is half of its 0.8 target.
  EXPECT_NEAR(music.volume, 0.4f, 0.03f);
  StepSeconds(0.6f);
  EXPECT_FLOAT_EQ(music.volume, 0.8f);
  PlayUntil([&] { return d().isInCooldown; });
  // Longer than the fade but far shorter than the next countdown, so no new wave has brought the
  // music back.
  StepSeconds(1.1f);
  EXPECT_FLOAT_EQ(music.volume, 0.0f);
  EXPECT_FALSE(music.isPlaying());

  const AudioClip* before = music.clip;
  // With two songs, 2 is just past the end and -1 just before the start. Both must leave the
  // current clip alone.
  d().RPCSetMusicClip(2);
  d().RPCSetMusicClip(-1);
  EXPECT_EQ(music.clip, before);
  d().RPCSetMusicClip(1);
  EXPECT_EQ(music.clip, d().melodyClips[1]);
}

}  // namespace
}  // namespace hw::test
