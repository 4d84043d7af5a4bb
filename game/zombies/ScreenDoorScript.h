#pragma once
// A zombie's shield (a screen door or a newspaper) on its own child collider
// tagged "Armour": it takes the hits that strike it, shows three damage
// stages, and when it breaks is removed while the zombie switches to the
// plain zombie's animation set. Each client breaks its own copy from its own
// projectile copies; a broken newspaper is also announced to later joiners.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/common/DamageReceiver.h"

namespace hw {

class Animator;
class AnimatorController;
class ShambletZombie;

class ScreenDoorScript : public Component, public DamageReceiver {
 public:
  float maxArmourHP = 0.0f;
  float currentArmourHP = 0.0f;
  std::vector<Ref<GameObject>> armourStats;   ///< Three looks, index 0 intact.
  /// Stage thresholds; entry 2 is also the full shield health.
  std::array<float, 3> armourStatsHP{0.0f, 0.0f, 0.0f};
  bool isNewspaper = false;
  Ref<ShambletZombie> shambletZombie;
  std::string destroyArmourParticles;         ///< Effect template; empty for none.
  std::shared_ptr<AnimatorController> standartZombieAnimator;
  Ref<Animator> animator;

  void TakeDamage(float damage);
  void ReceiveDamage(const DamageHit& hit) override { TakeDamage(hit.amount); }
  const char* DamageKind() const override { return "armour"; }
  /// Each client breaks its own copy of a shield from its own projectile copies.
  bool TakesEveryCopysHit() const override { return true; }
  /// A blast reaches the zombie behind the shield instead.
  bool TakesAreaDamage() const override { return false; }
  void DieArmourAndNewsPaper();
  /// Breaks this client's copy without telling anyone (a broken newspaper announced by another client).
  void BreakLocally();
  bool isBroken() const { return isBroken_; }
  int stage() const { return stage_; }

  void Start() override;

 private:
  void ShowStage(int stage);
  bool isBroken_ = false;
  int stage_ = 0;
};

/// The shield's stage for `hp`: 0 at or above thresholds[0], 1 at or above
/// thresholds[1], 2 strictly above thresholds[2], else `current`.
int ArmourStageFor(float hp, const std::array<float, 3>& thresholds, int current);

}  // namespace hw
