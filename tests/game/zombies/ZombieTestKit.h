#pragma once
// Zombies and targets built in code for the zombie tests: a body with its
// health, behaviour, attack and agent on a flat navigation field, targets that
// record the hits they take, and a recorder of kill rewards.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/DamageReceiver.h"
#include "game/zombies/GremletAttackScript.h"
#include "game/zombies/ShambletZombie.h"
#include "game/zombies/ZombieAttackScript.h"
#include "game/zombies/ZombieHealth.h"

namespace hw::test {

/// A target that records every zombie hit it takes.
class HitRecorder : public Component, public DamageReceiver {
 public:
  struct Hit {
    float damage;
    int dealer;
    bool isMyNPC;
  };
  std::vector<Hit> hits;
  float total() const {
    float t = 0.0f;
    for (const Hit& h : hits) t += h.damage;
    return t;
  }
  void ReceiveDamage(const DamageHit& hit) override {
    EXPECT_EQ(hit.source, DamageSource::Melee);
    EXPECT_EQ(hit.attacker, AttackerKind::Potted);
    hits.push_back({hit.amount, hit.dealerId, hit.isMineDealer});
  }
  const char* DamageKind() const override { return "target"; }
};

/// An object tagged `tag` at `at`, with a HitRecorder.
HitRecorder* AddTarget(World& w, const std::string& tag, Vector3 at, const std::string& name = "");

/// The taunt clip of the test zombies.
inline constexpr float kTestTauntLength = 3.8f;

/// Seconds into the attack clip at which the hit frame falls.
inline constexpr float kHitFrame = 0.5f;

/// The animator controller of the test zombies: locomotion, pain, taunt, attack
/// (hit frame at kHitFrame, end at 1 s, the wind-up), death poses and the blast wind-up.
std::shared_ptr<AnimatorController> TestZombieController();

enum class ZombieKind { Melee, Gremlet, HealthOnly };

struct ZombieSetup {
  ZombieKind kind = ZombieKind::Melee;
  Vector3 position;
  bool withNetworkView = false;
  bool summoned = false;     ///< Carries the players' NPC mark.
  bool withReward = true;    ///< Carries the reward owner at all.
  bool withArm = false;
  bool withHat = false;
  std::array<float, 3> hatHealth{100.0f, 80.0f, 60.0f};
  bool withActivator = false;
  bool withLoosePart = false;   ///< A child "Holder" that is removed once it comes loose.
  bool withNewspaper = false;   ///< A newspaper shield "Newspaper" of 100 points.
  float blastDamage = 0.0f;     ///< Above 0: an exploding zombie's blast (radius 5) that hurts plant heroes and plants.
};

struct ZombieRig {
  GameObject* root = nullptr;
  ZombieHealth* health = nullptr;
  ShambletZombie* behaviour = nullptr;
  ZombieAttackScript* attack = nullptr;
  GremletAttackScript* gremlet = nullptr;
  IsMinePottedPlantReward* reward = nullptr;
  std::vector<GameObject*> hatStages;
};

/// Registers the loose-arm and loose-head templates the rigs throw.
void RegisterLooseParts(World& w);
/// Builds a zombie as `setup` says, inside one construction scope.
ZombieRig BuildZombie(World& w, const ZombieSetup& setup);
/// As a template that networked instantiation can create: `setup` with a network view.
void RegisterZombieTemplate(World& w, const std::string& name, ZombieSetup setup);
/// The parts of a zombie made from a template.
ZombieRig RigOf(GameObject* root);

/// A static 120 x 120 m floor and its navigation mesh.
void BuildFloor(World& w);

/// Records the kill rewards raised on a World.
struct RewardLog {
  struct Entry {
    int coins;
    std::string text;
    int dealer;
  };
  std::vector<Entry> entries;
  explicit RewardLog(World& w);
};

/// How many live objects are named `name`.
int CountNamed(World& w, const std::string& name);

}  // namespace hw::test
