#pragma once
// What the two explosion components share: the falloff of a blast (the least
// at the centre, the most at the rim) and the passes that reach every health
// in its sphere once each.
#include <functional>
#include <vector>

#include "engine/math/Vector3.h"
#include "game/common/DamageReceiver.h"

namespace hw {

class Collider;
class GameObject;
class World;

/// `minValue` at the centre growing to `maxValue` at `radius`: t = clamp(d / r, 0, 1).
float BlastFalloff(float minValue, float maxValue, float distance, float radius);

/// The target switches of a blast.
struct BlastTargets {
  bool damageForPlants = false;
  bool damageForZombies = false;
  bool damageForPlantsPlayers = false;   ///< Zombie heroes ("PlayerZombie") are hit.
  bool damageForZombiesPlayers = false;  ///< Plant heroes ("Player") are hit.
  bool damageForProps = false;
};

/// One health inside a blast, found once however many of its colliders lie in the sphere.
struct BlastVictim {
  DamageReceiver* receiver = nullptr;
  GameObject* object = nullptr;   ///< The receiver's object.
  float distance = 0.0f;          ///< From the centre to the nearest of its colliders in range.
};

/// The healths within `radius` of `centre` on `layers`, in the order the overlap lists them.
std::vector<BlastVictim> FindBlastVictims(World& world, Vector3 centre, float radius, unsigned layers);

/// The heroes, plants, zombies and props of `victims` that `targets` lets a blast hit, in pass order
/// (heroes, then plants, then zombies, then props).
std::vector<BlastVictim> SelectBlastTargets(const std::vector<BlastVictim>& victims, const BlastTargets& targets);

/// Whether a victim is a hero (either side).
bool IsHeroVictim(const BlastVictim& v);

}  // namespace hw
