// A hero's health in a room of three (master 0, the hero's owner 1, another
// client 2): damage applied only by the master and mirrored, the scoreboard's
// player properties, death and its reward on every client once, the death
// screen on the owner, removal everywhere, and the calls refused from others.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "game/common/DamageReceiver.h"
#include "game/common/RewardEvents.h"
#include "game/heroes/health/DieManager.h"
#include "game/trace/MatchTrace.h"
#include "net/protocol/ViewIds.h"
#include "net/views/NetworkView.h"
#include "tests/game/heroes/weapon/CombatTestKit.h"
#include "tests/support/NetTestbed.h"
#include "tests/support/RoomLinks.h"

namespace hw::test {
namespace {

// Every test runs over each link condition the suite is given. SetUp joins the worlds into one
// room, lets the owner's client create the hero and waits until each client holds its copy. A test
// then acts through one client's copy, settles the bed so the messages can cross, and reads the
// result from the other copies, the player properties, the log and the trace. The hero's view id
// ties the copies together, while the panel and reward lists are indexed by client.
constexpr int kMaster = 0;
constexpr int kOwner = 1;
constexpr int kOther = 2;

class PlayerHealthRoomTest : public ::testing::TestWithParam<RoomLink> {
 protected:
  void SetUp() override {
    bed_.SetLink(GetParam().conditions);
    bed_.AddWorlds(3);
    // Each world gets its panel and reward listener before anyone joins the room, so both are in
    // place when the hero arrives.
    for (int i = 0; i < bed_.size(); ++i) {
      World& w = bed_.world(i);
      PrepareForCombat(w);
      GameObject* panel = w.CreateGameObject("DeathPanel");
      // The panel starts hidden, so finding it active later proves that the death screen turned it
      // on.
      panel->SetActive(false);
      w.CreateGameObject("DieManager")->AddComponent<DieManager>()->hedgewatchForEnable = {panel};
      panels_.push_back(panel);
      rewards_.emplace_back();
      // The listener captures the index by value and looks up its row when it is called. A
      // reference to the row could dangle, because rewards_ still grows while the later worlds are
      // added.
      w.Local<RewardEvents>().OnPlayerDied.Add(
          [this, i](int coins, const std::string& text, int dealer) { rewards_[static_cast<size_t>(i)].push_back({coins, text, dealer}); });
    }
    ASSERT_TRUE(bed_.AllInRoom());
    GameObject* hero = bed_.client(kOwner).Instantiate(kTestHero, Vector3::zero(), Quaternion::identity());
    heroId_ = hero->GetComponent<NetworkView>()->ViewID();
    // The arrival time depends on the link, so this polls each client until its copy exists
    // instead of counting steps.
    ASSERT_TRUE(bed_.StepUntil([&] {
      for (int i = 0; i < bed_.size(); ++i) {
        if (!Health(i)) return false;
      }
      return true;
    }));
    bed_.Step(3);
  }
  // Looks the hero up again on each call and gives null before the hero has arrived or after its
  // removal. Tests dereference the result directly, so they may do so only while that client has
  // the hero.
  PlayerHealth* Health(int client) {
    NetworkView* v = bed_.client(client).GetView(heroId_);
    return v ? v->gameObject()->GetComponent<PlayerHealth>() : nullptr;
  }
  // Finds the owner by actor number in the given client's own view of the room, so a test compares
  // what each client holds and not one shared object. The client must already know the owner.
  const Properties& OwnerProperties(int client) {
    return bed_.client(client).FindPlayer(bed_.client(kOwner).LocalPlayer()->ActorNumber())->CustomProperties();
  }
  int Count(int client, const char* event) { return bed_.world(client).Local<MatchTrace>().Count(event); }
  const Log& LogOf(int client) { return bed_.world(client).log(); }
  /// A view id of `client`'s own block: a dealer that client may name.
  /// A client that joins the room now and has the owner's hero; its index, or -1 when it never got it.
  int JoinLate() {
    // The new world takes the next index, 3 after SetUp, and bed_.size() grows with it. panels_
    // and rewards_ get no row for it, so neither may be indexed with the joiner.
    PrepareForCombat(bed_.AddWorld());
    const int joiner = bed_.size() - 1;
    if (!bed_.Connect(joiner) || !bed_.JoinRoom(joiner, "room")) return -1;
    if (!bed_.StepUntil([&] { return Health(joiner) != nullptr; })) return -1;
    bed_.Settle();
    return joiner;
  }
  // The id is built from the actor number, so it differs per client. The last test relies on this
  // when one client passes another's id.
  int OwnDealer(int client) { return net::MakeViewId(bed_.client(client).LocalPlayer()->ActorNumber(), 1); }

