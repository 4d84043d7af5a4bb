#pragma once
// The potted plants' templates, the pot, and what they throw, built from
// content/plants/plants.json:
//
//   plant root (tag "Plant", layer kPlantLayer): NetworkView, IsMinePottedPlantReward,
//        SphereCollider, Animator, AudioSource (voice), PlantHealth, then either
//        PlantBehaviour + PlantAttackController + its attack (the six attacks),
//        or a standalone component (FretcapScript, CanelashTurret,
//        ThwackleafScript, SmokeDamage with a SmartRotator on its head)
//   ├ Pot, Stem                          looks
//   ├ Head                               the turning part (the horizontal pivot)
//   │   └ FirePoint                      the muzzle, forward
//   └ Effects                            near and far effect sources
//
//   "Pot" (tag "Pot"): NetworkView, BoxCollider (trigger), PotAnimationScript
//   "PlantPea", "CanelashShell", "IceBlock", "PlantBeam": what plants throw and leave.
#include <string>
#include <vector>

#include "content/plants/PlantKindData.h"

namespace hw {

class GameObject;
class World;

inline constexpr int kPlantLayer = 13;
inline constexpr const char* kPotTemplate = "Pot";
inline constexpr const char* kPlantPeaTemplate = "PlantPea";
inline constexpr const char* kCanelashShellTemplate = "CanelashShell";
inline constexpr const char* kIceBlockTemplate = "IceBlock";
inline constexpr const char* kPlantBeamTemplate = "PlantBeam";

/// Registers every plant template, the pot and the things plants throw; returns the plant template names in kind order.
std::vector<std::string> RegisterPlantTemplates(World& world, const PlantTunables& tunables);
std::vector<std::string> RegisterPlantTemplates(World& world);
/// Every template name the relay must let the master create: the plants and the pot.
std::vector<std::string> PlantNetworkTemplates(const PlantTunables& tunables);

/// The World's seed inventory (made once, kept across scenes) with the plant templates of `tunables`.
void EnsureSeedInventory(World& world, const PlantTunables& tunables);

/// The status effects every zombie carries (burning, chill, goop, the flag's hurry), the flag bearer's
/// aura and the small zombie's blast; called by the zombie templates.
void AddZombieStatusEffects(GameObject& zombieRoot, bool isFlagBearer, bool isGremlet, unsigned zombieLayers);

}  // namespace hw
