// The mine thrower and the mine, alone: where a throw may land, the charges
// and the button, the blast's damage by distance, and what a mine leaves a
// zombie at.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/heroes/abilities/Spudrik.h"
#include "game/heroes/abilities/SpudrikSpawner.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/heroes/abilities/AbilityTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

constexpr const char* kMine = "TestMine";

// Each test builds its own ground and then a thrower. The button, counter and fill pointers belong
// to the thrower made last, so they are stale once a test swaps the world.
class SpudrikTest : public WorldFixture {
 protected:
  void SetUp() override {
    world().RegisterTemplate(kMine, [](GameObject& g) {
      g.AddComponent<NetworkView>();
      auto* mine = g.AddComponent<Spudrik>();
      mine->zombieLayer = kTestZombieMask;
    });
  }
  /// A hero at the origin facing +z with a thrower, its button, counter and cooldown fill.
  SpudrikSpawner& MakeThrower() {
    GameObject* hero = Make("Hero");
    GameObject* hand = Make("Hand", hero->transform());
    hand->transform()->SetLocalPosition({0.3f, 1.2f, 0.4f});
    auto* s = hero->AddComponent<SpudrikSpawner>();
    s->spudrikPrefab = {kMine};
    s->spawnPos = hand->transform();
    // Blocks from the kit sit on the default layer, so one and the same box counts both as ground
    // to land on and as an obstacle in the way.
    s->groundLayerMask = Layers::Mask(Layers::Default);
    s->obstacleLayerMask = Layers::Mask(Layers::Default);
    button_ = Make("MineButton")->AddComponent<Button>();
    count_ = Make("MineCount")->AddComponent<Text>();
    fill_ = Make("MineCooldown")->AddComponent<Image>();
    s->spawnButton = button_;
    s->spudrikCountText = count_;
    s->cooldownImage = fill_;
    // The frame runs only after every field is set, so the thrower starts up with its prefab,
    // masks and interface in place.
    StepFrames(1);
    return *s;
  }
  int Mines() { return static_cast<int>(world().FindObjectsOfType<Spudrik>().size()); }

  Button* button_ = nullptr;
  Text* count_ = nullptr;
  Image* fill_ = nullptr;
};

TEST_F(SpudrikTest, AThrowAtAWallOverACliffOrOntoASteepSlopeSpendsNoCharge) {
  struct Case {
    const char* what;
    Vector3 centre;
    Vector3 size;
    float tilt;  ///< Degrees about x.
    bool lands;
  };
  // On level ground a throw lands 2 units ahead of the hero. Both slopes are centred there, so
  // only their tilt decides, and the accepted limit lies between 30 and 50 degrees. The cliff's
  // block ends at z 0, under the hero's feet, which leaves nothing below the landing point.
  const Case cases[] = {
      {"level ground", {0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f}, 0.0f, true},
      {"a 30-degree slope", {0.0f, -0.5f, 2.0f}, {6.0f, 1.0f, 6.0f}, 30.0f, true},
      {"a 50-degree slope", {0.0f, -0.5f, 2.0f}, {6.0f, 1.0f, 6.0f}, 50.0f, false},
      {"over a cliff", {0.0f, -0.5f, -2.0f}, {4.0f, 1.0f, 4.0f}, 0.0f, false},
  };
  for (const Case& c : cases) {
    // A new world per case keeps blocks and mines from carrying over. SetUp has to be called by
    // hand because the mine template is registered on the world being replaced.
    world_ = MakeWorld();
    SetUp();
    AddBlock(world(), "Ground", c.centre, c.size, Quaternion::Euler(c.tilt, 0.0f, 0.0f));
    SpudrikSpawner& s = MakeThrower();
    EXPECT_EQ(s.FindLanding().has_value(), c.lands) << c.what;
    s.TrySpawnSpudrik();
    StepFrames(2);
    EXPECT_EQ(Mines(), c.lands ? 1 : 0) << c.what;
    // The count starts at 3 and drops only for a throw that lands; looking for a landing
    // beforehand costs nothing.
    EXPECT_EQ(s.currentSpudrikCount, c.lands ? 2 : 3) << c.what;
  }
  // A wall two metres ahead: the landing box would be inside it.
  world_ = MakeWorld();
  SetUp();
  AddGround(world());
  // The wall fills z 1.7 to 2.3 from the floor up to 3, enclosing the point at z 2 where the throw
  // would otherwise land.
  AddBlock(world(), "Wall", {0.0f, 1.5f, 2.0f}, {4.0f, 3.0f, 0.6f});
  SpudrikSpawner& s = MakeThrower();
  s.TrySpawnSpudrik();
  StepFrames(2);
  EXPECT_EQ(Mines(), 0);
  EXPECT_EQ(s.currentSpudrikCount, 3);
}

