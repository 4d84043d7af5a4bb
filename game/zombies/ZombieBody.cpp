/*
 * Wraps single engine calls on bodies, colliders, animators and sounds so that callers can pass
 * links that may be empty. List steps check each entry on its own, so one lost part does not keep
 * the rest from being handled. Random picks use the caller's generator and draw only when there is
 * something to choose from.
 */
#include "game/zombies/ZombieBody.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace hw {

void SetKinematic(Rigidbody* body, bool kinematic) {
  if (body) body->isKinematic = kinematic;
}

void SetRagdollKinematic(const std::vector<Ref<Rigidbody>>& bodies, bool kinematic, bool stop) {
  for (const Ref<Rigidbody>& ref : bodies) {
    Rigidbody* body = ref.get();
    if (!body) continue;
    body->isKinematic = kinematic;
    // Separate from `kinematic`, so bodies can be released with or without the motion they had.
    if (stop) {
      body->SetVelocity(Vector3::zero());
      body->SetAngularVelocity(Vector3::zero());
    }
  }
}

void SetColliderEnabled(Collider* collider, bool on) {
  if (collider) collider->SetEnabled(on);
}

void SetCollidersEnabled(const std::vector<Ref<Collider>>& colliders, bool on) {
  for (const Ref<Collider>& c : colliders) SetColliderEnabled(c.get(), on);
}

void ThrowBody(Rigidbody* body, Vector3 impulse, Vector3 angularImpulse) {
  if (!body) return;
  // Impulse mode takes mass into account: an impulse of 10 changes a body of mass 2 by 5 units per
  // second.
  body->AddForce(impulse, ForceMode::Impulse);
  body->AddTorque(angularImpulse, ForceMode::Impulse);
}

void ThrowBody(GameObject* g, Vector3 impulse, Vector3 angularImpulse) {
  // A missing body comes back as null and is caught by the other overload.
  if (g) ThrowBody(g->GetComponentInChildren<Rigidbody>(), impulse, angularImpulse);
}

void SetAnimatorInt(Animator* animator, const std::string& name, int value) {
  if (animator) animator->SetInteger(name, value);
}

void SetAnimatorFloat(Animator* animator, const std::string& name, float value) {
  if (animator) animator->SetFloat(name, value);
}

void SetAnimatorEnabled(Animator* animator, bool on) {
  if (animator) animator->SetEnabled(on);
}

void FireRandomTrigger(Animator* animator, const std::vector<std::string>& names, Random& random) {
  // Checked before the draw, since an empty list has no valid index; three names are drawn as 0 to
  // 2.
  if (names.empty()) return;
  SetAnimatorTrigger(animator, names[static_cast<size_t>(random.Index(static_cast<int>(names.size())))]);
}

void PlayRandomClip(AudioSource* source, const std::vector<const AudioClip*>& clips, Random& random) {
  if (clips.empty()) return;
  PlayAudio(source, clips[static_cast<size_t>(random.Index(static_cast<int>(clips.size())))]);
}

void PlayAudioOn(GameObject* g) {
  if (g) PlayAudio(g->GetComponent<AudioSource>());
}

}  // namespace hw
