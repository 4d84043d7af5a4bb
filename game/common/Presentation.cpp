/*
 * Passes look and sound requests on to engine components and does nothing when the target is null,
 * so callers need no checks of their own. The queries answer 0 or false instead. FadeOutLook and
 * TumbleLook also work out timing, axis and angle before handing over to the LookEffect.
 */
#include "game/common/Presentation.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/fx/LookEffect.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace hw {

void SetObjectActive(GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

void SetLabelObjectActive(Text* label, bool on) {
  if (label) label->gameObject()->SetActive(on);
}

void SetLabel(Text* label, const std::string& text) {
  if (label) label->SetText(text);
}

void SetFillAmount(Image* image, float amount) {
  if (image) image->SetFillAmount(amount);
}

void PlayParticles(ParticleSystem* particles) {
  if (particles) particles->Play();
}

void PulseLook(LookEffect* look) {
  if (look) look->Pulse();
}

void FadeOutLook(GameObject* g, float secondsLeft, float fadeSeconds) {
  LookEffect* look = g ? g->GetComponent<LookEffect>() : nullptr;
  if (!look) return;
  // The fade never outlasts the part: 3 s left with a 1 s fade starts 2 s from now, while 0.5 s
  // left shortens the fade to 0.5 s and starts it at once.
  const float fade = std::min(fadeSeconds, secondsLeft);
  look->FadeOut(g->world().time().timeAsDouble + secondsLeft - fade, fade);
}

void TumbleLook(GameObject* g, Vector3 velocity, float floorY) {
  LookEffect* look = g ? g->GetComponent<LookEffect>() : nullptr;
  if (!look) return;
  // Fall gets its velocity and axis in the object's own space, so both world vectors go through
  // the inverse rotation.
  const Quaternion toLocal = Quaternion::Inverse(g->transform()->rotation());
  Vector3 across = Vector3::Cross(Vector3::up(), velocity);
  // Vertical or zero velocity makes the cross product vanish and leaves no axis to turn about, so
  // right stands in.
  if (across.sqrMagnitude() < 1e-6f) across = Vector3::right();
  // Over and a bit more, by an amount of its own so that no two land alike.
  const float degrees = 100.0f + 35.0f * static_cast<float>(g->GetInstanceID() % 4);
  look->floorY = floorY;
  // Instance id remainders 0 to 3 give 100, 135, 170 and 205 degrees.
  look->Fall(toLocal * velocity, toLocal * across, degrees, 0.0f);
}

void SetAnimatorTrigger(Animator* animator, const std::string& name) {
  if (animator) animator->SetTrigger(name);
}

void SetAnimatorBool(Animator* animator, const std::string& name, bool value) {
  if (animator) animator->SetBool(name, value);
}

float AnimatorStateLength(const Animator* animator, const std::string& state) {
  if (!animator || !animator->runtimeAnimatorController()) return 0.0f;
  const AnimatorState* found = animator->runtimeAnimatorController()->FindState(state);
  return found ? found->length() : 0.0f;
}

void PlayAudio(AudioSource* source, const AudioClip* clip) {
  if (!source) return;
  // A given clip stays on the source, so a later call with null plays it again.
  if (clip) source->clip = clip;
  source->Play();
}

void StopAudio(AudioSource* source) {
  if (source) source->Stop();
}

bool IsAudioPlaying(const AudioSource* source) { return source && source->isPlaying(); }

void SetAudioVolume(AudioSource* source, float volume) {
  if (source) source->volume = volume;
}

void SetAudioClip(AudioSource* source, const AudioClip* clip) {
  // Unlike in PlayAudio, a null clip is stored and replaces the source's current one.
  if (source) source->clip = clip;
}

}  // namespace hw