  struct Reward {
    int coins;
    std::string text;
    int dealer;
  };
  NetTestbed bed_;
  int heroId_ = 0;
  std::vector<GameObject*> panels_;
  std::vector<std::vector<Reward>> rewards_;
};

TEST_P(PlayerHealthRoomTest, DamageFromAnyClientIsAppliedOnceByTheMasterAndMirroredWithTheScoreboard) {
  for (int i = 0; i < bed_.size(); ++i) {
    const Properties& p = OwnerProperties(i);
    // Stops the test before the at() calls below, which would throw on a missing key.
    ASSERT_TRUE(p.count("Team") && p.count("Char") && p.count("HP") && p.count("MaxHP")) << "client " << i;
    EXPECT_EQ(p.at("Team").as<std::string>(), "Plants");
    EXPECT_EQ(p.at("Char").as<std::string>(), "Pipwick");
    EXPECT_EQ(p.at("MaxHP").as<float>(), 100.0f);
  }

  // Neither hit waits for the other, so both can be under way at once. Their order doesn't matter:
  // 100 - 30 - 15 = 55.
  Health(kOther)->TakeDamage(30.0f, OwnDealer(kOther));
  Health(kOwner)->TakeDamage(15.0f, kNoDamageDealer);
  bed_.Settle();
  for (int i = 0; i < bed_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Health(i)->playerHealth, 55.0f);
    EXPECT_EQ(OwnerProperties(i).at("HP").as<float>(), 55.0f);
  }
  EXPECT_EQ(HeroOf(Health(kOwner)->gameObject()).healthText->text, "55");
  // A trace record marks damage being applied. Copies that only mirror the new health must add
  // none.
  EXPECT_EQ(Count(kMaster, "hero_damage"), 2);
  EXPECT_EQ(Count(kOwner, "hero_damage") + Count(kOther, "hero_damage"), 0);
}

TEST_P(PlayerHealthRoomTest, OnlyTheMasterAppliesAndOnlyTheMastersHealthAndDeathAreTaken) {
  // Sending the RPCs directly goes round the methods of PlayerHealth, so it is the receivers that
  // must refuse them. Only the damage request counts: 100 - 40 = 60, and the health of 1 is
  // ignored.
  NetworkView* fromOther = Health(kOther)->gameObject()->GetComponent<NetworkView>();
  fromOther->RPC("TakeDamage_Rpc", RpcTarget::Others, 40.0f, OwnDealer(kOther));
  fromOther->RPC("SyncDamageAndHealth_RPC", RpcTarget::Others, 1.0f);
  fromOther->RPC("Die_RPC", RpcTarget::Others, 5);
  fromOther->RPC("DestroyObject_RPC", RpcTarget::Others);
  bed_.Settle();
  EXPECT_EQ(Health(kMaster)->playerHealth, 60.0f) << "the master applies a request from anybody";
  EXPECT_EQ(Health(kOwner)->playerHealth, 60.0f) << "and mirrors it; the owner's own copy applied nothing";
  for (int i : {kMaster, kOwner}) {
    EXPECT_FALSE(Health(i)->isDie) << "client " << i;
    EXPECT_TRUE(LogOf(i).Contains(LogLevel::Warning, "SyncDamageAndHealth_RPC refused"));
    EXPECT_TRUE(LogOf(i).Contains(LogLevel::Warning, "Die_RPC refused"));
  }
  EXPECT_TRUE(LogOf(kOwner).Contains(LogLevel::Warning, "DestroyObject_RPC refused"));
  EXPECT_NE(bed_.client(kOwner).GetView(heroId_), nullptr) << "a living hero is not removed on request";
  EXPECT_TRUE(rewards_[kOwner].empty());
}

TEST_P(PlayerHealthRoomTest, ALethalHitKillsOnEveryClientOnceAndTheOwnerRemovesTheHeroEverywhere) {
  Health(kOther)->SetState(PlayerHealth::State::player);
  bed_.Settle();
  // Two lethal hits from two clients reach the master before it has answered either.
  Health(kOther)->TakeDamage(150.0f, 808);
  // Either hit alone exceeds the full 100 points, so the first one applied kills and the other
  // finds a dead hero.
  Health(kMaster)->TakeDamage(150.0f, 909);
  // The death reaches the owner, whose removal then reaches everybody.
  bed_.Settle();
  bed_.Settle();
  for (int i = 0; i < bed_.size(); ++i) {
    SCOPED_TRACE(i);
    // Asserted, not expected, because the lines below read element 0.
    ASSERT_EQ(rewards_[static_cast<size_t>(i)].size(), 1u) << "each client runs the death once";
    EXPECT_EQ(rewards_[static_cast<size_t>(i)][0].coins, 100);
    EXPECT_EQ(rewards_[static_cast<size_t>(i)][0].text, "Player Vanquish");
    EXPECT_EQ(Count(i, "hero_death"), 1);
    EXPECT_EQ(bed_.client(i).GetView(heroId_), nullptr) << "removed on every client";
    EXPECT_EQ(panels_[static_cast<size_t>(i)]->activeSelf(), i == kOwner) << "the death screen is the owner's";
    // The properties belong to the player and not to the hero object, so they can still be read
    // after the removal. 100 - 150 is stored as 0.
    EXPECT_EQ(OwnerProperties(i).at("HP").as<float>(), 0.0f) << "never below zero";
  }
  const int dealer = rewards_[kMaster][0].dealer;
  // The link decides which hit lands first, so either dealer is accepted, but every client must
  // name the same one.
  EXPECT_TRUE(dealer == 808 || dealer == 909);
  for (int i = 0; i < bed_.size(); ++i) EXPECT_EQ(rewards_[static_cast<size_t>(i)][0].dealer, dealer) << "the first lethal hit's dealer";
  // These texts say that the master sent the owner a removal request, that the owner removed the
  // object, and that Player2 could not because it is not the owner. They are matched literally, so
  // rewording a log message breaks the test.
  EXPECT_TRUE(LogOf(kMaster).Contains("Игрок TestHero убит, запрос на удаление отправлен владельцу Player1"));
  EXPECT_TRUE(LogOf(kOwner).Contains("Объект TestHero успешно удалён владельцем Player1"));
  EXPECT_TRUE(LogOf(kOther).Contains("Объект TestHero НЕ может быть удалён, т.к. Player2 не владелец (владелец: Player1)"));
}

TEST_P(PlayerHealthRoomTest, ALaterJoinerTakesAHurtHerosHealthFromTheRoom) {
  Health(kOther)->TakeDamage(40.0f, OwnDealer(kOther));
  bed_.Settle();
  const int joiner = JoinLate();
  ASSERT_GE(joiner, 0);
  EXPECT_EQ(Health(joiner)->playerHealth, 60.0f);
  // A hit after the join shows that the joiner also follows live changes and not just its starting
  // value: 60 - 10 = 50.
  Health(kOwner)->TakeDamage(10.0f, OwnDealer(kOwner));
  bed_.Settle();
  EXPECT_EQ(Health(joiner)->playerHealth, 50.0f);
}

TEST_P(PlayerHealthRoomTest, TheOwnerCannotHealItsHeroInTheRoomsCopy) {
  // The hero is hurt first so that a heal which got through would show as 100 instead of 60.
  Health(kOther)->TakeDamage(40.0f, OwnDealer(kOther));
  bed_.Settle();
  // The owner writes its own hero back to full health: the relay refuses it.
  bed_.client(kOwner).LocalPlayer()->SetCustomProperties({{"HP", NetValue(100.0f)}});
  bed_.Settle();
  for (int i = 0; i < bed_.size(); ++i) EXPECT_EQ(OwnerProperties(i).at("HP").as<float>(), 60.0f) << "client " << i;
  // A newcomer has no earlier value to fall back on, so its 60 shows what the room itself kept.
  const int joiner = JoinLate();
  ASSERT_GE(joiner, 0);
  EXPECT_EQ(Health(joiner)->playerHealth, 60.0f);
  // Its side and hero stay its own to write.
  bed_.client(kOwner).LocalPlayer()->SetCustomProperties({{"Team", NetValue(std::string("Zombies"))}});
  bed_.Settle();
  EXPECT_EQ(OwnerProperties(kMaster).at("Team").as<std::string>(), "Zombies");
}

TEST_P(PlayerHealthRoomTest, OnlyTheMasterSetsTheAttackerKindForEveryone) {
  Health(kMaster)->SetState(PlayerHealth::State::potted);
  bed_.Settle();
  for (int i = 0; i < bed_.size(); ++i) EXPECT_EQ(Health(i)->currentState, PlayerHealth::State::potted) << "client " << i;
  // The master sends this one, so the refusal is due to the value 7 and not to the sender.
  // RpcTarget::All includes the sender, which is why the master's log is checked too.
  Health(kMaster)->gameObject()->GetComponent<NetworkView>()->RPC("SetState_RPC", RpcTarget::All, 7);
  bed_.Settle();
  for (int i = 0; i < bed_.size(); ++i) {
    EXPECT_EQ(Health(i)->currentState, PlayerHealth::State::potted) << "an unknown kind is refused";
    EXPECT_TRUE(LogOf(i).Contains(LogLevel::Warning, "SetState_RPC refused"));
  }
  // Another client may not mark who hit last: its own hits reach the master as a player's.
  Health(kOther)->gameObject()->GetComponent<NetworkView>()->RPC("SetState_RPC", RpcTarget::All, 1);
  Health(kOther)->SetState(PlayerHealth::State::potted);
  bed_.Settle();
  EXPECT_EQ(Health(kMaster)->currentState, PlayerHealth::State::potted);
  // The hit claims a potted attacker, yet the master records a player. It also costs one point, so
  // the health read next is 99, and the refused hit of 5 must leave it there.
  Health(kOther)->ReceiveDamage({.amount = 1.0f, .dealerId = OwnDealer(kOther), .attacker = AttackerKind::Potted});
  bed_.Settle();
  EXPECT_EQ(Health(kMaster)->currentState, PlayerHealth::State::player);
  // Nor name another player's hero as the dealer.
  const float before = Health(kMaster)->playerHealth;
  Health(kOther)->TakeDamage(5.0f, OwnDealer(kOwner));
  bed_.Settle();
  EXPECT_EQ(Health(kMaster)->playerHealth, before);
  EXPECT_TRUE(LogOf(kMaster).Contains(LogLevel::Warning, "TakeDamage_Rpc refused"));
}

// Supplies the link conditions that SetUp reads through GetParam. A TEST_P suite runs only for the
// parameters it is instantiated with.
HW_ROOM_LINKS(PlayerHealthRoomTest);

}  // namespace
}  // namespace hw::test
