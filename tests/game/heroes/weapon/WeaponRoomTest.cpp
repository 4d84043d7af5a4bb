// Shots in a room of three: every client flies its own copy of a hero's shot,
// the owner alone aims, counts its ammo and asks for the damage, a shot from
// anyone but the owner is refused, a potted plant's shot is asked for by the
// master's copy, and every client breaks its own copy of a shield.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"
#include "tests/game/heroes/weapon/CombatTestKit.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

constexpr int kShooter = 1;

class WeaponRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed_.AddWorlds(3);
    for (int i = 0; i < bed_.size(); ++i) PrepareForCombat(bed_.world(i));
    ASSERT_TRUE(bed_.AllInRoom());
    heroId_ = Everywhere(bed_.client(kShooter).Instantiate(kTestHero, Vector3::zero(), Quaternion::identity()));
    SteadyAim(*Hero(kShooter).weapon);
  }
  /// Waits until every client has the object of `g`; returns its view id.
  int Everywhere(GameObject* g) {
    const int id = g->GetComponent<NetworkView>()->ViewID();
    EXPECT_TRUE(bed_.StepUntil([&] {
      for (int i = 0; i < bed_.size(); ++i) {
        if (!bed_.client(i).GetView(id)) return false;
      }
      return true;
    }));
    bed_.Step(2);
    return id;
  }
  GameObject* Copy(int client, int id) {
    NetworkView* v = bed_.client(client).GetView(id);
    return v ? v->gameObject() : nullptr;
  }
  HeroRigParts Hero(int client) { return HeroOf(Copy(client, heroId_)); }
  std::vector<PeaProjectile*> Peas(int client) { return bed_.world(client).FindObjectsOfType<PeaProjectile>(); }
  int Count(int client, const char* event) { return bed_.world(client).Local<MatchTrace>().Count(event); }

  NetTestbed bed_;
  int heroId_ = 0;
};

TEST_F(WeaponRoomTest, EveryClientFliesTheShotButOnlyTheOwnerAimsCountsAndOwnsItsCopy) {
  Hero(kShooter).weapon->CanShoot();
  bed_.Step(3);
  for (int i = 0; i < bed_.size(); ++i) {
    SCOPED_TRACE(i);
    const auto peas = Peas(i);
    ASSERT_EQ(peas.size(), 1u);
    EXPECT_EQ(peas[0]->isMine, i == kShooter);
    EXPECT_EQ(peas[0]->damageDealerID, heroId_);
    EXPECT_TRUE(peas[0]->isPlayablePlant);
    EXPECT_GT(peas[0]->transform()->position().z, kMuzzle.z) << "flying along the owner's aim";
    EXPECT_EQ(Count(i, "shot"), i == kShooter ? 1 : 0);
  }
  EXPECT_EQ(Hero(kShooter).weapon->currentAmmo, 9);
  EXPECT_EQ(Hero(kShooter).ammo->text, "9");

  Hero(0).weapon->CanShoot();
  Hero(2).weapon->CanShoot();
  bed_.Step(3);
  for (int i = 0; i < bed_.size(); ++i) EXPECT_EQ(Peas(i).size(), 1u) << "a copy's fire event shoots nothing";
}

TEST_F(WeaponRoomTest, AShotSentByAnyoneButTheOwnerIsRefused) {
  NetworkView* forged = Copy(2, heroId_)->GetComponent<NetworkView>();
  forged->RPC("Shoot_RPC", RpcTarget::All, Vector3{0.0f, 1.5f, 0.6f}, Vector3::forward());
  Copy(kShooter, heroId_)->GetComponent<NetworkView>()->RPC("Shoot_RPC", RpcTarget::All, Vector3{NAN, 0.0f, 0.0f},
                                                          Vector3::forward());
  bed_.Step(3);
  for (int i = 0; i < bed_.size(); ++i) {
    EXPECT_TRUE(Peas(i).empty()) << "client " << i;
    EXPECT_TRUE(bed_.world(i).log().Contains(LogLevel::Warning, "Shoot_RPC refused"));
  }
  EXPECT_EQ(Hero(kShooter).weapon->currentAmmo, 10);
}

