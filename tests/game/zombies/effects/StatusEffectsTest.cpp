// The status effects' timings: burning (replaced, capped, ticking), chill and
// freeze (slowdown, thaw, one block of ice), goop stacks (damage adds up, the
// slowdown does not), the flag aura, and in a room the ticks dealt once.
#include <gtest/gtest.h>

#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Physics.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/effects/FireDebuffEffect.h"
#include "game/zombies/effects/FlagZombieBuff.h"
#include "game/zombies/effects/FrozenDebuffEffect.h"
#include "game/zombies/effects/GoopDebuffScript.h"
#include "game/zombies/effects/SpeedBuffEffect.h"
#include "net/views/NetworkView.h"
#include "tests/game/zombies/ZombieTestKit.h"
#include "tests/support/NetTestbed.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Shared by the zombies' layer and the aura's mask; if the two differed, the aura would find
// nobody.
constexpr int kLayer = 9;

class StatusEffectsTest : public WorldFixture {
 protected:
  // A melee zombie with a collider on kLayer, which the aura test needs to find it. The 1000
  // health is set before the first frame and is far more than the burn and goop tests take off, so
  // no zombie dies halfway through a count.
  ZombieRig Zombie(Vector3 at = {}) {
    ZombieRig z = BuildZombie(world(), {.kind = ZombieKind::Melee, .position = at});
    z.root->SetLayer(kLayer);
    z.root->AddComponent<SphereCollider>()->radius = 0.4f;
    z.health->maxHealth = 1000.0f;
    return z;
  }
};

TEST_F(StatusEffectsTest, AnIgnitionReplacesTheBurnAndIsCappedAtTheLongest) {
  ZombieRig z = Zombie();
  auto* fire = z.root->AddComponent<FireDebuffEffect>();
  StepFrames(1);
  fire->TakeFire(5.0f);
  StepSeconds(1.0f);
  fire->TakeFire(5.0f);
  // About 4 s of the first burn are left here. Adding the two would give 9 s and keeping the older
  // one 4 s, so exactly 5 s shows that the new burn replaces it.
  EXPECT_FLOAT_EQ(fire->currentFireTime, 5.0f) << "the second hit leaves 5 s from itself";
  fire->TakeFire(8.0f);
  EXPECT_FLOAT_EQ(fire->currentFireTime, 5.0f) << "8 s gives the longest burn, 5 s";
  fire->TakeFire(1.0f);
  EXPECT_FLOAT_EQ(fire->currentFireTime, 1.0f) << "a new flame may shorten a longer burn";
  // Negative, NaN and infinite times are ignored, not clamped: an infinite time cut to the cap
  // would leave 5 s, but the burn stays at 1 s.
  for (float bad : {-1.0f, std::nanf(""), INFINITY}) {
    fire->TakeFire(bad);
    EXPECT_FLOAT_EQ(fire->currentFireTime, 1.0f);
  }
}

TEST_F(StatusEffectsTest, AFullBurnDealsFiveTicksOfFive) {
  ZombieRig z = Zombie();
  auto* fire = z.root->AddComponent<FireDebuffEffect>();
  StepFrames(1);
  const float before = z.health->currentHealth;
  fire->TakeFire(5.0f);
  // Runs 1.5 s past the end of the burn, so a sixth tick would show up as 30 damage.
  StepSeconds(6.5f);
  EXPECT_FLOAT_EQ(before - z.health->currentHealth, 25.0f);
  EXPECT_FLOAT_EQ(fire->currentFireTime, 0.0f);
}

