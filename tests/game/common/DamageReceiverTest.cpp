// The damage receiver of what a shot or blast struck is found on the struck
// object or its nearest parent that has one; a blast passes by receivers that
// only direct hits reach.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "game/common/DamageReceiver.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Target records the hits it is given and lets a test choose whether blasts may reach it. The test
// hangs a shield and an arm under a body, asks the two lookups who answers for an object or a
// collider, and then delivers a hit through the returned pointer to show that it is the body's
// live component.
class Target : public Component, public DamageReceiver {
 public:
  bool area = true;
  std::vector<DamageHit> hits;
  void ReceiveDamage(const DamageHit& hit) override { hits.push_back(hit); }
  const char* DamageKind() const override { return "target"; }
  bool TakesAreaDamage() const override { return area; }
};

class DamageReceiverTest : public WorldFixture {};

TEST_F(DamageReceiverTest, TheNearestReceiverUpTheHierarchyTakesTheHit) {
  GameObject* body = world().CreateGameObject("Body");
  Target* bodyHealth = body->AddComponent<Target>();
  GameObject* shield = world().CreateGameObject("Shield", body->transform());
  Target* shieldHealth = shield->AddComponent<Target>();
  shieldHealth->area = false;
  GameObject* arm = world().CreateGameObject("Arm", body->transform());
  auto* armCollider = arm->AddComponent<BoxCollider>();
  // It has neither a receiver nor a parent, so both lookups run out of objects and give null.
  GameObject* loose = world().CreateGameObject("Rock");

  EXPECT_EQ(DamageReceiverOf(armCollider), bodyHealth) << "a part without its own health belongs to its body";
  EXPECT_EQ(DamageReceiverOf(shield), shieldHealth);
  EXPECT_EQ(AreaDamageReceiverOf(shield), bodyHealth) << "a blast passes the shield to the body behind it";
  EXPECT_EQ(DamageReceiverOf(loose), nullptr);
  EXPECT_EQ(AreaDamageReceiverOf(loose), nullptr);
  // The casts pick the overload, since a bare nullptr would fit both pointer types. Null input
  // gives a null receiver, for an object and for a collider.
  EXPECT_EQ(DamageReceiverOf(static_cast<GameObject*>(nullptr)), nullptr);
  EXPECT_EQ(DamageReceiverOf(static_cast<const Collider*>(nullptr)), nullptr);

  DamageReceiverOf(armCollider)->ReceiveDamage({.amount = 12.0f, .dealerId = 4, .attacker = AttackerKind::Potted});
  ASSERT_EQ(bodyHealth->hits.size(), 1u);
  EXPECT_EQ(bodyHealth->hits[0].amount, 12.0f);
  EXPECT_EQ(bodyHealth->hits[0].dealerId, 4);
  EXPECT_EQ(bodyHealth->hits[0].attacker, AttackerKind::Potted);
}

}  // namespace
}  // namespace hw::test
