// A hero's health alone: the interface at its thresholds, the kill reward by
// the last attacker, the death screen and the removal, and zombie bites.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/common/RewardEvents.h"
#include "game/heroes/health/DieManager.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/heroes/weapon/CombatTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Drives one hero in a single world with no room, so damage, redraws and rewards can be checked
// right after the call that causes them. The fixture gives the hero a heart image and a vignette
// animator, then records each death event as a Reward for the tests to compare. Removal is the
// exception: the object goes away only once another frame has run.
struct Reward {
  int coins;
  std::string text;
  int dealer;
};

class PlayerHealthTest : public WorldFixture {
 protected:
  void SetUp() override {
    hero_ = BuildHero(world());
    PlayerHealth& h = health();
    GameObject* heart = Make("Heart", hero_.root->transform());
    h.heartImage = heart->AddComponent<Image>();
    // The sprites carry names only so that HeartShown can tell which one is displayed.
    for (const char* name : {"HeartHealthy", "HeartHurt", "HeartCritical"}) h.heartSprites.push_back(Sprite::Named(name, 64, 64));
    auto vignette = AnimatorController::Create("Vignette");
    vignette->AddInt("StateHP");
    vignette->AddState("Idle", nullptr);
    h.vignetteAnimator = Make("Vignette", hero_.root->transform())->AddComponent<Animator>(vignette);
    world().Local<RewardEvents>().OnPlayerDied.Add(
        [this](int coins, const std::string& text, int dealer) { rewards_.push_back({coins, text, dealer}); });
    // The interface parts are attached before this first frame, so the hero finds them when it
    // starts. The last test checks what that frame leaves behind.
    StepFrames(1);
  }
  PlayerHealth& health() { return *hero_.health; }
  std::string HeartShown() { return health().heartImage->spriteName(); }
  bool VignetteShown() { return health().vignetteAnimator->gameObject()->activeSelf(); }

  HeroRigParts hero_;
  std::vector<Reward> rewards_;
};

TEST_F(PlayerHealthTest, TheInterfaceShowsWholePointsAndTheHeartAndVignetteAtTheirThresholds) {
  struct Case {
    float health;
    const char* text;
    const char* heart;
    bool vignette;
    int stateHP;  ///< -1: not set by this redraw.
  };
  // The limits are inclusive: 40 already shows the hurt heart and 25 the critical one. They apply
  // to the exact health and not to the printed text, so 40.5 prints "40" but is still healthy. The
  // rows share one hero, so the row after 7.9 also proves that the vignette is hidden again.
  const Case cases[] = {
      {100.0f, "100", "HeartHealthy", false, -1},
      {40.5f, "40", "HeartHealthy", false, -1},
      {40.0f, "40", "HeartHurt", false, 0},
      {25.5f, "25", "HeartHurt", false, 0},
      {25.0f, "25", "HeartCritical", true, 1},
      {7.9f, "7", "HeartCritical", true, 1},
      {130.0f, "100", "HeartHealthy", false, -1},  // a heal above the maximum is clipped
      {-13.0f, "0", "HeartCritical", true, 1},     // never shown below zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    // Resets the parameter before each redraw so that a value left by the previous row can't pass
    // for a new one.
    health().vignetteAnimator->SetInteger("StateHP", -1);
    health().playerHealth = c.health;
    health().UpdateUI();
    EXPECT_EQ(hero_.healthText->text, c.text);
    EXPECT_EQ(HeartShown(), c.heart);
    EXPECT_EQ(VignetteShown(), c.vignette);
    EXPECT_EQ(health().vignetteAnimator->GetInteger("StateHP"), c.stateHP);
    // The redraw writes the clipped value back to the field: 130 becomes 100 and -13 becomes 0.
    EXPECT_GE(health().playerHealth, 0.0f);
    EXPECT_LE(health().playerHealth, health().maxPlayerHealth);
    EXPECT_FLOAT_EQ(health().GetHealthPercentage(), health().playerHealth / 100.0f);
  }
}

TEST_F(PlayerHealthTest, AHitSubtractsAndRedrawsAndAHitOfNoNumberIsRefused) {
  health().TakeDamage(30.0f, 77);
  EXPECT_EQ(health().playerHealth, 70.0f);
  EXPECT_EQ(hero_.healthText->text, "70");
  // Subtracting -5 would heal the hero to 75, and NaN would make every later threshold comparison
  // false. All three values must leave the health at 70.
  for (float bad : {NAN, -5.0f, INFINITY}) health().TakeDamage(bad, 77);
  EXPECT_EQ(health().playerHealth, 70.0f);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "TakeDamage refused"));
  const auto damage = world().Local<MatchTrace>().Named("hero_damage");
  // Only the accepted hit is recorded, so the three refused ones leave no trace entry.
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0]["amount"], 30.0f);
  EXPECT_EQ(damage[0]["health"], 70.0f);
}

