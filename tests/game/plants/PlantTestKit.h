#pragma once
// Potted plants, pots and zombies built in code for the plant tests: a plant
// of any attack with its health, targeting and controller (an animator whose
// clips raise the attacks' events), a pea template, zombies with a body
// collider on the zombie layer, and a seed inventory.
#include <memory>
#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "game/plants/PlantAttackType.h"
#include "tests/game/zombies/ZombieTestKit.h"

namespace hw {
class PlantBehaviour;
class PlantHealth;
class PlantAttackController;
class IsMinePottedPlantReward;
class PlantData;
}  // namespace hw

namespace hw::test {

inline constexpr int kTestZombieLayer = 9;
inline constexpr int kTestPlantLayer = 12;
inline constexpr const char* kTestPea = "TestPea";
inline constexpr const char* kTestPot = "TestPot";
/// Seconds into the shot clips at which their events fall.
inline constexpr float kShotFrame = 0.1f;

struct PlantSetup {
  PlantAttackType attack = PlantAttackType::Pea;
  Vector3 position;
  bool twinshot = false;
  bool gatling = false;
  bool withNetworkView = false;
  float health = 100.0f;
};

struct PlantRig {
  GameObject* root = nullptr;
  PlantBehaviour* behaviour = nullptr;
  PlantHealth* health = nullptr;
  PlantAttackController* controller = nullptr;
  IsMinePottedPlantReward* reward = nullptr;
  Transform* firePoint = nullptr;
};

/// With `attackIsBool` "Attack" is the blast plant's bool, else the swing's trigger.
std::shared_ptr<AnimatorController> TestPlantController(bool attackIsBool);
/// The pea template and the pot template plants leave behind.
void RegisterPlantParts(World& w);
PlantRig BuildPlant(World& w, const PlantSetup& setup);
void RegisterPlantTemplate(World& w, const std::string& name, PlantSetup setup);
PlantRig PlantRigOf(GameObject* root);

/// A zombie's body as tall as a zombie, from its feet up, on the zombie layer.
void AddZombieBody(GameObject& zombie);
/// A zombie with health only and that body.
ZombieRig BuildTargetZombie(World& w, Vector3 at, float maxHealth = 50.0f);
/// A static wall (default layer) centred at `at` of `size`.
GameObject* BuildWall(World& w, Vector3 at, Vector3 size);
/// The World's seed inventory with these plant templates and counts.
PlantData& MakeSeedInventory(World& w, std::vector<std::string> templates, std::vector<int> counts);

}  // namespace hw::test