TEST_F(StatusEffectsTest, ChillSlowsAndAtTheMaximumFreezesSolidForSevenSeconds) {
  // The three points lie on one straight line, 1 - 2/3 of the chill's share of the maximum: a
  // share of 0.9 gives 0.4, 0.45 gives 0.7 and none gives full speed.
  EXPECT_FLOAT_EQ(FrozenDebuffEffect::SpeedFactorFor(0.9f * 100.0f, 100.0f), 0.4f);
  EXPECT_FLOAT_EQ(FrozenDebuffEffect::SpeedFactorFor(0.45f * 100.0f, 100.0f), 0.7f);
  EXPECT_FLOAT_EQ(FrozenDebuffEffect::SpeedFactorFor(0.0f, 100.0f), 1.0f);

  world().RegisterTemplate("Ice", [](GameObject&) {});
  ZombieRig z = Zombie();
  auto* frost = z.root->AddComponent<FrozenDebuffEffect>();
  frost->iceObj = "Ice";
  StepFrames(1);
  frost->TakeFrozenBuff(70.0f);
  StepFrames(1);
  EXPECT_FALSE(frost->isFullyFrozen);
  // One frame has already worn off the chill at 1 a second, hence 70 - kFrame. The factor is then
  // about 0.53.
  EXPECT_NEAR(z.behaviour->frozenMultipiller, FrozenDebuffEffect::SpeedFactorFor(70.0f - kFrame, 100.0f), 1e-4f);
  // 70 points of chill need about 70 s to wear off, so 80 s leaves a margin.
  StepSeconds(80.0f);
  EXPECT_FLOAT_EQ(z.behaviour->frozenMultipiller, 1.0f) << "the chill wears off at 1 a second";
  frost->TakeFrozenBuff(100.0f);
  EXPECT_TRUE(frost->isFullyFrozen) << "a chill of exactly the maximum freezes";
  StepFrames(1);
  EXPECT_FALSE(z.behaviour->isCanMoveFromFrozen);
  ASSERT_TRUE(frost->currentIceObj);
  StepSeconds(3.0f);
  // A second freeze while frozen solid: one block of ice, thawing 7 s after the latest freeze.
  frost->TakeFrozenBuff(200.0f);
  // Both ways into a freeze are tried, through the chill and directly, and neither may add a
  // second block.
  frost->Frozen();
  StepFrames(1);
  int blocks = 0;
  for (Transform* child : z.root->transform()->children()) blocks += child->gameObject()->name() == "Ice" ? 1 : 0;
  EXPECT_EQ(blocks, 1);
  // This is 9.5 s after the first freeze but 6.5 s after the latest, so a zombie still frozen
  // proves that the 7 s started again. The next second takes it past 7.
  StepSeconds(6.5f);
  EXPECT_TRUE(frost->isFullyFrozen);
  StepSeconds(1.0f);
  EXPECT_FALSE(frost->isFullyFrozen);
  // A remainder below 0.1 counts as none, which allows for the small change of a few frames.
  EXPECT_FLOAT_EQ(frost->currentBuffProcent < 0.1f ? 0.0f : frost->currentBuffProcent, 0.0f) << "thaws with no chill";
  // The flag clears first; the frames let the block's removal and the return of movement follow.
  StepFrames(2);
  EXPECT_FALSE(frost->currentIceObj);
  EXPECT_TRUE(z.behaviour->isCanMoveFromFrozen);
}

TEST_F(StatusEffectsTest, GoopStacksAddTheirDamageButNotTheirSlowdown) {
  ZombieRig z = Zombie();
  auto* goop = z.root->AddComponent<GoopDebuffScript>();
  StepFrames(1);
  const float start = z.health->currentHealth;
  goop->ApplyGoopEffect(-1);
  EXPECT_FLOAT_EQ(z.behaviour->goopMultipiller, 0.25f);
  StepSeconds(1.0f);
  goop->ApplyGoopEffect(-1);
  // Each stack deals 5 at 1, 2 and 3 s after it was applied. The first ticks at 1, 2 and 3 s and
  // the second, applied at 1 s, at 2, 3 and 4 s, so the totals are 5, 15, 25 and 30. The checks
  // fall halfway between ticks to keep clear of frame rounding.
  struct Check {
    float at;
    float damage;
  } checks[] = {{1.5f, 5.0f}, {2.5f, 15.0f}, {3.5f, 25.0f}, {4.5f, 30.0f}};
  // Check times count from the first goop, and 1 s has already passed when the second is applied.
  float now = 1.0f;
  for (const Check& c : checks) {
    StepSeconds(c.at - now);
    now = c.at;
    EXPECT_NEAR(start - z.health->currentHealth, c.damage, 0.01f) << "at " << c.at << " s";
  }
  EXPECT_FLOAT_EQ(z.behaviour->goopMultipiller, 1.0f) << "the slowdown lasts until the last stack ends at 4 s";
  EXPECT_FALSE(goop->isGooped);

  // Health is set directly, without a damaging hit, so the refusal has to come from the health
  // value itself.
  z.health->currentHealth = 0.0f;
  goop->ApplyGoopEffect(-1);
  EXPECT_FALSE(goop->isGooped) << "a dead zombie takes no goop";
}

