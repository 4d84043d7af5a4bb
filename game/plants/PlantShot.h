#pragma once
// Steps the shooting plants share: making a projectile at the muzzle and
// writing an attack into the match trace.
#include <string>

#include "engine/math/Vector3.h"

namespace hw {

class Component;
class PeaProjectile;
class PlantBehaviour;
class Transform;

/// Creates `templateName` at `firePoint` (its position and rotation) moving at
/// `velocity`; null when there is no such template. The master's copy (or the
/// lone client's) speaks for the shot's hits, so a potted plant's shot hurts
/// once however many clients fly it.
PeaProjectile* FirePlantProjectile(const Component& plant, const std::string& templateName, const Transform& firePoint,
                                   Vector3 velocity);

/// The trace line "plant_attack" for `attack` by the plant of `behaviour`.
void RecordPlantAttack(const Component& plant, const char* attack, const PlantBehaviour* behaviour);

}  // namespace hw
