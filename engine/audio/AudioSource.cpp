/*
 * Keeps the playback state of one source and works out its gain and pan on request. Play and
 * PlayOneShot start sounds, Advance moves them on by game time and ends them, and Stop drops both
 * kinds. Each start takes a new number from one shared serial and notes the current frame, by
 * which AudioSystem knows to leave the source alone for that frame. Awake has to register the
 * source before the system can advance it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/StateHasher.h"
#include "engine/core/World.h"

namespace hw {

void AudioSource::Awake() { world().Local<AudioSystem>().Register(this); }

void AudioSource::OnEnable() {
  // A missing clip is passed over here without the warning that Play would log.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  if (auto* system = world().TryLocal<AudioSystem>()) system->Unregister(this);
}

bool AudioSource::CanPlay(const char* op) {
  if (isActiveAndEnabled()) return true;
  log().Warning(std::string("AudioSource.") + op + ": cannot play a disabled audio source on " + name());
  return false;
}

void AudioSource::Play() {
  if (!CanPlay("Play")) return;
  if (!clip) {
    // Logged once per source, so a Play repeated every frame does not flood the log.
    if (!warnedNoClip_) log().Warning("AudioSource.Play: no clip on " + name());
    warnedNoClip_ = true;
    return;
  }
  playing_ = true;
  // Clearing the pause also lets one-shots that were held by it run on.
  paused_ = false;
  time_ = 0.0;
  delay_ = 0.0;
  ++playSerial_;
  startedFrame_ = world().time().frameCount;
}

void AudioSource::PlayDelayed(float seconds) {
  Play();
  // Has to follow Play, which resets delay_ to 0.
  if (playing_ && seconds > 0.0f) delay_ = seconds;
}

void AudioSource::PlayOneShot(const AudioClip* c, float volumeScale) {
  if (!c) {
    log().Warning("AudioSource.PlayOneShot was called with no clip on " + name());
    return;
  }
  if (!CanPlay("PlayOneShot")) return;
  // Shots are stored in starting order, so the front one is the oldest; a 33rd shot pushes out the
  // first.
  if (static_cast<int>(oneShots_.size()) >= kMaxOneShots) oneShots_.erase(oneShots_.begin());
  oneShots_.push_back({c, Mathf::Clamp01(volumeScale), 0.0, ++playSerial_});
  startedFrame_ = world().time().frameCount;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0.0;
  delay_ = 0.0;
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

bool AudioSource::isPlaying() const { return (playing_ || !oneShots_.empty()) && !paused_; }

void AudioSource::SetTime(float seconds) {
  // Without a clip the length is 0, so any time asked for becomes 0.
  const double length = clip ? clip->length() : 0.0;
  time_ = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, length) : 0.0;
}

// A pitch of -2 advances at rate 2, and a pitch of 0 holds playback where it is.
double AudioSource::Rate() const { return std::fabs(Mathf::Clamp(pitch, -3.0f, 3.0f)); }

void AudioSource::Advance(float deltaTime) {
  if (paused_ || deltaTime <= 0.0f) return;
  double step = deltaTime * Rate();
  // One-shots move before the clip's own early return and ignore delay_, which holds back the clip
  // alone.
  for (auto& shot : oneShots_) shot.elapsed += step;
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                 [](const OneShot& s) { return s.elapsed + 1e-6 >= s.clip->length(); }),
                  oneShots_.end());
  if (!playing_ || !clip) return;
  if (delay_ > 0.0) {
    const double waited = std::min(delay_, static_cast<double>(deltaTime));
    delay_ -= waited;
    // Only the part of the frame after the wait moves the clip: with 0.01 s of delay left in a
    // 0.03 s frame, it advances 0.02 s times the rate.
    step = (deltaTime - waited) * Rate();
  }
  time_ += step;
  const double length = clip->length();
  // The tolerance ends a clip whose summed steps land a hair short of its length.
  if (time_ + 1e-6 < length) return;
  if (loop && length > 0.0) {
    // The overshoot is kept so that loops hold their timing: a 2 s clip at 2.3 s goes on from 0.3
    // s.
    time_ = std::fmod(time_, length);
  } else {
    playing_ = false;
    time_ = 0.0;
  }
}

float AudioSource::DistanceGain(const AudioListener* listener) const {
  if (!listener) return 1.0f;
  // The floor keeps near / d from dividing by zero, and raising far to near keeps the clamp range
  // valid.
  const float near = std::max(minDistance, 0.0001f);
  const float far = std::max(maxDistance, near);
  const float d = std::clamp(Vector3::Distance(transform()->position(), listener->transform()->position()), near, far);
  if (rolloffMode == AudioRolloffMode::Linear) return far > near ? 1.0f - (d - near) / (far - near) : 1.0f;
  // With minDistance 1, a source 4 units away comes out at 0.25.
  return near / d;
}

float AudioSource::effectiveVolume(const AudioListener* listener) const {
  if (mute) return 0.0f;
  float v = Mathf::Clamp01(volume);
  if (outputAudioMixerGroup) v *= outputAudioMixerGroup->EffectiveVolumeLinear();
  if (const auto* system = world().TryLocal<AudioSystem>()) v *= Mathf::Clamp01(system->listenerVolume);
  const float blend = Mathf::Clamp01(spatialBlend);
  // At blend 0.5 a distance gain of 0.2 weighs in as 0.6.
  if (blend > 0.0f) v *= Mathf::Lerp(1.0f, DistanceGain(listener), blend);
  return v;
}

float AudioSource::effectivePan(const AudioListener* listener) const {
  const float flat = Mathf::Clamp(panStereo, -1.0f, 1.0f);
  const float blend = Mathf::Clamp01(spatialBlend);
  if (!listener || blend <= 0.0f) return flat;
  const Vector3 offset = transform()->position() - listener->transform()->position();
  const float distance = offset.magnitude();
  // The dot product is 1 straight to the listener's right, -1 to the left and 0 ahead or behind. A
  // source on top of the listener has no direction and counts as centred.
  const float side = distance > 1e-4f ? Vector3::Dot(offset / distance, listener->transform()->right()) : 0.0f;
  return Mathf::Clamp(Mathf::Lerp(flat, side, blend), -1.0f, 1.0f);
}

AudioSource* AudioSource::PlayClipAtPoint(World& world, const AudioClip* c, Vector3 position, float volume) {
  if (!c) {
    world.log().Warning("AudioSource.PlayClipAtPoint was called with no clip");
    return nullptr;
  }
  GameObject* g = world.CreateGameObject("One shot audio");
  g->transform()->SetPosition(position);
  auto* source = g->AddComponent<AudioSource>();
  source->clip = c;
  source->volume = volume;
  source->spatialBlend = 1.0f;
  // Playback starts by the explicit Play below; with this off, enabling the object again does not
  // restart the clip.
  source->playOnAwake = false;
  source->Play();
  // The clip's length is its playing time at the default pitch of 1; changing pitch on the
  // returned source does not move this moment.
  world.Destroy(g, c->length());
  return source;
}

void AudioSource::HashInto(StateHasher& h) const {
  h.Add(GetInstanceID());
  h.Add(playing_);
  h.Add(paused_);
  h.Add(time_);
  h.Add(static_cast<std::uint64_t>(oneShots_.size()));
}

}  // namespace hw
