/*
 * Directions have unit length, so forceMultiplier alone sets the impulse; an empty reference still
 * uses up a draw.
 */
#include "game/heroes/abilities/RandomImpulse.h"

#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"

namespace hw {

void RandomImpulse::Start() {
  for (const Ref<Rigidbody>& body : rigidbodies) {
    const Vector3 direction = world().random().onUnitSphere();
    if (body) body->AddForce(direction * forceMultiplier, ForceMode::Impulse);
  }
}

}  // namespace hw
