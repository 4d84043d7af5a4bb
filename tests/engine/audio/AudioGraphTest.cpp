/*
 * Checks the samples an AudioGraph renders against gains and times worked out by hand. The fixture
 * takes the graph from the test's World and has it keep its output; a test then starts sources on
 * clips with known samples, steps game frames, and reads back the last stereo frame or the graph's
 * records per clip. Steady clips expose gain and ramp clips expose position in time. The helpers
 * hand clips to the test as owners while sources get only a raw pointer, so a clip has to stay
 * alive as long as something may still play it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioGraph.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

constexpr int kRate = AudioGraph::kDefaultSampleRate;

class AudioGraphTest : public WorldFixture {
 protected:
  // The tests read samples back through graph.output(), so keeping them has to be switched on
  // before the first frame is stepped.
  AudioGraphTest() : graph(world().Local<AudioGraph>()) { graph.KeepOutput(true); }

  /// A clip of one steady value: what comes out is its gain times the value.
  static std::unique_ptr<AudioClip> SteadyClip(float value, float length) {
    auto clip = std::make_unique<AudioClip>("Steady", length);
    // 64 samples at 1000 Hz span 0.064 s, whatever length the clip was given. With one value
    // throughout, the position in the clip cannot affect the result.
    clip->SetSamples(std::vector<float>(64, value), 1000);
    return clip;
  }
  /// A clip rising from 0 towards 1 over its length: its value tells where in the clip the output is.
  static std::unique_ptr<AudioClip> RampClip(float length) {
    auto clip = std::make_unique<AudioClip>("Ramp", length);
    // Rounding rather than truncating keeps the count right when length * 1000 lands just below a
    // whole number. A 0.1 s clip gets 100 samples running 0, 0.01 up to 0.99, so 1 itself is not
    // reached.
    std::vector<float> rising(static_cast<std::size_t>(std::lround(length * 1000.0f)));
    for (std::size_t i = 0; i < rising.size(); ++i) rising[i] = static_cast<float>(i) / static_cast<float>(rising.size());
    clip->SetSamples(rising, 1000);
    return clip;
  }
  AudioSource* MakeSource(const AudioClip* clip, Vector3 position = {}) {
    GameObject* g = Make("Speaker");
    g->transform()->SetPosition(position);
    auto* s = g->AddComponent<AudioSource>();
    // Nothing may sound before the test calls Play, or play counts and frame counts would be off.
    s->playOnAwake = false;
    s->clip = clip;
    return s;
  }
  struct Frame {
    float left, right;
  };
  // The output is interleaved left, right, so the newest frame is its last two samples. With no
  // whole frame rendered yet it reads as silence.
  Frame LastFrame() const {
    const std::vector<float> out = graph.output();
    if (out.size() < 2) return {0, 0};
    return {out[out.size() - 2], out[out.size() - 1]};
  }

  AudioGraph& graph;
};

// One placement of a source and the gains it should give. The gains leave out the clip's own
// value, which the test multiplies in.
struct SpatialCase {
  const char* what;
  Vector3 position;
  float spatialBlend;
  AudioRolloffMode rolloff;
  float panStereo;
  float left, right;  ///< Gains heard on each side.
};

TEST_F(AudioGraphTest, DistanceAndSideSetTheGainOfEachEar) {
  // The listener stands at the origin facing +z, so +x is its right. Fall-off runs from 1 to 11.
  Make("Ears")->AddComponent<AudioListener>();
  // Linear gain is (11 - distance) / (11 - 1), so 0.5 at distance 6; logarithmic gain is 1 /
  // distance, held at 1 / 11 beyond the maximum. A sound fully to one side is silent in the far
  // ear. Half spatial moves each factor halfway from 1: distance gives 0.75, and the far ear takes
  // half of that, 0.375. On the diagonal the distance is sqrt(18) and the far ear keeps 1 - sin
  // 45°, about 0.293.
  const SpatialCase cases[] = {
      {"flat ignores distance", {10, 0, 0}, 0.0f, AudioRolloffMode::Linear, 0.0f, 1.0f, 1.0f},
      {"flat pan left", {10, 0, 0}, 0.0f, AudioRolloffMode::Linear, -0.5f, 1.0f, 0.5f},
      {"inside min distance", {0, 0, 0.5f}, 1.0f, AudioRolloffMode::Linear, 0.0f, 1.0f, 1.0f},
      {"linear halfway, on the right", {6, 0, 0}, 1.0f, AudioRolloffMode::Linear, 0.0f, 0.0f, 0.5f},
      {"linear at max distance", {0, 0, 11}, 1.0f, AudioRolloffMode::Linear, 0.0f, 0.0f, 0.0f},
      {"logarithmic in front", {0, 0, 4}, 1.0f, AudioRolloffMode::Logarithmic, 0.0f, 0.25f, 0.25f},
      {"logarithmic on the left", {-2, 0, 0}, 1.0f, AudioRolloffMode::Logarithmic, 0.0f, 0.5f, 0.0f},
      {"logarithmic stops falling past max", {0, 0, 50}, 1.0f, AudioRolloffMode::Logarithmic, 0.0f, 1 / 11.0f, 1 / 11.0f},
      {"half spatial, on the right", {6, 0, 0}, 0.5f, AudioRolloffMode::Linear, 0.0f, 0.375f, 0.75f},
      {"diagonal front right", {3, 0, 3}, 1.0f, AudioRolloffMode::Logarithmic, 0.0f,
       (1 - std::sqrt(0.5f)) / std::sqrt(18.0f), 1 / std::sqrt(18.0f)},
  };
  auto clip = SteadyClip(0.5f, 100.0f);
  for (const SpatialCase& c : cases) {
    SCOPED_TRACE(c.what);
    AudioSource* s = MakeSource(clip.get(), c.position);
    s->spatialBlend = c.spatialBlend;
    s->rolloffMode = c.rolloff;
    s->panStereo = c.panStereo;
    s->minDistance = 1.0f;
    s->maxDistance = 11.0f;
    s->Play();
    StepFrames(2);
    const Frame f = LastFrame();
    // The clip's steady 0.5 scales each gain: linear halfway on the right should read 0 on the
    // left and 0.25 on the right.
    EXPECT_NEAR(f.left, 0.5f * c.left, 1e-4f);
    EXPECT_NEAR(f.right, 0.5f * c.right, 1e-4f);
    // Voices are summed, so this source has to be gone before the next case plays, or its sound
    // would be added to that one.
    world().Destroy(s->gameObject());
    StepFrames(1);
  }
}

TEST_F(AudioGraphTest, MixerGroupVolumeParametersInDecibels) {
  AudioMixer& mixer = world().Local<AudioMixerRegistry>().Get("Main");
  // SetFloat refuses a parameter that has not been exposed, so this comes before the cases. The
  // group then follows the parameter through its name.
  mixer.ExposeParameter("MusicVol", 0.0f);
  AudioMixerGroup* music = mixer.AddGroup("Music");
  music->volumeParameter = "MusicVol";
  auto clip = SteadyClip(0.5f, 100.0f);
  AudioSource* s = MakeSource(clip.get());
  s->outputAudioMixerGroup = music;
  s->loop = true;
  s->Play();
  struct Case {
    float masterDb, musicDb, gain;
  };
  // Gain is 10^(dB / 20), and master and group multiply: two cuts of 6.0206 dB give 0.5 * 0.5 =
  // 0.25. The +6.0206 dB case brings the 0.5 clip to exactly 1.0, the most that passes without
  // clamping. The silent master comes last because the glide check below starts from it.
  const Case cases[] = {{0, 0, 1}, {0, -6.0206f, 0.5f}, {0, -20, 0.1f}, {-6.0206f, -6.0206f, 0.25f},
                        {0, 6.0206f, 2.0f}, {0, -80, 0}, {-80, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "master " << c.masterDb << " dB, music " << c.musicDb << " dB");
    mixer.master()->volumeDb = c.masterDb;
    ASSERT_TRUE(mixer.SetFloat("MusicVol", c.musicDb));
    // The first block after a change ramps to the new gain; the one after holds it.
    StepFrames(2);
    EXPECT_NEAR(LastFrame().left, 0.5f * c.gain, 1e-4f);
    EXPECT_NEAR(LastFrame().right, 0.5f * c.gain, 1e-4f);
  }
  // A change glides over one block instead of jumping, so it does not click.
  mixer.master()->volumeDb = 0;
  mixer.SetFloat("MusicVol", 0);
  // The loop left the master at -80 dB, so this single block has to climb from silence to full
  // gain.
  StepFrames(1);
  const std::vector<float> out = graph.output();
  // One game frame renders kRate / 60 stereo frames, two samples each, so this is the first sample
  // of the newest block. It should still be near 0, while the block's last sample has arrived at
  // 0.5.
  const std::size_t blockStart = out.size() - 2 * (kRate / 60);
  EXPECT_LT(out[blockStart], 0.05f);
  EXPECT_NEAR(out.back(), 0.5f, 0.01f);
}

TEST_F(AudioGraphTest, LoopedClipRepeatsAndOneShotEndsAtItsLength) {
  auto ramp = RampClip(0.1f);
  AudioSource* looped = MakeSource(ramp.get());
  looped->loop = true;
  looped->Play();
  StepSeconds(1.0f);
  EXPECT_TRUE(looped->isPlaying());
  const std::vector<float> out = graph.output();
  // One 0.1 s loop counted in samples: kRate / 10 frames of two channels. Indices into out count
  // samples, so they are halved wherever frames are meant.
  const std::size_t period = 2 * kRate / 10;
  ASSERT_GT(out.size(), 3 * period);
  // The step is odd, so the probes alternate between left and right samples while moving through
  // the loop.
  for (std::size_t i = 0; i + period < out.size(); i += 997) {
    const std::size_t intoLoop = (i / 2) % (period / 2);
    if (intoLoop < 3 || intoLoop + 3 > period / 2) continue;  // the ramp's drop back to 0 may fall a frame either way
    // Neighbouring ramp samples differ by 0.01, so the tolerance accepts being one clip sample off
    // but not two.
    EXPECT_NEAR(out[i], out[i + period], 0.011f) << "frame " << i / 2;
  }
  // The loop sounded in every frame rendered since the start, so there was no gap at the wrap, and
  // ten passes through the clip still count as one play.
  EXPECT_EQ(graph.played()["Ramp"].frames, graph.framesRendered());
  EXPECT_EQ(graph.played()["Ramp"].plays, 1);
  looped->Stop();
  StepFrames(1);
  EXPECT_EQ(graph.voiceCount(), 0);

  // A one-shot sounds for its length at its volume scale, then the output falls silent.
  graph.ClearRecords();
  auto steady = SteadyClip(0.8f, 0.25f);
  // A one-shot brings its own clip, so the source needs none.
  AudioSource* shooter = MakeSource(nullptr);
  shooter->PlayOneShot(steady.get(), 0.5f);
  StepSeconds(0.5f);
  const AudioGraph::ClipRecord shot = graph.played()["Steady"];
  EXPECT_EQ(shot.plays, 1);
  // 0.25 s at the output rate, with two frames of slack for rounding at the end of the clip. The
  // peak below is 0.8 * 0.5 = 0.4, so it includes the volume scale.
  EXPECT_NEAR(static_cast<double>(shot.frames), 0.25 * kRate, 2.0);
  EXPECT_NEAR(shot.peak, 0.4f, 1e-5f);
  EXPECT_FALSE(shooter->isPlaying());
  EXPECT_EQ(LastFrame().left, 0.0f);
  EXPECT_EQ(graph.voiceCount(), 0);

  // At twice the pitch the same clip is over in half the time.
  graph.ClearRecords();
  shooter->pitch = 2.0f;
  shooter->PlayOneShot(steady.get());
  StepSeconds(0.5f);
  EXPECT_NEAR(static_cast<double>(graph.played()["Steady"].frames), 0.125 * kRate, 2.0);
}

// Both sources play clips named "Steady", so they share one record, whose peak stays that of a
// single voice. Two at 0.7 add up to 1.4 and come out as 1.0 with clipped samples counted; the
// negative case shows that peaks are magnitudes.
TEST_F(AudioGraphTest, ClipsSumAndTheTotalIsClampedToFullScale) {
  struct Case {
    float each;
    float expected;
    bool clipped;
  };
  std::vector<std::unique_ptr<AudioClip>> clips;  // clips outlive every voice, as a World's library does
  for (const Case& c : {Case{0.4f, 0.8f, false}, Case{0.7f, 1.0f, true}, Case{-0.7f, -1.0f, true}}) {
    SCOPED_TRACE(c.each);
    // Start the figures afresh, so that peaks and clipped samples from an earlier case cannot
    // satisfy this one.
    graph.ClearRecords();
    AudioSource* first = MakeSource(clips.emplace_back(SteadyClip(c.each, 10.0f)).get());
    AudioSource* second = MakeSource(clips.emplace_back(SteadyClip(c.each, 10.0f)).get());
    first->Play();
    second->Play();
    StepFrames(3);
    EXPECT_NEAR(LastFrame().left, c.expected, 1e-5f);
    EXPECT_NEAR(LastFrame().right, c.expected, 1e-5f);
    EXPECT_NEAR(graph.peak(), std::fabs(c.expected), 1e-5f);
    EXPECT_EQ(graph.clippedSamples() > 0, c.clipped);
    EXPECT_NEAR(graph.played()["Steady"].peak, std::fabs(c.each), 1e-5f) << "each clip's own peak is before the sum";
    world().Destroy(first->gameObject());
    world().Destroy(second->gameObject());
    StepFrames(1);
  }
}

TEST_F(AudioGraphTest, PausedSourcesFallSilentAndResumeWhereTheyWere) {
  // Over a length of 1 s the ramp's value equals the clip time in seconds, so the output can be
  // compared with a time directly.
  auto ramp = RampClip(1.0f);
  AudioSource* s = MakeSource(ramp.get());
  s->Play();
  StepSeconds(0.5f);
  s->Pause();
  // Had the clip run on through these five frames, it would resume near 0.6 instead of 0.517, well
  // outside the tolerance below.
  StepFrames(5);
  EXPECT_EQ(LastFrame().left, 0.0f);
  EXPECT_EQ(graph.voiceCount(), 0);
  s->UnPause();
  StepFrames(1);
  EXPECT_NEAR(LastFrame().left, 0.5f + kFrame, 0.01f) << "picks up the clip at the source's time";
}

TEST_F(AudioGraphTest, LibrarySynthesizesAClipOnceAndOnlyWhenItFirstPlays) {
  auto& library = world().Local<AudioClipLibrary>();
  int made = 0;
  // The callback counts its calls and returns length * frequency samples, here 0.5 * 8000 = 4000.
  // It would also fail on the name if "NeverPlayed" were ever synthesized.
  library.SetSynthesizer([&](const std::string& name, float length, int frequency) {
    ++made;
    EXPECT_EQ(name, "Beep");
    return std::vector<float>(static_cast<std::size_t>(length * static_cast<float>(frequency)), 0.25f);
  }, 8000);
  const AudioClip* beep = library.Add("Beep", 0.5f);
  library.Add("NeverPlayed", 0.5f);
  EXPECT_FALSE(beep->hasSamples());
  AudioSource* s = MakeSource(beep);
  s->Play();
  StepFrames(3);
  // The second Play has to reuse the samples made for the first: two plays are recorded but only
  // one synthesis.
  s->Play();
  StepFrames(3);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(beep->frequency(), 8000);
  EXPECT_NEAR(LastFrame().left, 0.25f, 1e-5f);
  EXPECT_EQ(graph.played()["Beep"].plays, 2);
  EXPECT_FALSE(library.Find("NeverPlayed")->hasSamples());
}

// Follows framesRendered through three states: rendering by the game frame, pulling through Render
// while a device is attached, and rendering by the game frame again after it is detached.
TEST_F(AudioGraphTest, AnAttachedDevicePullsTheSoundInsteadOfTheFrame) {
  auto clip = SteadyClip(0.5f, 10.0f);
  MakeSource(clip.get())->Play();
  StepFrames(1);
  const std::int64_t headless = graph.framesRendered();
  EXPECT_EQ(headless, kRate / 60);
  graph.AttachDevice(48000);
  StepFrames(10);
  EXPECT_EQ(graph.framesRendered(), headless) << "with a device the frame renders nothing itself";
  // Render counts in stereo frames, so 480 frames need room for 960 floats.
  std::vector<float> pulled(2 * 480);
  graph.Render(pulled.data(), 480);
  EXPECT_NEAR(pulled.back(), 0.5f, 1e-5f);
  EXPECT_EQ(graph.framesRendered(), headless + 480);
  graph.DetachDevice();
  StepFrames(1);
  // Once detached, a game frame renders for itself again: 48000 / 60 = 800 frames on top of the
  // 480 pulled.
  EXPECT_EQ(graph.framesRendered(), headless + 480 + 48000 / 60);
}

}  // namespace
}  // namespace hw::test