TEST_F(PlayerHealthTest, TheKillRewardFollowsTheLastAttackerAndAloneNobodyIsCredited) {
  struct Case {
    PlayerHealth::State lastHit;
    bool isZombie;
    Reward expected;
  };
  // For a potted last attacker the victim's own side picks the text: a zombie victim gives "Potted
  // Plant Vanquish", a plant "Summoned Zombie Vanquish". Both pay 10 coins, against 100 for a
  // player's kill.
  const Case cases[] = {
      {PlayerHealth::State::player, false, {100, "Player Vanquish", -1}},
      {PlayerHealth::State::potted, true, {10, "Potted Plant Vanquish", -1}},
      {PlayerHealth::State::potted, false, {10, "Summoned Zombie Vanquish", -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.text);
    rewards_.clear();
    // Death runs once per hero, so each row needs a fresh victim.
    HeroRigParts victim = BuildHero(world(), {5.0f, 0.0f, 0.0f});
    victim.health->isZombie = c.isZombie;
    StepFrames(1);
    victim.health->SetState(c.lastHit);
    // The hit names dealer 77, but every row expects -1, because outside a room the reward names
    // nobody.
    victim.health->TakeDamage(500.0f, 77);
    ASSERT_EQ(rewards_.size(), 1u);
    EXPECT_EQ(rewards_[0].coins, c.expected.coins);
    EXPECT_EQ(rewards_[0].text, c.expected.text);
    EXPECT_EQ(rewards_[0].dealer, c.expected.dealer);
    EXPECT_EQ(victim.health->coinsReward, c.expected.coins);
    EXPECT_EQ(victim.health->killNotification, c.expected.text);
    EXPECT_TRUE(log().Contains("Событие OnPlayerDied вызвано: " + c.expected.text + ", награда: " +
                               std::to_string(c.expected.coins)));
    // Lets the dead victim's removal finish before the next row builds another.
    StepFrames(1);
  }
}

TEST_F(PlayerHealthTest, ALethalBiteIsRewardedAsTheZombiesKill) {
  auto bite = [](float amount) {
    return DamageHit{.amount = amount, .dealerId = 77, .attacker = AttackerKind::Potted, .source = DamageSource::Melee};
  };
  // Set to player before each bite, so that potted afterwards can only come from the bite itself.
  health().SetState(PlayerHealth::State::player);
  health().ReceiveDamage(bite(40.0f));
  EXPECT_EQ(health().currentState, PlayerHealth::State::potted);
  EXPECT_EQ(health().playerHealth, 60.0f);
  health().SetState(PlayerHealth::State::player);
  // 60 - 90 is lethal. The attacker's kind must be stored before the death picks its reward, or
  // this would pay 100 as a player's kill.
  health().ReceiveDamage(bite(90.0f));
  ASSERT_EQ(rewards_.size(), 1u);
  EXPECT_EQ(rewards_[0].coins, 10);
  EXPECT_EQ(rewards_[0].text, "Summoned Zombie Vanquish");
}

TEST_F(PlayerHealthTest, DeathShowsTheModesScreenStopsTheHeroAndRemovesItOnce) {
  GameObject* hedgewatchPanel = Make("HedgewatchDeathPanel");
  GameObject* rootbrawlPanel = Make("RootbrawlDeathPanel");
  hedgewatchPanel->SetActive(false);
  rootbrawlPanel->SetActive(false);
  auto* screen = Make("DieManager")->AddComponent<DieManager>();
  screen->hedgewatchForEnable = {hedgewatchPanel};
  screen->rootbrawlForEnable = {rootbrawlPanel};
  // The Ref turns false once the object is destroyed, which a raw pointer could not show.
  Ref<GameObject> body(hero_.root);

  // Health goes from 100 to 40, then to -20, which is kept as 0. The third hit lands on a dead
  // hero and must not run the death again.
  health().TakeDamage(60.0f, -1);
  health().TakeDamage(60.0f, -1);
  health().TakeDamage(60.0f, -1);
  EXPECT_TRUE(health().isDie);
  EXPECT_EQ(health().playerHealth, 0.0f);
  EXPECT_TRUE(hedgewatchPanel->activeSelf());
  EXPECT_FALSE(rootbrawlPanel->activeSelf());
  EXPECT_FALSE(hero_.weapon->enabled());
  EXPECT_FALSE(hero_.root->GetComponent<CharacterController>()->enabled());
  // The two messages say that Die() was called on the owner and that the object was removed
  // locally in offline mode.
  EXPECT_TRUE(log().Contains("DieManager.Die() вызван у владельца"));
  EXPECT_TRUE(log().Contains("Объект TestHero удалён локально (оффлайн режим)"));
  EXPECT_EQ(rewards_.size(), 1u) << "the death runs once";
  const auto deaths = world().Local<MatchTrace>().Named("hero_death");
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_EQ(deaths[0]["dealer"], -1);
  // The hero's components are checked before this frame because the removal completes in it. The
  // raw pointers in hero_ must not be used afterwards.
  StepFrames(1);
  EXPECT_FALSE(body);

  // The screen outlives the hero, so the other mode's panel can be checked by calling Die()
  // directly.
  screen->currentState = DieManager::State::Rootbrawl;
  screen->Die();
  EXPECT_TRUE(rootbrawlPanel->activeSelf());
}

TEST_F(PlayerHealthTest, AHeroStartsWithFullHealthAndAHerosKindOfAttacker) {
  // The test makes no call on the hero, so these values come from its construction and the first
  // frame alone.
  EXPECT_EQ(health().playerHealth, 100.0f);
  EXPECT_EQ(hero_.healthText->text, "100");
  EXPECT_EQ(HeartShown(), "HeartHealthy");
  EXPECT_EQ(health().currentState, PlayerHealth::State::player);
  EXPECT_FALSE(health().isDie);
}

}  // namespace
}  // namespace hw::test
