#pragma once
// Null-safe steps on the game's look: labels, panels, banners, animator
// parameters, effects and sounds. Most links of a component are editor
// settings that a template or scene may leave out, and a missing one simply
// skips its step:
//   SetLabel(healthText.get(), "100");      // nothing happens without a label
//   PlayAudio(audioSource.get(), hitClip);
#include <string>

#include "engine/math/Vector3.h"

namespace hw {

class GameObject;
class Text;
class Image;
class Animator;
class AudioSource;
class AudioClip;

void SetObjectActive(GameObject* g, bool on);
/// Shows or hides the object that carries a label.
void SetLabelObjectActive(Text* label, bool on);
void SetLabel(Text* label, const std::string& text);
void SetFillAmount(Image* image, float amount);
class ParticleSystem;
void PlayParticles(ParticleSystem* particles);
class LookEffect;
/// Shows a look effect's flash (a muzzle flash) from now.
void PulseLook(LookEffect* look);
/// A part that goes away in `secondsLeft` fades out over its last `fadeSeconds`
/// (the LookEffect on `g`; nothing without one).
void FadeOutLook(GameObject* g, float secondsLeft, float fadeSeconds);
/// The LookEffect on `g` shows it thrown along `velocity` (world space), tumbling
/// over, down to the ground at height `floorY`.
void TumbleLook(GameObject* g, Vector3 velocity, float floorY);
void SetAnimatorTrigger(Animator* animator, const std::string& name);
void SetAnimatorBool(Animator* animator, const std::string& name, bool value);
/// Seconds of the clip of the base-layer state `state` in the animator's
/// current controller, which is where a clip's length is defined; 0 without
/// an animator, a controller or such a state.
float AnimatorStateLength(const Animator* animator, const std::string& state);
/// Plays `clip` on `source` (its own clip when null).
void PlayAudio(AudioSource* source, const AudioClip* clip = nullptr);
void StopAudio(AudioSource* source);
bool IsAudioPlaying(const AudioSource* source);
void SetAudioVolume(AudioSource* source, float volume);
void SetAudioClip(AudioSource* source, const AudioClip* clip);

}  // namespace hw
