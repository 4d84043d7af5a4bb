#pragma once
// Plays clips in game time. A source knows what plays, how far it has got and
// how loud it would be, and stops when a clip that does not loop has run its
// length. The World's AudioSystem advances every source at the start of each
// frame; the AudioGraph turns what plays into sound.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace hw {

class AudioClip;
class AudioMixerGroup;
class StateHasher;
class World;

enum class AudioRolloffMode { Logarithmic, Linear };

class AudioSource : public Component {
 public:
  /// One-shots kept in flight at once; the oldest gives way to a new one past this.
  static constexpr int kMaxOneShots = 32;

  struct OneShot {
    const AudioClip* clip = nullptr;
    float volumeScale = 1.0f;
    double elapsed = 0.0;
    std::uint32_t serial = 0;  ///< Tells one play from the next for the audio graph.
  };

  const AudioClip* clip = nullptr;
  float volume = 1.0f;        ///< [Limit: 0..1] read clamped.
  float pitch = 1.0f;         ///< Playback rate; [Limit: -3..3] read clamped, its size used.
  bool loop = false;
  bool playOnAwake = true;    ///< Plays the clip each time the source is enabled.
  bool mute = false;
  float panStereo = 0.0f;     ///< -1: left only, 1: right only, for the flat part of the sound. [Limit: -1..1]
  float spatialBlend = 0.0f;  ///< 0: flat, 1: fully by distance to the listener. [Limit: 0..1]
  float minDistance = 1.0f;   ///< Full volume within this. [Limit: > 0]
  float maxDistance = 500.0f; ///< No further fall-off past this.
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  AudioMixerGroup* outputAudioMixerGroup = nullptr;

  /// Starts `clip` from the beginning (again, if it plays already).
  void Play();
  void PlayDelayed(float seconds);
  /// Plays `c` once alongside whatever plays, at `volumeScale` of the source's volume.
  void PlayOneShot(const AudioClip* c, float volumeScale = 1.0f);
  /// Stops the clip and every one-shot.
  void Stop();
  void Pause();
  void UnPause();
  /// The clip or a one-shot is playing, and the source is not paused.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  /// Seconds into the clip.
  float time() const { return static_cast<float>(time_); }
  /// [Limit: 0..clip length] clamped.
  void SetTime(float seconds);
  const std::vector<OneShot>& oneShots() const { return oneShots_; }

  /// How loud it would come out: volume, mute, mixer groups, the listener's volume and distance.
  float effectiveVolume() const { return effectiveVolume(AudioListener::main(world())); }
  /// The same, heard by `listener` (none: no fall-off); the graph finds the listener once a frame.
  float effectiveVolume(const AudioListener* listener) const;
  /// Where it sits between the ears, -1 (left) to 1 (right): panStereo blended towards the
  /// side the source is on as the listener faces.
  float effectivePan() const { return effectivePan(AudioListener::main(world())); }
  float effectivePan(const AudioListener* listener) const;
  /// The clip itself is sounding: played, not paused and past any PlayDelayed wait.
  bool clipSounding() const { return playing_ && !paused_ && delay_ <= 0.0 && clip; }
  /// Changes on every Play, so the graph starts the clip afresh.
  std::uint32_t playSerial() const { return playSerial_; }
  double playbackRate() const { return Rate(); }

  /// Plays `c` at `position` on a temporary object that is destroyed when the clip is over.
  static AudioSource* PlayClipAtPoint(World& world, const AudioClip* c, Vector3 position, float volume = 1.0f);

  /// Moves playback on by `deltaTime` game seconds (the AudioSystem calls this).
  void Advance(float deltaTime);
  void HashInto(StateHasher& h) const;
  int startedFrame() const { return startedFrame_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  bool CanPlay(const char* op);
  float DistanceGain(const AudioListener* listener) const;
  double Rate() const;

  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0.0;
  double delay_ = 0.0;
  int startedFrame_ = -1;  ///< Frame of the last Play or PlayOneShot: that frame's time is not counted.
  bool warnedNoClip_ = false;
  std::uint32_t playSerial_ = 0;
  std::vector<OneShot> oneShots_;
};

}  // namespace hw
