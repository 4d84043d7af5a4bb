#pragma once
// A lingering smoke cloud: for `_duration` seconds it keeps a list of the
// zombies, plants and heroes (as its switches say) standing in its sphere and,
// every `_damageInterval`, hurts each of them by `_damage` (dealt by the
// master's copy, or the lone client's); then it fades and goes.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace hw {

class GameObject;
class ParticleSystem;
class SphereCollider;
class Transform;

class SmokeDamage : public Component {
 public:
  int _damage = 5;
  float _damageInterval = 1.0f;
  float _duration = 8.0f;
  float _radius = 5.0f;
  bool _damageZombies = true;
  bool _damagePlants = true;
  bool _damagePlayer = true;
  Ref<GameObject> _smokeVisual;
  Ref<ParticleSystem> _smokeParticles;

  float _timer = 0.0f;
  float _damageTimer = 0.0f;
  std::vector<Ref<Transform>> _targetsInSmoke;
  bool _isActive = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider* other) override;
  void OnTriggerExit(Collider* other) override;

  bool IsValidTarget(const GameObject& g) const;

 private:
  void DamageTargets();
  void Deactivate();
  Ref<SphereCollider> volume_;
};

}  // namespace hw
