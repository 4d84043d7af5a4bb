#pragma once
// A potted plant's eyes and neck: it picks the best visible zombie (straight
// ahead and near scores highest), keeps it while it stays valid, turns its
// head towards it and plays the plant's voice and effect sounds. The target
// search runs alone or on the master only, every 0.17 s; a client that
// becomes the master starts it on its copy.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class IsMinePottedPlantReward;
class MasterSwitchHook;
class PlantHealth;
class Transform;

class PlantBehaviour : public Component {
 public:
  PlantBehaviour();
  ~PlantBehaviour() override;

  static constexpr float kTargetCheckInterval = 0.17f;

  float detectionRadius = 15.0f;     ///< [Limit: > 0]
  unsigned zombieMask = 0;
  unsigned obstacleMask = 0;
  Ref<Transform> sightOrigin;
  Ref<Transform> horizontalPivot;
  Ref<Transform> verticalPivot;
  float rotationSpeed = 12.0f;
  float maxVerticalAngle = 40.0f;
  float minVerticalAngle = -15.0f;
  bool hasVerticalNeck = true;
  Ref<Animator> plantAnimator;
  std::vector<const AudioClip*> spawnSounds;
  std::vector<const AudioClip*> tauntSounds;
  std::vector<const AudioClip*> potSounds;
  Ref<AudioSource> audioSource;
  Ref<AudioSource> effectAudioSource;
  Ref<AudioSource> effectAudioSourceDistant;
  Ref<PlantHealth> plantHealth;
  Ref<IsMinePottedPlantReward> isMinePottedPlantReward;

  Ref<Transform> currentTarget;
  bool hasValidTarget = false;
  Quaternion initialHorizontalRotation = Quaternion::identity();
  Quaternion initialVerticalRotation = Quaternion::identity();
  Quaternion lastHorizontalRotation = Quaternion::identity();

  Animator* PlantAnimator() const { return plantAnimator.get(); }
  int DamageDealerID() const;
  Transform* CurrentTarget() const { return currentTarget.get(); }
  bool HasValidTarget() const { return hasValidTarget; }
  bool IsDead() const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  bool IsTargetVisible(Transform* target) const;
  bool IsTargetValid(Transform* target) const;
  bool ValidateCurrentTarget();
  void ClearTarget();
  /// The shooting plants' aim test from `firePoint`: a target still valid, inside the aim cone and in range.
  bool CanFire(const Transform* firePoint);
  /// One target search (the routine runs it every kTargetCheckInterval).
  void FindClosestVisibleTarget();

  void PlayRandomSound(const std::vector<const AudioClip*>& clips);
  void PlayRandomSoundEffect(const std::vector<const AudioClip*>& clips);
  void PlayRandomSoundEffectDistant(const std::vector<const AudioClip*>& clips);
  void PlayPotSound();

  void OnMasterClientSwitched();

 private:
  Routine TargetCheckRoutine();
  void StartTargetChecks();
  void LoseTarget();
  void TurnTowardsTarget(float dt);
  void UpdateTurnAnimation();

  RoutineHandle checks_;
  std::unique_ptr<MasterSwitchHook> masterSwitch_;
};

}  // namespace hw
