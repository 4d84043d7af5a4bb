/*
 * Thin helpers through which game code drives objects, particles, animators and sounds without
 * checking for null first: a null target is skipped. The label and image functions take their
 * arguments and do nothing here, and ImageOn and ObjectOf give null, so callers must cope with
 * that result.
 */
#include "game/garden/GardenPresentation.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"

namespace hw {

void SetObjectActive(GameObject* g, bool on) {
  if (g) g->SetActive(on);
}

void SetLabelObjectActive(Text* /*label*/, bool /*on*/) {}

void SetLabel(Text* /*label*/, const std::string& /*text*/) {}

void SetFillAmount(Image* /*image*/, float /*amount*/) {}

Image* ImageOn(const GameObject* /*g*/) { return nullptr; }

GameObject* ObjectOf(const Image* /*image*/) { return nullptr; }

void PlayParticles(ParticleSystem* particles) {
  if (particles) particles->Play();
}

void SetAnimatorTrigger(Animator* animator, const std::string& name) {
  if (animator) animator->SetTrigger(name);
}

void SetAnimatorBool(Animator* animator, const std::string& name, bool value) {
  if (animator) animator->SetBool(name, value);
}

void PlayAudio(AudioSource* source, const AudioClip* clip) {
  if (!source) return;
  // A null clip keeps the one already set and plays it; SetAudioClip, by contrast, stores null as
  // given.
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
  if (source) source->clip = clip;
}

}  // namespace hw
