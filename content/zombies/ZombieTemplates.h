#pragma once
// The zombie templates of the wave director's slots 0 to 4, built from the
// balance values in content/zombies/zombies.json.
//
//   slot 0 "Zombie"            the basic zombie
//   slot 1 "ConeZombie"        headgear in three stages
//   slot 2 "ScreenDoorZombie"  a screen-door shield with its own hit points
//   slot 3 "FlagZombie"        the flag bearer
//   slot 4 "GremletZombie"     the small zombie that blows itself up
#include <string>
#include <vector>

namespace hw {

class World;

/// The physics layer of live zombies and their armour (dead ones move to layer 10).
inline constexpr int kZombieLayer = 9;
/// The loose parts the zombies throw, also registered by RegisterZombieTemplates.
inline constexpr const char* kLooseArmTemplate = "LooseZombieArm";
inline constexpr const char* kLooseHeadTemplate = "LooseZombieHead";
inline constexpr const char* kLooseFlagTemplate = "LooseZombieFlag";
/// The small zombie's blast as a player sees it: fireball, embers and smoke.
inline constexpr const char* kGremletBlastTemplate = "GremletBlast";
/// What falls when a shield breaks: the kind's template name with this after it.
inline constexpr const char* kBrokenShieldSuffix = "BrokenShield";

/// The template names in slot order, as the director spawns them.
std::vector<std::string> ZombieSlotNames();

/// Registers every zombie template (and the loose parts they throw) on `world`
/// from the data file at `dataPath`; returns the slot names in order. A missing
/// or malformed file is logged as an error and leaves the built-in values.
std::vector<std::string> RegisterZombieTemplates(World& world, const std::string& dataPath);
/// The same with the data file shipped in the source tree.
std::vector<std::string> RegisterZombieTemplates(World& world);

}  // namespace hw
