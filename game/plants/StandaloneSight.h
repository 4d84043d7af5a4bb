#pragma once
// Search and turning shared by the standalone plants, which carry their own
// instead of the potted plants' targeting.
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace hw {

class Animator;
class Transform;
class World;

/// The nearest zombie (tagged "Zombie", on `zombieMask`) within `radius` of
/// `from` whose straight ray from `from` meets nothing on `obstacleMask`
/// (strictly nearer replaces, the first listed wins ties); null when none.
Transform* NearestVisibleZombie(World& world, Vector3 from, float radius, unsigned zombieMask, unsigned obstacleMask);

/// Turns `pivot` towards `aim` on the level by `rate` x frame time and sets
/// the animator's "IsTurning": true while it turned more than `turnDegrees`
/// since the last frame, false once `hold` seconds passed without.
void TurnPivotTowards(World& world, Transform* pivot, Vector3 aim, float rate, Animator* animator, Quaternion& lastRotation,
                      float& lastTurnTime, float turnDegrees, float hold);

}  // namespace hw
