#pragma once
// The punching plant: it turns towards the nearest visible zombie and punches
// it when it is within `attackRange` and inside half of `attackArc` of its
// facing. Every client runs it on its own copy; the punch's damage is dealt by
// the master's copy (or the lone client's) alone.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class ParticleSystem;
class Transform;

class ThwackleafScript : public Component {
 public:
  float attackDamage = 10.0f;
  float attackRange = 1.5f;
  float minAttackRate = 1.5f;
  float maxAttackRate = 1.5f;
  float attackArc = 120.0f;
  float detectionRadius = 3.0f;
  unsigned zombieMask = 0;
  unsigned obstacleMask = 0;
  Ref<Transform> horizontalPivot;
  float rotationSpeed = 15.0f;
  Ref<Animator> plantAnimator;
  Ref<Transform> leftFist;
  Ref<Transform> rightFist;
  float fistAttackRadius = 0.5f;
  Ref<ParticleSystem> attackParticles;
  std::vector<const AudioClip*> punchSounds;
  std::vector<const AudioClip*> spawnSounds;
  Ref<AudioSource> audioSource;

  Ref<Transform> currentTarget;
  float nextAttackTime = 0.0f;
  Quaternion lastRotation = Quaternion::identity();
  float lastTurnTime = 0.0f;
  bool isPunching = false;

  void Start() override;
  void Update() override;

  /// Whether a target at `toTarget` from the plant may be punched now by distance and angle.
  bool InPunchReach(Vector3 toTarget) const;

 private:
  void FindTarget();
  Routine Punch();
};

}  // namespace hw
