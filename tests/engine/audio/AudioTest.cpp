/*
 * Checks how audio sources behave in game time, and how mixer, listener and distance set their
 * volume, by reading the state of the sources rather than rendered samples. Clips come from the
 * World's library with just a name and a length, which is enough to decide when playback ends.
 * Tests start, pause or stop a source, step frames, and compare isPlaying, time and the list of
 * one-shots with a timeline worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class AudioTest : public WorldFixture {
 protected:
  const AudioClip* Clip(const std::string& name, float length) { return world().Local<AudioClipLibrary>().Add(name, length); }
  // Unlike a freshly added component left alone, the source stays quiet unless a test asks for
  // play-on-awake.
  AudioSource* MakeSource(const AudioClip* clip = nullptr, bool playOnAwake = false) {
    GameObject* g = Make("Speaker");
    auto* s = g->AddComponent<AudioSource>();
    s->clip = clip;
    s->playOnAwake = playOnAwake;
    return s;
  }
};

TEST_F(AudioTest, ClipStopsWhenItsLengthHasPassedInGameTime) {
  AudioSource* s = MakeSource(Clip("Tick", 1.0f));
  // Let the World's clock move on first, so the check below shows that clip time counts from Play
  // and not from the start of the World.
  StepFrames(3);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  // A 1 s clip lasts 60 frames: it still plays after 59, and the 60th ends it and sets its time
  // back to 0.
  StepFrames(59);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 59 * kFrame, 1e-5f);
  StepFrames(1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
  // At half speed the same clip lasts twice as long; looping never stops by itself.
  s->pitch = 0.5f;
  s->Play();
  // At pitch 0.5 the 1 s clip takes 2 s, so it is still playing at 1.5 s and over at 2.1 s.
  StepSeconds(1.5f);
  EXPECT_TRUE(s->isPlaying());
  StepSeconds(0.6f);
  EXPECT_FALSE(s->isPlaying());
  s->pitch = 1.0f;
  s->loop = true;
  s->Play();
  StepSeconds(3.25f);
  EXPECT_TRUE(s->isPlaying());
  // Three whole loops fit into 3.25 s, which leaves the clip 0.25 s in.
  EXPECT_NEAR(s->time(), 0.25f, kFrame);
}

TEST_F(AudioTest, PauseFreezesAndStopRewinds) {
  AudioSource* s = MakeSource(Clip("Music", 2.0f));
  s->Play();
  StepSeconds(0.5f);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  // The pause is longer than the whole 2 s clip, so the clip would be over if paused time counted.
  StepSeconds(5.0f);
  s->UnPause();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5f, kFrame);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.0f);
  s->PlayDelayed(1.0f);
  // Of these 2.5 s the first is the delay, which puts the clip at 1.5 s.
  StepSeconds(2.5f);
  EXPECT_TRUE(s->isPlaying()) << "the delay is not part of the clip's length";
  EXPECT_NEAR(s->time(), 1.5f, kFrame);
}

// The timeline: the first shot runs from 0 to 0.3 s, the second from 0.1 to 0.4 s and the reload
// from 0.1 to 1.1 s. The checks fall at 0.35 s with two left, at 0.45 s with only the reload, and
// at 1.15 s with none.
TEST_F(AudioTest, OneShotsPlayAlongsideTheClipAndEndEachAtItsLength) {
  AudioSource* s = MakeSource(Clip("Loop", 5.0f));
  const AudioClip* shot = Clip("Shot", 0.3f);
  const AudioClip* reload = Clip("Reload", 1.0f);
  s->PlayOneShot(shot, 0.5f);
  StepSeconds(0.1f);
  s->PlayOneShot(reload);
  s->PlayOneShot(shot, 3.0f);
  ASSERT_EQ(s->oneShots().size(), 3u);
  EXPECT_EQ(s->oneShots()[0].volumeScale, 0.5f);
  EXPECT_EQ(s->oneShots()[2].volumeScale, 1.0f) << "the scale is clamped to 0..1";
  // The source's own clip was never started; running one-shots alone make isPlaying true.
  EXPECT_TRUE(s->isPlaying());
  StepSeconds(0.25f);
  EXPECT_EQ(s->oneShots().size(), 2u) << "the first shot is over";
  StepSeconds(0.1f);
  ASSERT_EQ(s->oneShots().size(), 1u);
  EXPECT_EQ(s->oneShots()[0].clip, reload);
  StepSeconds(0.7f);
  EXPECT_FALSE(s->isPlaying());
  s->PlayOneShot(nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "PlayOneShot was called with no clip"));
  // Five more than the limit are requested, and the list must stop growing at kMaxOneShots.
  for (int i = 0; i < AudioSource::kMaxOneShots + 5; ++i) s->PlayOneShot(reload);
  EXPECT_EQ(static_cast<int>(s->oneShots().size()), AudioSource::kMaxOneShots);
  s->Stop();
  EXPECT_TRUE(s->oneShots().empty());
}

TEST_F(AudioTest, PlayOnAwakeDisabledSourcesAndMissingClips) {
  AudioSource* s = MakeSource(Clip("Spawn", 1.0f));
  s->playOnAwake = true;
  // playOnAwake was set after the component was added, so the object is switched off and on to
  // give the source another chance to start.
  s->gameObject()->SetActive(false);
  s->gameObject()->SetActive(true);
  EXPECT_TRUE(s->isPlaying()) << "enabling a play-on-awake source plays it";
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying()) << "switching a source off stops it";
  // While disabled, both ways of playing are refused with a warning, and neither is remembered as
  // playing.
  s->Play();
  s->PlayOneShot(s->clip);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "cannot play a disabled audio source"));
  s->SetEnabled(true);
  // The source is still play-on-awake, so enabling it can start it again. Stopping it first leaves
  // the last check to depend only on Play without a clip.
  s->Stop();
  s->clip = nullptr;
  s->Play();
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlayClipAtPointCleansUpAfterTheClip) {
  const AudioClip* boom = Clip("Boom", 0.8f);
  AudioSource* s = AudioSource::PlayClipAtPoint(world(), boom, {3, 0, 4}, 0.7f);
  ASSERT_NE(s, nullptr);
  // The holder is destroyed during the test, after which s must not be used. The Ref can still be
  // asked, and turns false once the object is gone.
  Ref<GameObject> holder = s->gameObject();
  EXPECT_EQ(holder->transform()->position(), (Vector3{3, 0, 4}));
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->spatialBlend, 1.0f);
  // The clip lasts 0.8 s, so the holder must still be there at 0.75 s and be gone by 0.85 s.
  StepSeconds(0.75f);
  EXPECT_TRUE(holder);
  StepSeconds(0.1f);
  EXPECT_FALSE(holder) << "the temporary object is gone once the clip is over";
  EXPECT_EQ(AudioSource::PlayClipAtPoint(world(), nullptr, {}, 1.0f), nullptr);
}

TEST_F(AudioTest, MixerParametersAreExposedSetAndCleared) {
  AudioMixer& mixer = world().Local<AudioMixerRegistry>().Get("Main");
  // Asking for the same name again returns the same mixer, so settings made in one place are seen
  // in another.
  EXPECT_EQ(&world().Local<AudioMixerRegistry>().Get("Main"), &mixer);
  mixer.ExposeParameter("VoiceVol", 0.0f);
  // A marker value, to show that a failed GetFloat leaves its output argument untouched.
  float v = 123.0f;
  EXPECT_FALSE(mixer.SetFloat("MusicVol", -10.0f)) << "only exposed parameters can be set";
  EXPECT_FALSE(mixer.GetFloat("MusicVol", v));
  EXPECT_EQ(v, 123.0f);
  EXPECT_TRUE(mixer.SetFloat("VoiceVol", -80.0f));
  EXPECT_TRUE(mixer.GetFloat("VoiceVol", v));
  EXPECT_EQ(v, -80.0f);
  EXPECT_FALSE(mixer.SetFloat("VoiceVol", NAN));
  EXPECT_TRUE(mixer.GetFloat("VoiceVol", v));
  EXPECT_EQ(v, -80.0f) << "a value that is not a number is refused";
  // Clearing drops the value that was set and goes back to the one given to ExposeParameter, here
  // 0.
  EXPECT_TRUE(mixer.ClearFloat("VoiceVol"));
  EXPECT_TRUE(mixer.GetFloat("VoiceVol", v));
  EXPECT_EQ(v, 0.0f);
  EXPECT_FALSE(mixer.ClearFloat("Nope"));
  // Another World has its own mixer state.
  auto other = MakeWorld(2);
  AudioMixer& elsewhere = other->Local<AudioMixerRegistry>().Get("Main");
  EXPECT_NE(&elsewhere, &mixer);
  EXPECT_FALSE(elsewhere.HasParameter("VoiceVol"));
}

TEST_F(AudioTest, EffectiveVolumeFollowsGroupsListenerAndDistance) {
  AudioMixer& mixer = world().Local<AudioMixerRegistry>().Get("Main");
  mixer.ExposeParameter("VoiceVol", 0.0f);
  AudioMixerGroup* voice = mixer.AddGroup("Voice");
  voice->volumeParameter = "VoiceVol";
  // Groups added to the mixer sit below its master group and are found by their path from there.
  EXPECT_EQ(mixer.FindGroup("Master/Voice"), voice);
  AudioSource* s = MakeSource(Clip("Talk", 1.0f));
  s->volume = 0.5f;
  s->outputAudioMixerGroup = voice;
  EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.5f);
  mixer.SetFloat("VoiceVol", -6.0206f);
  // -6.0206 dB is a factor of 0.5, applied on top of the source's volume of 0.5.
  EXPECT_NEAR(s->effectiveVolume(), 0.25f, 1e-4f);
  mixer.SetFloat("VoiceVol", -80.0f);
  // This has to be exactly 0: the plain decibel formula would leave 0.5 * 0.0001.
  EXPECT_EQ(s->effectiveVolume(), 0.0f) << "-80 dB is silence";
  mixer.ClearFloat("VoiceVol");
  s->mute = true;
  EXPECT_EQ(s->effectiveVolume(), 0.0f);
  s->mute = false;
  world().Local<AudioSystem>().listenerVolume = 0.5f;
  EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.25f);
  world().Local<AudioSystem>().listenerVolume = 1.0f;
  Make("Ears")->AddComponent<AudioListener>();
  s->spatialBlend = 1.0f;
  s->transform()->SetPosition({4, 0, 0});
  // The listener is at the origin and the source 4 units away, so the default fall-off divides the
  // volume by 4, giving 0.125. Being off to one side does not change this figure.
  EXPECT_FLOAT_EQ(s->effectiveVolume(), 0.5f / 4.0f);
}

}  // namespace
}  // namespace hw::test