TEST_F(WeaponRoomTest, ACopyMakesNoMoreShotsThanTheOwnersMagazineAndFireIntervalAllow) {
  // Shots that live long enough to be counted, each from its own place so none hits another.
  for (int i = 0; i < bed_.size(); ++i) Hero(i).weapon->projectileLifetime = 60.0f;
  NetworkView* owner = Copy(kShooter, heroId_)->GetComponent<NetworkView>();
  int sent = 0;
  auto shoot = [&] {
    owner->RPC("Shoot_RPC", RpcTarget::All, Vector3{2.0f * static_cast<float>(sent++), 1.5f, 0.6f}, Vector3::forward());
  };
  const ShootController& weapon = *Hero(0).weapon;
  const int magazine = weapon.magazineSize;
  // A flood: a whole magazine (and the spare shot) is taken at once, the rest refused.
  for (int n = 0; n < 40; ++n) shoot();
  bed_.Step(3);
  for (int i : {0, 2}) {
    EXPECT_EQ(static_cast<int>(Peas(i).size()), magazine + 1) << "client " << i;
    EXPECT_TRUE(bed_.world(i).log().Contains(LogLevel::Warning, "Shoot_RPC refused")) << "client " << i;
  }
  // Once a whole magazine's time has passed, a magazine fired at the fire
  // interval is taken shot by shot, as the owner fires it.
  bed_.StepSeconds(static_cast<float>(magazine + 1) / weapon.RemoteShotsPerSecond());
  size_t before = Peas(0).size();
  for (int n = 0; n < magazine; ++n) {
    shoot();
    bed_.StepSeconds(weapon.fireRate);
  }
  EXPECT_EQ(Peas(0).size(), before + static_cast<size_t>(magazine));
  // Three magazines at five times the fire interval's pace: a copy makes what
  // is left of one magazine and what the interval adds, not the rest.
  bed_.StepSeconds(static_cast<float>(magazine + 1) / weapon.RemoteShotsPerSecond());
  before = Peas(0).size();
  const float pace = weapon.fireRate / 5.0f;
  for (int n = 0; n < 3 * magazine; ++n) {
    shoot();
    bed_.StepSeconds(pace);
  }
  const float most = static_cast<float>(magazine + 1) + 3.0f * static_cast<float>(magazine) * pace * weapon.RemoteShotsPerSecond();
  EXPECT_LE(static_cast<float>(Peas(0).size() - before), most + 1.0f);
  EXPECT_EQ(static_cast<int>(Peas(kShooter).size()), sent) << "the owner's own shots are its to count";
}

TEST_F(WeaponRoomTest, AHeroShotsHitIsRequestedOnceWhateverTheNumberOfCopies) {
  const int zombieId = Everywhere(bed_.client(0).InstantiateRoomObject(kTestZombie, {0.0f, 0.0f, 3.5f}, Quaternion::identity()));
  Hero(kShooter).weapon->CanShoot();
  bed_.StepSeconds(0.5f);
  ASSERT_EQ(Count(kShooter, "hit"), 1);
  EXPECT_EQ(Count(0, "hit") + Count(2, "hit"), 0) << "the other copies struck the zombie and asked nothing";
  const float d = bed_.world(kShooter).Local<MatchTrace>().Named("hit")[0]["damage"].get<float>();
  for (int i = 0; i < bed_.size(); ++i) {
    EXPECT_FLOAT_EQ(Copy(i, zombieId)->GetComponent<ZombieHealth>()->currentHealth, 500.0f - 2.0f * d)
        << "client " << i << ": the owner's two requests, applied by the master and mirrored";
    EXPECT_TRUE(Peas(i).empty()) << "every copy ends at the zombie";
  }
}

TEST_F(WeaponRoomTest, APottedPlantsShotIsRequestedByTheMastersCopy) {
  const int zombieId = Everywhere(bed_.client(0).InstantiateRoomObject(kTestZombie, {3.0f, 0.0f, 3.5f}, Quaternion::identity()));
  for (int i = 0; i < bed_.size(); ++i) {
    GameObject* g = bed_.world(i).Instantiate(kTestPea, {3.0f, 1.0f, 0.0f}, Quaternion::identity());
    auto* pea = g->GetComponent<PeaProjectile>();
    pea->SetParameters(4.0f, 10.0f, 30.0f, kPeaSpeed, 3.0f, false);
    g->GetComponent<Rigidbody>()->AddForce(Vector3::forward() * kPeaSpeed, ForceMode::Impulse);
  }
  bed_.StepSeconds(0.5f);
  ASSERT_EQ(Count(0, "hit"), 1);
  EXPECT_EQ(Count(1, "hit") + Count(2, "hit"), 0);
  const float d = bed_.world(0).Local<MatchTrace>().Named("hit")[0]["damage"].get<float>();
  for (int i = 0; i < bed_.size(); ++i) {
    EXPECT_FLOAT_EQ(Copy(i, zombieId)->GetComponent<ZombieHealth>()->currentHealth, 500.0f - 2.0f * d) << "client " << i;
  }
}

TEST_F(WeaponRoomTest, EveryClientBreaksItsOwnCopyOfAShieldAndTheZombieBehindIsSpared) {
  const int zombieId =
      Everywhere(bed_.client(0).InstantiateRoomObject(kShieldedZombie, {0.0f, 0.0f, 3.5f}, Quaternion::identity()));
  Hero(kShooter).weapon->CanShoot();
  bed_.StepSeconds(0.5f);
  for (int i = 0; i < bed_.size(); ++i) {
    GameObject* zombie = Copy(i, zombieId);
    EXPECT_LT(zombie->GetComponentInChildren<ScreenDoorScript>()->currentArmourHP, 100.0f) << "client " << i;
    EXPECT_EQ(zombie->GetComponent<ZombieHealth>()->currentHealth, 500.0f) << "client " << i;
  }
}

}  // namespace
}  // namespace hw::test
