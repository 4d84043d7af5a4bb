// The standalone plant components: the punching plant's reach and arc, the
// shy mushroom's hiding, the arcing shell's obstacle and splash, and the smoke
// cloud's listing and interval damage.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/plants/CanelashArcProjectile.h"
#include "game/plants/FretcapScript.h"
#include "game/plants/SmokeDamage.h"
#include "game/plants/ThwackleafScript.h"
#include "tests/game/plants/PlantTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Puts one standalone plant component at a time into a plain world and checks its effect on target
// zombies. The punch reach is asked directly with offsets and needs no frames; the mushroom, shell
// and smoke are set up by hand, stepped, and then read through their flags, target and the
// zombies' health. Masks and radii are set before the frames or the launch that use them.
class StandalonePlantsTest : public WorldFixture {};

TEST_F(StandalonePlantsTest, ThePunchingPlantReachesHalfItsArcAtItsRange) {
  auto* punch = Make("Puncher")->AddComponent<ThwackleafScript>();
  auto at = [](float degrees, float distance) { return Quaternion::AngleAxis(degrees, Vector3::up()) * Vector3::forward() * distance; };
  // The limits are inclusive, 60 degrees to either side and 1.5 units. The second case fails on
  // angle alone and the third on distance alone, while the fourth tries the other side.
  struct Case {
    float degrees;
    float distance;
    bool punched;
  } cases[] = {{60.0f, 1.5f, true}, {61.0f, 1.5f, false}, {0.0f, 1.6f, false}, {-59.0f, 1.0f, true}};
  for (const Case& c : cases) EXPECT_EQ(punch->InPunchReach(at(c.degrees, c.distance)), c.punched) << c.degrees << " degrees";
}

TEST_F(StandalonePlantsTest, TheShyMushroomHidesForGoodOnlyWithAFrightRadius) {
  struct Case {
    float scaryRadius;
    bool hides;
  } cases[] = {{0.0f, false}, {3.0f, true}};
  for (const Case& c : cases) {
    // A fresh world for each case keeps the earlier zombie and the lasting hidden state out of the
    // next one.
    world_ = MakeWorld();
    GameObject* g = Make("Fretcap");
    GameObject* muzzle = Make("Muzzle", g->transform());
    muzzle->transform()->SetLocalPosition({0, 1, 0.3f});
    auto* shy = g->AddComponent<FretcapScript>();
    shy->firePoint = muzzle->transform();
    shy->zombieMask = Layers::Mask(kTestZombieLayer);
    shy->scaryRadius = c.scaryRadius;
    ZombieRig z = BuildTargetZombie(world(), {0, 0, 2});
    StepFrames(3);
    EXPECT_EQ(shy->isScary, c.hides) << c.scaryRadius;
    EXPECT_EQ(shy->currentTarget.get() == z.root->transform(), !c.hides) << c.scaryRadius;
    // Ten units is outside the fright radius of 3, so only a remembered fright can keep the
    // mushroom hidden. The case with radius 0 must still hold its target at this distance.
    z.root->transform()->SetPosition({0, 0, 10});
    StepFrames(3);
    EXPECT_EQ(shy->isScary, c.hides) << "once hidden it stays hidden";
    EXPECT_EQ(static_cast<bool>(shy->currentTarget), !c.hides) << "a hiding mushroom aims at nothing";
  }
}

TEST_F(StandalonePlantsTest, AShellStopsAtAWallAndHurtsTheZombiesWhereItLands) {
  ZombieRig nearLanding = BuildTargetZombie(world(), {10, 0, 0}, 100.0f);
  ZombieRig farAway = BuildTargetZombie(world(), {20, 0, 0}, 100.0f);
  GameObject* launcher = Make("Launcher");
  auto shell = [&](Vector3 to) {
    GameObject* g = Make("Shell");
    auto* s = g->AddComponent<CanelashArcProjectile>();
    s->hittableMask = Layers::Mask(kTestZombieLayer);
    s->obstacleMask = Layers::Mask(Layers::Default);
    s->Launch(*launcher->transform(), to, 6.0f, 1.2f);
    return s;
  };
  // Lands 1 unit from the near zombie and about 10 from the far one, so only the first loses 15
  // health.
  CanelashArcProjectile* landing = shell({10, 0.1f, 1});
  // The frame limit ends the loop if the shell never explodes, and stopping at the explosion reads
  // the shell before further frames run.
  for (int f = 0; f < 90 && !landing->exploded; ++f) StepFrames(1);
  EXPECT_TRUE(landing->exploded);
  EXPECT_FLOAT_EQ(nearLanding.health->currentHealth, 85.0f);
  EXPECT_FLOAT_EQ(farAway.health->currentHealth, 100.0f);

  // The wall fills z from -5.25 to -4.75 and y from 0 to 20, across the way to z = -10. The bounds
  // below leave room for where the shell touches it.
  BuildWall(world(), {0, 10, -5}, {8, 20, 0.5f});
  CanelashArcProjectile* blocked = shell({0, 0, -10});
  for (int f = 0; f < 90 && !blocked->exploded; ++f) StepFrames(1);
  ASSERT_TRUE(blocked->exploded);
  EXPECT_LT(blocked->transform()->position().z, -4.0f);
  EXPECT_GT(blocked->transform()->position().z, -6.0f) << "it went off at the wall, short of its destination";
}

TEST_F(StandalonePlantsTest, TheSmokeListsEveryColliderAtStartAndHurtsEachZombieOncePerInterval) {
  ZombieRig z = BuildTargetZombie(world(), {1, 0, 0}, 100.0f);
  // A second collider on the zombie layer with no health of its own. Were it counted as another
  // target, the zombie could be hurt twice per interval and end at 70 instead of 85.
  GameObject* limb = Make("Limb", z.root->transform());
  limb->AddComponent<SphereCollider>()->radius = 0.3f;
  limb->SetLayer(kTestZombieLayer);
  GameObject* cloud = Make("Smoke");
  Ref<SmokeDamage> smoke = cloud->AddComponent<SmokeDamage>();
  smoke->_damagePlants = smoke->_damagePlayer = false;
  StepFrames(1);
  EXPECT_EQ(smoke->_targetsInSmoke.size(), 1u) << "only objects with a health of their own are listed";
  // The extra 0.05 s carries the run past the third interval, giving 3 x 5 = 15 damage.
  StepSeconds(3.05f);
  EXPECT_FLOAT_EQ(z.health->currentHealth, 85.0f) << "5 a second for three seconds";
  Ref<GameObject> alive = cloud;
  // Brings the total just past 8 s: the smoke has stopped, but its component must still exist
  // until the fade is over.
  StepSeconds(5.0f);
  ASSERT_TRUE(smoke);
  EXPECT_FALSE(smoke->_isActive) << "8 s of smoke";
  StepSeconds(1.5f);
  EXPECT_FALSE(alive) << "the cloud goes once it has faded";
}

}  // namespace
}  // namespace hw::test