TEST_F(SpudrikTest, ThreeThrowsEmptyTheChargesAndTheCooldownFillRunsDownAsEachComesBack) {
  AddGround(world());
  SpudrikSpawner& s = MakeThrower();
  EXPECT_EQ(count_->text, "3");
  EXPECT_FALSE(fill_->gameObject()->activeSelf());
  for (int i = 0; i < 4; ++i) {
    s.TrySpawnSpudrik();
    StepFrames(1);
  }
  EXPECT_EQ(Mines(), 3) << "the fourth press finds no charge";
  EXPECT_EQ(count_->text, "0");
  EXPECT_FALSE(button_->interactable);
  EXPECT_TRUE(fill_->gameObject()->activeSelf());
  // The cooldown has been running since the first throw, so the few frames spent on the presses
  // count too; the 0.02 tolerance absorbs them.
  StepSeconds(1.0f);
  EXPECT_NEAR(fill_->fillAmount(), 0.8f, 0.02f);
  StepSeconds(2.5f);
  EXPECT_NEAR(fill_->fillAmount(), 0.3f, 0.02f);
  // About 5.1 s in all: past the 5 s for the first charge, far from the 10 s for a second.
  StepSeconds(1.6f);
  EXPECT_EQ(s.currentSpudrikCount, 1);
  EXPECT_EQ(count_->text, "1");
  EXPECT_TRUE(button_->interactable) << "a regained charge makes the button usable again";
  // The fill hides as soon as one charge is usable, although two of the three are still missing.
  EXPECT_FALSE(fill_->gameObject()->activeSelf());
  s.TrySpawnSpudrik();
  StepFrames(1);
  EXPECT_EQ(Mines(), 4);
  // Three throws and this one; the refused press wrote no line. The charges in a line are those
  // left after the throw, hence 0.
  EXPECT_EQ(world().Local<MatchTrace>().Count("ability"), 4);
  EXPECT_EQ(world().Local<MatchTrace>().Named("ability").back()["charges"], 0);
}

TEST_F(SpudrikTest, TheMineFliesItsArcAndLandsWhereItWasAimed) {
  AddGround(world());
  SpudrikSpawner& s = MakeThrower();
  // Taken before the throw from the same pose, so it is the very point the mine must reach.
  const auto landing = s.FindLanding();
  ASSERT_TRUE(landing.has_value());
  EXPECT_NEAR(landing->position.z, 2.0f, 1e-3f);
  s.TrySpawnSpudrik();
  StepFrames(1);
  Spudrik* mine = world().FindObjectOfType<Spudrik>();
  ASSERT_NE(mine, nullptr);
  StepSeconds(0.4f);
  EXPECT_GT(mine->transform()->position().y, 1.0f) << "high in the arc half way";
  StepSeconds(0.5f);
  EXPECT_FALSE(mine->isFlying());
  EXPECT_NEAR(Vector3::Distance(mine->transform()->position(), landing->position), 0.0f, 1e-3f);
}

TEST_F(SpudrikTest, TheBlastHurtsByDistanceAndAZombieLeftAtZeroDiesOnItsNextHit) {
  AddGround(world());
  ZombieRig onTop = AddFindableZombie(world(), {0.0f, 0.0f, 0.0f});
  ZombieRig atFour = AddFindableZombie(world(), {4.0f, 0.0f, 0.0f});
  // At 7 units this zombie is outside the blast radius of 5 and takes nothing. The fall-off alone
  // would still give the minimum of 10 out there, so being within the radius must be checked
  // separately.
  ZombieRig outside = AddFindableZombie(world(), {7.0f, 0.0f, 0.0f});
  // Placed directly instead of thrown, so there is no flight and only the arming time of one
  // second passes before the blast.
  GameObject* mine = world().Instantiate(kMine, Vector3::zero(), Quaternion::identity());
  StepFrames(1);
  EXPECT_FALSE(mine->GetComponent<Spudrik>()->canExplode) << "unarmed for a second";
  StepSeconds(1.1f);
  EXPECT_TRUE(mine->GetComponent<Spudrik>()->hasExploded) << "armed, with a zombie standing on it";
  // The full 50 damage at the centre uses up exactly the 50 health.
  EXPECT_FLOAT_EQ(onTop.health->currentHealth, 0.0f);
  EXPECT_FLOAT_EQ(atFour.health->currentHealth, 32.0f) << "50 - 40 x 0.8 = 18 damage";
  EXPECT_FLOAT_EQ(outside.health->currentHealth, 50.0f);
  ASSERT_EQ(world().Local<MatchTrace>().Count("mine_blast"), 1);
  EXPECT_EQ(world().Local<MatchTrace>().Named("mine_blast")[0]["hits"], 2);

  // At zero the zombie still stands; the next hit, however small, ends it.
  EXPECT_TRUE(onTop.health->isAlive);
  EXPECT_EQ(world().Local<MatchTrace>().Count("death"), 0);
  onTop.health->TakeDamage(1.0f, Vector3::zero(), -1);
  EXPECT_FALSE(onTop.health->isAlive);
  EXPECT_EQ(world().Local<MatchTrace>().Count("death"), 1);

  StepSeconds(2.1f);
  EXPECT_EQ(world().FindObjectOfType<Spudrik>(), nullptr) << "removed two seconds after the blast";
}

}  // namespace
}  // namespace hw::test
