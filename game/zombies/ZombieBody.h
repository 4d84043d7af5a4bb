#pragma once
// Small physics, animation and sound steps that the zombie components share:
// ragdoll bodies, throws of loose parts, random animator triggers and sound
// clips, beside the mode's shared look steps. Every step skips what is missing (no body, no animator, no clip).
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "game/common/Presentation.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class Collider;
class GameObject;
class Random;
class Rigidbody;

/// Makes every body kinematic (or not) and, with `stop`, zeroes its velocities.
void SetRagdollKinematic(const std::vector<Ref<Rigidbody>>& bodies, bool kinematic, bool stop);
void SetCollidersEnabled(const std::vector<Ref<Collider>>& colliders, bool on);
void SetColliderEnabled(Collider* collider, bool on);
/// An instantaneous push and spin of `g`'s body, if it has one.
void ThrowBody(GameObject* g, Vector3 impulse, Vector3 angularImpulse);
void ThrowBody(Rigidbody* body, Vector3 impulse, Vector3 angularImpulse);
void SetKinematic(Rigidbody* body, bool kinematic);

/// Fires one trigger drawn uniformly from `names`; nothing when there is none.
void FireRandomTrigger(Animator* animator, const std::vector<std::string>& names, Random& random);
void SetAnimatorInt(Animator* animator, const std::string& name, int value);
void SetAnimatorFloat(Animator* animator, const std::string& name, float value);
void SetAnimatorEnabled(Animator* animator, bool on);

/// Plays one clip drawn uniformly from `clips` on `source`.
void PlayRandomClip(AudioSource* source, const std::vector<const AudioClip*>& clips, Random& random);
/// Plays the audio source of `g`, if it has one.
void PlayAudioOn(GameObject* g);

}  // namespace hw