TEST_F(StatusEffectsTest, TheFlagAuraHurriesZombiesNearTheBearerOnly) {
  ZombieRig bearer = Zombie({0, 0, 0});
  // The bearer gets the buff component too; without it, the check that it does not hurry itself
  // would prove nothing.
  bearer.root->AddComponent<SpeedBuffEffect>();
  auto* aura = bearer.root->AddComponent<FlagZombieBuff>();
  aura->zombieLayer = Layers::Mask(kLayer);
  // The positions only bracket the aura's radius: 2 and 3 m are inside, 7 and 9 m outside.
  ZombieRig near = Zombie({3, 0, 0});
  auto* nearBuff = near.root->AddComponent<SpeedBuffEffect>();
  ZombieRig far = Zombie({9, 0, 0});
  auto* farBuff = far.root->AddComponent<SpeedBuffEffect>();
  // Stops just short of the first look at 0.5 s; the next step, to 0.6 s, passes it.
  StepSeconds(0.4f);
  EXPECT_FLOAT_EQ(nearBuff->currentSpeedFlagBuffPercent, 1.0f) << "the first look comes 0.5 s after the bearer";
  StepSeconds(0.2f);
  EXPECT_FLOAT_EQ(near.behaviour->flagMultipiller, 1.2f);
  EXPECT_TRUE(nearBuff->isHaveBuff);
  EXPECT_FLOAT_EQ(far.behaviour->flagMultipiller, 1.0f);
  EXPECT_FALSE(bearer.root->GetComponent<SpeedBuffEffect>()->isHaveBuff) << "the bearer does not hurry itself";

  near.root->transform()->SetPosition({7, 0, 0});
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(near.behaviour->flagMultipiller, 1.0f) << "out of the aura within 0.5 s";
  near.root->transform()->SetPosition({2, 0, 0});
  far.root->transform()->SetPosition({-2, 0, 0});
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(farBuff->currentSpeedFlagBuffPercent, 1.2f);
  // Both zombies are inside the aura at this point, and one frame is far less than the 0.5 s
  // between looks, so the release must come from the removal itself.
  world().Destroy(bearer.root);
  StepFrames(1);
  EXPECT_FLOAT_EQ(near.behaviour->flagMultipiller, 1.0f) << "the bearer's removal releases every hurried zombie at once";
  EXPECT_FLOAT_EQ(far.behaviour->flagMultipiller, 1.0f);
}

// ---------------------------------------------------------------- in a room

TEST(StatusEffectsRoomTest, TicksAreDealtOnceAndOnlyTheMasterChillsOrGoops) {
  NetTestbed bed;
  // Health and the three effects without a behaviour: the room test compares only health and the
  // effects' own state.
  bed.RegisterTemplate("EffectZombie", [](GameObject& root) {
    root.SetTag("Zombie");
    root.AddComponent<NetworkView>();
    auto* health = root.AddComponent<ZombieHealth>();
    health->maxHealth = 1000.0f;
    root.AddComponent<FireDebuffEffect>();
    root.AddComponent<FrozenDebuffEffect>();
    root.AddComponent<GoopDebuffScript>();
  });
  bed.AddWorlds(3);
  ASSERT_TRUE(bed.AllInRoom());
  GameObject* z = bed.client(0).InstantiateRoomObject("EffectZombie", Vector3::zero(), Quaternion::identity());
  const int id = z->GetComponent<NetworkView>()->ViewID();
  // `on` uses the view without a null check, so both other clients must have received the object
  // first.
  ASSERT_TRUE(bed.StepUntil([&] { return bed.client(1).GetView(id) && bed.client(2).GetView(id); }));
  auto on = [&](int i) { return bed.client(i).GetView(id)->gameObject(); };

  // A burn set by another client reaches everybody; its five ticks are dealt once.
  on(2)->GetComponent<FireDebuffEffect>()->TakeFire(5.0f);
  bed.StepSeconds(0.2f);
  // About 4.8 s of the burn should remain after 0.2 s, so more than 4 s shows it arrived nearly
  // whole.
  for (int i = 0; i < 3; ++i) EXPECT_GT(on(i)->GetComponent<FireDebuffEffect>()->currentFireTime, 4.0f) << "client " << i;
  bed.StepSeconds(6.0f);
  // 1000 less five ticks of 5. If each of the three clients dealt its own ticks, 925 would be
  // left.
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(on(i)->GetComponent<ZombieHealth>()->currentHealth, 975.0f) << "client " << i;

  // Goop from the master: three ticks of five, once.
  on(1)->GetComponent<GoopDebuffScript>()->ApplyGoopEffect(-1);
  bed.StepSeconds(0.2f);
  EXPECT_FALSE(on(1)->GetComponent<GoopDebuffScript>()->isGooped) << "another client cannot goop";
  on(0)->GetComponent<GoopDebuffScript>()->ApplyGoopEffect(-1);
  bed.StepSeconds(0.2f);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(on(i)->GetComponent<GoopDebuffScript>()->isGooped) << "client " << i;
  bed.StepSeconds(4.0f);
  // 975 less three ticks of 5; the refused goop from client 1 has taken nothing.
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(on(i)->GetComponent<ZombieHealth>()->currentHealth, 960.0f) << "client " << i;

  // A forged chill from another client is refused everywhere.
  bed.client(2).GetView(id)->RPC("TakeFrozenBuff_RPC", RpcTarget::All, 500.0f);
  // The call above goes straight to the RPC and skips TakeFrozenBuff, so the refusal has to happen
  // where it is received.
  bed.StepSeconds(0.2f);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(on(i)->GetComponent<FrozenDebuffEffect>()->isFullyFrozen) << "client " << i;
  // The same 500 from the master freezes everywhere, so it was the sender and not the amount that
  // was refused.
  on(0)->GetComponent<FrozenDebuffEffect>()->TakeFrozenBuff(500.0f);
  bed.StepSeconds(0.2f);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(on(i)->GetComponent<FrozenDebuffEffect>()->isFullyFrozen) << "client " << i;
}

}  // namespace
}  // namespace hw::test
