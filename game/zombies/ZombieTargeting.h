#pragma once
// How a zombie picks what to walk to: the nearest garden, potted plant, hero
// or wall, each kind seen only within its own distance (the garden at any
// distance). Kept apart from the behaviour so the rule can be read and tested
// on its own.
#include <string>

#include "engine/math/Vector3.h"

namespace hw {

class GameObject;
class World;

namespace ZombieTags {
inline const std::string Garden = "Garden";
inline const std::string Plant = "Plant";
inline const std::string Player = "Player";
inline const std::string Bulwix = "Bulwix";
inline const std::string Armour = "Armour";
inline const std::string Zombie = "Zombie";
inline const std::string Untagged = "Untagged";
}  // namespace ZombieTags

/// How far each kind of target is noticed; a distance equal to the limit counts.
struct ZombieViewLimits {
  float plantViewDistance = 45.0f;
  float playerViewDistance = 45.0f;
  float bulwixViewDistance = 40.0f;
};

/// The nearest active object tagged `tag` within `maxDistance` of `from`
/// (straight-line, 3D); on equal distance the first in scene order. Null when none.
GameObject* NearestWithTag(const World& world, const std::string& tag, Vector3 from, float maxDistance,
                           float* distanceOut = nullptr);

/// The zombie's choice: per kind the nearest within its limit, then the nearest
/// of those; on equal distance garden before plant before hero before wall.
GameObject* ChooseZombieTarget(const World& world, Vector3 from, const ZombieViewLimits& limits);

/// The first garden, else the first plant, else the first hero, in scene order
/// and at any distance: the last resort of a zombie that found nothing.
GameObject* AnyZombieTarget(const World& world);

/// The nearest hero, else the nearest potted plant, at any distance: where a
/// zombie that has found nothing to attack for a while goes, so that it comes
/// back to the fight instead of standing out of everybody's sight for ever.
GameObject* NearestStrayTarget(const World& world, Vector3 from);

/// True for the tags whose objects a zombie's hit reaches.
bool IsZombieTargetTag(const std::string& tag);

/// How far the hit of a zombie standing at `feet`, `bodyHeight` tall, has to
/// reach to `point`: the distance to its body's upright line, so that a hero
/// standing on its head (after a jump into a crowd) is as near as one standing
/// before it. Measured from the feet alone, a hero perched on the zombies round
/// it would be out of every reach while it could get neither down nor away.
float ZombieReachDistance(Vector3 feet, float bodyHeight, Vector3 point);

}  // namespace hw
