// The shared blasts: falloff from the centre to the rim, the target switches
// (heroes of either side, plants, zombies, props), one hit per health however
// many of its colliders lie in range, the shake and push that happen whatever
// the switches say, the freezing blast's chill, and in a room the blast shown
// on every client but hurting once, on the master.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/physics/Physics.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/damage/BlastRules.h"
#include "game/damage/ExplosionScript.h"
#include "game/damage/IceExplosionScript.h"
#include "game/projectiles/ProjectileTargets.h"
#include "game/trace/MatchTrace.h"
#include "tests/support/NetTestbed.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class Victim : public Component, public DamageReceiver {
 public:
  std::string kind = "zombie";
  std::vector<DamageHit> hits;
  void ReceiveDamage(const DamageHit& hit) override { hits.push_back(hit); }
  const char* DamageKind() const override { return kind.c_str(); }
};

class Chill : public Component, public FrostEffectEntry {
 public:
  std::vector<float> amounts;
  void TakeFrozenBuff(float amount) override { amounts.push_back(amount); }
};

class Shaken : public Component {
 public:
  std::vector<float> traumas;
  void Awake() override {
    RegisterMessage("AddTrauma", [this](const MessageArgument& a) { traumas.push_back(a.floatParameter); });
  }
};

// The two heroes share the kind "hero" and differ only in their tag, so a test that tells the
// sides apart depends on the tag. The small collider is centred on the given point.
Victim* AddVictim(World& w, const std::string& kind, const std::string& tag, Vector3 at) {
  GameObject* g = w.CreateGameObject(kind + tag);
  g->SetTag(tag);
  g->transform()->SetPosition(at);
  g->AddComponent<SphereCollider>()->radius = 0.3f;
  auto* v = g->AddComponent<Victim>();
  v->kind = kind;
  return v;
}

// The target switches are left as they are, which is off, so this blast hurts nobody until a test
// turns one on. With these values a hit at distance d, up to 10, is worth 20 + 40 * d / 10.
ExplosionScript* AddBlast(World& w, Vector3 at) {
  GameObject* g = w.CreateGameObject("Blast");
  g->transform()->SetPosition(at);
  auto* b = g->AddComponent<ExplosionScript>();
  b->_explosionRadius = 10.0f;
  b->minDamage = 20;
  b->maxDamage = 60;
  return b;
}

