#pragma once
// A healing sun thrown by the healing flower: inert for half a second, then
// it heals every plant hero within its reach in the frame it first finds one
// (never above full health) and is gone; unused, it goes after
// `timeToDestroy` seconds. In a room only the master's copy heals.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace hw {

class Mendbloom;
class Rigidbody;

class HealProjectile : public Component {
 public:
  Ref<Rigidbody> rb;
  float healRadius = 3.0f;
  bool canHeal = false;
  float healValue = 20.0f;
  float timeToDestroy = 6.0f;
  Ref<Mendbloom> thrower;        ///< Told of every heal, so the master can share it.

  static constexpr float kInertSeconds = 0.5f;

  void Initialize(Vector3 force, float radius);

  void Start() override;
  void Update() override;

 private:
  bool DecidesHeals() const;
};

}  // namespace hw
