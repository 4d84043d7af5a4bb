// What another client may ask of the master's damage entries, as the hero
// templates declare it from the data files: every hero's largest hit (weapon,
// charged shot, thrown blasts, bite) passes and a hair above it is refused,
// a magazine's worth of hits may arrive bunched but a flood is cut off, and
// the master's own hits are never held back.
#include <gtest/gtest.h>

#include <string>

#include "content/heroes/HeroTemplates.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/common/HitAllowance.h"
#include "game/heroes/health/PlayerHealth.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"
#include "tests/content/heroes/HeroContentKit.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

constexpr const char* kHitField = "HitField";

class HitAllowanceRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed_.RegisterScene(kHitField, FlatFieldScene(200.0f));
    bed_.AddWorlds(2);
    for (int i = 0; i < 2; ++i) {
      bed_.world(i).Local<PhysicsWorld>();
      bed_.world(i).Local<AnimationSystem>();
      RegisterHeroTemplates(bed_.world(i));
    }
    ASSERT_TRUE(bed_.AllInRoom());
    for (int i = 0; i < 2; ++i) bed_.world(i).LoadSceneNow(kHitField);
    // The master's hero takes the hits; it cannot die of them.
    target_ = bed_.client(0).Instantiate("Pipwick", {-40.0f, 0.05f, 0.0f}, Quaternion::identity())
                  ->GetComponent<NetworkView>()
                  ->ViewID();
    bed_.Settle();
    ASSERT_NE(TargetOn(1), nullptr);
    TargetOn(0)->maxPlayerHealth = 1e9f;
    TargetOn(0)->playerHealth = 1e9f;
  }
  PlayerHealth* TargetOn(int client) {
    NetworkView* v = bed_.client(client).GetView(target_);
    return v ? v->GetComponent<PlayerHealth>() : nullptr;
  }
  /// Client 1's hero of `kind`, the one before it gone; returns its view id.
  int SpawnDealer(const std::string& kind) {
    if (dealer_) bed_.client(1).Destroy(dealer_);
    dealer_ = bed_.client(1).Instantiate(kind, {40.0f, 0.05f, 0.0f}, Quaternion::identity());
    bed_.Settle();
    return dealer_->GetComponent<NetworkView>()->ViewID();
  }
  /// Hits the master took on its hero so far.
  int Taken() { return bed_.world(0).Local<MatchTrace>().Count("hero_damage"); }

  NetTestbed bed_;
  int target_ = 0;
  GameObject* dealer_ = nullptr;
};

TEST_F(HitAllowanceRoomTest, EachHerosLargestHitPassesAndAHairAboveItIsRefused) {
  struct Case {
    const char* hero;
    const char* what;
    float largest;  // As the data files give it.
  };
  const Case cases[] = {
      {"Pipwick", "the pea's maxDamage", 9.0f},
      {"Dawnbell", "the spark's maxDamage", 7.0f},
      {"Thornack", "the charged bloom's maxDamagePlasma", 50.0f},
      {"Spudwick", "the mine's maxDamage", 50.0f},
      {"Scorchpea", "the bean's minDamage (at its centre)", 60.0f},
      {"Frostpea", "the ice bean's minDamageIce", 60.0f},
      {"Bulwark", "its weapon's (the wall deals nothing)", 7.0f},
      {"Gulpet", "the charged bloom of its base (the bite deals 25)", 50.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hero) + ": " + c.what);
    const int dealer = SpawnDealer(c.hero);
    const auto* allowance = dealer_->GetComponent<HitAllowance>();
    ASSERT_NE(allowance, nullptr);
    EXPECT_FLOAT_EQ(allowance->largestHit, c.largest);
    for (int dealerId : {dealer, kNoDamageDealer}) {
      const int before = Taken();
      TargetOn(1)->TakeDamage(c.largest, dealerId);
      bed_.Settle();
      EXPECT_EQ(Taken(), before + 1) << "the largest hit, dealer " << dealerId;
      TargetOn(1)->TakeDamage(c.largest + 0.5f, dealerId);
      bed_.Settle();
      EXPECT_EQ(Taken(), before + 1) << "above the largest, dealer " << dealerId;
    }
  }
  EXPECT_TRUE(bed_.world(0).log().Contains("TakeDamage_Rpc refused: player"));

  // The master speaks for zombies, plants and blasts of its own: nothing holds it back.
  const int before = Taken();
  for (int i = 0; i < 200; ++i) TargetOn(0)->TakeDamage(500.0f, kNoDamageDealer);
  bed_.Settle();
  EXPECT_EQ(Taken(), before + 200);
}

TEST_F(HitAllowanceRoomTest, AMagazineFiredAtItsIntervalPassesEvenBunchedAndAFloodIsCutOff) {
  const int dealer = SpawnDealer("Pipwick");  // 24 rounds 0.25 s apart, 2 s to reload.
  // Three magazines, each hit asking twice, at the fire interval with the reloads.
  int before = Taken();
  for (int magazine = 0; magazine < 3; ++magazine) {
    for (int shot = 0; shot < 24; ++shot) {
      TargetOn(1)->TakeDamage(9.0f, dealer);
      TargetOn(1)->TakeDamage(9.0f, dealer);
      bed_.StepSeconds(0.25f);
    }
    bed_.StepSeconds(2.0f);
  }
  bed_.Settle();
  EXPECT_EQ(Taken(), before + 3 * 24 * 2);

  // A whole magazine held back by the link and then delivered at once still passes.
  bed_.StepSeconds(10.0f);
  before = Taken();
  for (int shot = 0; shot < 24; ++shot) TargetOn(1)->TakeDamage(9.0f, dealer);
  bed_.Settle();
  EXPECT_EQ(Taken(), before + 24);

  // Far more than any magazine, in one moment: most are refused.
  bed_.StepSeconds(10.0f);
  before = Taken();
  for (int i = 0; i < 300; ++i) TargetOn(1)->TakeDamage(9.0f, dealer);  // Within the relay's own burst.
  bed_.Settle();
  EXPECT_LT(Taken() - before, 150);
  EXPECT_GE(Taken() - before, 24);
  EXPECT_TRUE(bed_.world(0).log().Contains("faster than its hero's weapon and abilities can"));

  // The rate refills: after a pause the same hero's hits are taken again.
  bed_.StepSeconds(10.0f);
  before = Taken();
  TargetOn(1)->TakeDamage(9.0f, dealer);
  bed_.Settle();
  EXPECT_EQ(Taken(), before + 1);
}

}  // namespace
}  // namespace hw::test