TEST(BlastFalloffTest, TheLeastAtTheCentreTheMostAtTheRim) {
  // The value grows linearly: at 5 of 10 it is 20 + 40 * 0.5 = 40. Past the rim it stays at the
  // maximum, so 14 gives 60 and not 76.
  struct Case {
    float distance;
    float expected;
  } cases[] = {{0.0f, 20.0f}, {5.0f, 40.0f}, {10.0f, 60.0f}, {14.0f, 60.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(BlastFalloff(20.0f, 60.0f, c.distance, 10.0f), c.expected) << c.distance;
  // A radius of zero leaves no ratio to compute, so the maximum is returned whatever the distance.
  EXPECT_FLOAT_EQ(BlastFalloff(20.0f, 60.0f, 3.0f, 0.0f), 60.0f) << "a blast of no size gives the rim's value";
}

class ExplosionScriptTest : public WorldFixture {};

TEST_F(ExplosionScriptTest, SwitchesChooseWhoIsHurtAndEachHealthIsHurtOnce) {
  Victim* zombie = AddVictim(world(), "zombie", "Zombie", {0, 0, 5});
  // A second collider of the same zombie also lies in the sphere.
  GameObject* arm = world().CreateGameObject("Arm", zombie->transform());
  // The arm has no Victim of its own, so its collider leads up to the zombie's health, which must
  // still be hurt only once.
  arm->transform()->SetLocalPosition({0.5f, 0, 0});
  arm->AddComponent<SphereCollider>()->radius = 0.3f;
  Victim* plant = AddVictim(world(), "plant", "Plant", {0, 0, -5});
  Victim* plantHero = AddVictim(world(), "hero", "Player", {5, 0, 0});
  Victim* zombieHero = AddVictim(world(), "hero", "PlayerZombie", {-5, 0, 0});
  Victim* prop = AddVictim(world(), "prop", "ObjectForDamage", {0, 0, 9});

  // The hero switches work on the opposite side: damageForPlantsPlayers hurts the hero tagged
  // PlayerZombie, and damageForZombiesPlayers the one tagged Player.
  struct Case {
    const char* name;
    BlastTargets targets;
    std::vector<Victim*> hurt;
  } cases[] = {
      {"zombies", {.damageForZombies = true}, {zombie}},
      {"plants", {.damageForPlants = true}, {plant}},
      {"zombie heroes", {.damageForPlantsPlayers = true}, {zombieHero}},
      {"plant heroes", {.damageForZombiesPlayers = true}, {plantHero}},
      {"props", {.damageForProps = true}, {prop}},
      {"everything", {true, true, true, true, true}, {zombie, plant, plantHero, zombieHero, prop}},
  };
  for (const Case& c : cases) {
    for (Victim* v : {zombie, plant, plantHero, zombieHero, prop}) v->hits.clear();
    ExplosionScript* blast = AddBlast(world(), Vector3::zero());
    blast->damageForZombies = c.targets.damageForZombies;
    blast->damageForPlants = c.targets.damageForPlants;
    blast->damageForPlantsPlayers = c.targets.damageForPlantsPlayers;
    blast->damageForZombiesPlayers = c.targets.damageForZombiesPlayers;
    blast->damageForProps = c.targets.damageForProps;
    // The blast is new in each case and gets a frame to start before it is set off.
    StepFrames(1);
    blast->Explosion(false);
    for (Victim* v : {zombie, plant, plantHero, zombieHero, prop}) {
      const bool expected = std::find(c.hurt.begin(), c.hurt.end(), v) != c.hurt.end();
      EXPECT_EQ(v->hits.size(), expected ? 1u : 0u) << c.name << ": " << v->gameObject()->name();
    }
    // lastHits counts healths and not colliders: the zombie adds 1 despite its arm, so the case
    // with all switches on gives 5.
    EXPECT_EQ(blast->lastHits(), static_cast<int>(c.hurt.size())) << c.name;
    // The blast is removed, with a frame to take effect, so that the next case starts without it.
    world().Destroy(blast->gameObject());
    StepFrames(1);
  }
}

TEST_F(ExplosionScriptTest, AHitCarriesTheFalloffTheDealerAndTheAttackerKind) {
  Victim* centre = AddVictim(world(), "zombie", "Zombie", {0, 0, 0});
  // It stands exactly one radius away, so the ratio is 1 and the hit 60, while the victim at
  // distance 0 takes 20.
  Victim* rim = AddVictim(world(), "zombie", "Zombie", {0, 0, 10});
  ExplosionScript* blast = AddBlast(world(), Vector3::zero());
  blast->damageForZombies = true;
  blast->isPottedNPC = true;
  auto* owner = blast->gameObject()->AddComponent<IsMinePottedPlantReward>();
  blast->isMinePottedPlantReward = owner;
  StepFrames(1);
  owner->idDealer = 1001;  // As a room's copy would carry it; alone its start clears it.
  // The argument arrives in each hit as isMineDealer. The dealer's id comes from the owner
  // component set above, and the Potted kind from isPottedNPC.
  blast->Explosion(true);
  ASSERT_EQ(centre->hits.size(), 1u);
  ASSERT_EQ(rim->hits.size(), 1u);
  EXPECT_FLOAT_EQ(centre->hits[0].amount, 20.0f);
  EXPECT_FLOAT_EQ(rim->hits[0].amount, 60.0f);
  EXPECT_EQ(centre->hits[0].dealerId, 1001);
  EXPECT_EQ(centre->hits[0].attacker, AttackerKind::Potted);
  EXPECT_EQ(centre->hits[0].source, DamageSource::Blast);
  EXPECT_TRUE(centre->hits[0].isMineDealer);
  const auto line = world().Local<MatchTrace>().Named("explosion");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(line[0]["kind"], "blast");
  EXPECT_EQ(line[0]["hits"], 2);
}

TEST_F(ExplosionScriptTest, WithEverySwitchOffItStillShakesAndPushes) {
  Victim* zombie = AddVictim(world(), "zombie", "Zombie", {0, 0, 5});
  GameObject* camera = world().CreateGameObject("HeroCamera");
  camera->transform()->SetPosition({5, 0, 0});
  camera->AddComponent<SphereCollider>()->radius = 0.2f;
  auto* shaken = camera->AddComponent<Shaken>();
  GameObject* crate = world().CreateGameObject("Crate");
  crate->transform()->SetPosition({0, 0.5f, -3});
  crate->AddComponent<BoxCollider>();
  auto* body = crate->AddComponent<Rigidbody>();
  ExplosionScript* blast = AddBlast(world(), Vector3::zero());
  StepFrames(1);
  blast->Explosion(false);
  EXPECT_TRUE(zombie->hits.empty());
  ASSERT_EQ(shaken->traumas.size(), 1u);
  EXPECT_NEAR(shaken->traumas[0], 0.5f * blast->shakePower, 1e-4f) << "half way to the rim, half the shake power";
  // The push shows in the velocity only once physics has stepped. The crate lies at z = -3, so
  // being thrown away from the centre means a negative z.
  StepFrames(2);
  EXPECT_LT(body->velocity().z, 0.0f) << "the crate is thrown away from the blast";
}

TEST_F(ExplosionScriptTest, TheSmallZombieSetsItsBlastOffByMessage) {
  Victim* zombie = AddVictim(world(), "zombie", "Zombie", {0, 0, 2});
  ExplosionScript* blast = AddBlast(world(), Vector3::zero());
  blast->damageForZombies = true;
  StepFrames(1);
  MessageArgument summoned;
  // A message carries no bool, so the flag that Explosion takes directly travels as this int; 1
  // comes out as isMineDealer.
  summoned.intParameter = 1;
  blast->gameObject()->SendMessage("Explosion", summoned);
  ASSERT_EQ(zombie->hits.size(), 1u);
  EXPECT_TRUE(zombie->hits[0].isMineDealer);
}

TEST_F(ExplosionScriptTest, TheFreezingBlastChillsOnceAndHurtsHeroesByTheChill) {
  Victim* zombie = AddVictim(world(), "zombie", "Zombie", {0, 0, 6});
  auto* chill = zombie->gameObject()->AddComponent<Chill>();
  // The limb stays at the zombie's own position and has no frost effect, so its collider is a
  // second way to the same Chill.
  GameObject* limb = world().CreateGameObject("Limb", zombie->transform());
  limb->AddComponent<SphereCollider>()->radius = 0.3f;
  Victim* hero = AddVictim(world(), "hero", "Player", {12, 0, 0});
  GameObject* g = world().CreateGameObject("IceBlast");
  // The radius is left at its default, and the expected values rest on it being 12. The zombie at
  // 6 is halfway out: a chill of 10 + 60 * 0.5 = 40 and damage of 1 + 2 * 0.5 = 2. The hero at 12
  // is at the rim and takes 70. Changing the default would shift these numbers.
  auto* ice = g->AddComponent<IceExplosionScript>();
  ice->minDamageIce = 10;
  ice->maxDamageIce = 70;
  ice->minDamage = 1;
  ice->maxDamage = 3;
  ice->damageForZombies = true;
  ice->damageForZombiesPlayers = true;
  StepFrames(1);
  ice->Explosion(false);
  ASSERT_EQ(chill->amounts.size(), 1u) << "one frost effect, chilled once though two of its colliders are in range";
  EXPECT_FLOAT_EQ(chill->amounts[0], 40.0f);
  ASSERT_EQ(hero->hits.size(), 1u);
  EXPECT_FLOAT_EQ(hero->hits[0].amount, 70.0f) << "a hero at the rim takes the chill as damage, not 1..3";
  ASSERT_EQ(zombie->hits.size(), 1u);
  EXPECT_FLOAT_EQ(zombie->hits[0].amount, 2.0f);
  EXPECT_EQ(world().Local<MatchTrace>().Named("explosion")[0]["kind"], "ice");
}

// ---------------------------------------------------------------- in a room

TEST(ExplosionRoomTest, EveryClientSeesTheBlastButOnlyTheMastersCopyHurts) {
  NetTestbed bed;
  bed.RegisterTemplate("RoomBlast", [](GameObject& root) {
    root.AddComponent<NetworkView>();
    auto* b = root.AddComponent<ExplosionScript>();
    b->_explosionRadius = 6.0f;
    // Equal limits take the falloff out of this test, which is about who deals the damage and not
    // how much.
    b->minDamage = b->maxDamage = 30;
    b->damageForZombies = true;
  });
  bed.AddWorlds(3);
  ASSERT_TRUE(bed.AllInRoom());
  std::vector<Victim*> victims;
  // These victims are plain local objects, one in each world, so a hit on one tells which client's
  // copy of the blast dealt it.
  for (int i = 0; i < 3; ++i) victims.push_back(AddVictim(bed.world(i), "zombie", "Zombie", {0, 0, 2}));
  GameObject* made = bed.client(0).InstantiateRoomObject("RoomBlast", Vector3::zero(), Quaternion::identity());
  const int id = made->GetComponent<NetworkView>()->ViewID();
  ASSERT_TRUE(bed.StepUntil([&] { return bed.client(1).GetView(id) && bed.client(2).GetView(id); }));

  // Another client cannot set it off; the master can.
  bed.client(2).GetView(id)->GetComponent<ExplosionScript>()->Explosion(false);
  bed.Step(10);
  // The refused call leaves no line even in the world of the client that made it.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bed.world(i).Local<MatchTrace>().Count("explosion"), 0) << "client " << i;
  made->GetComponent<ExplosionScript>()->Explosion(false);
  bed.Step(10);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bed.world(i).Local<MatchTrace>().Count("explosion"), 1) << "client " << i;
    // Client 0 is the master, so only its victim is hit, although the line above expects the blast
    // in each client's trace.
    EXPECT_EQ(victims[static_cast<size_t>(i)]->hits.size(), i == 0 ? 1u : 0u) << "client " << i;
  }
  // A forged blast from another client is refused by every receiver.
  bed.client(1).GetView(id)->RPC("Explosion_RPC", RpcTarget::All, false);
  bed.Step(10);
  // The call went out through the view without passing through Explosion, so the refusal has to
  // come from the receivers. The count of 1 is the master's earlier blast.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bed.world(i).Local<MatchTrace>().Count("explosion"), 1) << "client " << i;
}

}  // namespace
}  // namespace hw::test
