// Potted plants in a room of three: a client that is not the master plants,
// the master makes the plant as a room object and removes the pot for
// everybody, the plant kills a zombie and every client agrees; refused
// plantings give the seed back; the master leaves and the new master's copy of
// the plant keeps fighting.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "game/accounts/PlantData.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/RewardEvents.h"
#include "game/plants/PlantBehaviour.h"
#include "game/plants/PlantHealth.h"
#include "game/plants/PlantSystem.h"
#include "game/plants/SpawnPots.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"
#include "net/protocol/ViewIds.h"
#include "tests/game/plants/PlantTestKit.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

// Fixture for a room of three worlds in one process: client 0 is the master, client 1 owns the
// planter and client 2 looks on. Each world has its own seeds, trace and reward events, so a test
// can tell what a client learned from what another one did.
class PlantRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed_.RegisterTemplate("Pot", [](GameObject& root) {
      root.SetTag("Pot");
      root.AddComponent<NetworkView>();
    });
    bed_.RegisterTemplate("Planter", [](GameObject& root) {
      root.SetTag("Player");
      root.AddComponent<NetworkView>();
      root.AddComponent<PlantSystem>();
    });
    bed_.AddWorlds(3);
    // Each world needs the same templates under the same names, because each client builds its own
    // copy of a networked object.
    for (int i = 0; i < 3; ++i) {
      World& w = bed_.world(i);
      RegisterPlantTemplate(w, "RoomPea", {});
      RegisterZombieTemplate(w, "RoomZombie", {.kind = ZombieKind::HealthOnly});
      // One kind of plant with three seeds, so index 0 is the only valid kind, and the counts
      // below start from 3.
      MakeSeedInventory(w, {"RoomPea"}, {3});
      auto* spawner = w.CreateGameObject("SpawnPots")->AddComponent<SpawnPots>();
      spawner->potPrefab = "Pot";
      // Two pots 30 m apart: one to plant in, and one that must stay untouched or serves the
      // refusal cases.
      spawner->potsSpawnPositins2 = {{{0, 0, 0}}, {{30, 0, 0}}};
      // Kept per client, to show whose world the planting reward was raised in.
      w.Local<RewardEvents>().OnGrowAPlant.Add([this, i](int coins, const std::string&, int) { grown_[i] += coins; });
    }
    ASSERT_TRUE(bed_.AllInRoom());
    // Only the master spawns the pots; the wait that follows is for the other two clients to
    // receive them.
    bed_.world(0).FindObjectOfType<SpawnPots>()->SpawnPots2Void();
    ASSERT_TRUE(bed_.StepUntil([&] { return Pots(1) == 2 && Pots(2) == 2; }));
    planter_ = bed_.client(1).Instantiate("Planter", {0, 0, 1}, Quaternion::identity());
    const int heroId = planter_->GetComponent<NetworkView>()->ViewID();
    // The planting request travels on the hero's view, so the master must hold a copy of it before
    // a test sends one.
    ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(0).GetView(heroId) && bed_.client(2).GetView(heroId); }));
    bed_.Step(2);
  }
  int Pots(int i) { return static_cast<int>(bed_.world(i).FindGameObjectsWithTag("Pot").size()); }
  // Counts by tag, so a dying plant, which has lost its tag, is no longer included.
  int Plants(int i) { return static_cast<int>(bed_.world(i).FindGameObjectsWithTag("Plant").size()); }
  PlantSystem& System() { return *planter_->GetComponent<PlantSystem>(); }
  PlantData& Seeds(int i) { return *PlantData::Instance(bed_.world(i)); }
  MatchTrace& Trace(int i) { return bed_.world(i).Local<MatchTrace>(); }
  /// The master makes a zombie for the room at `at`, with a body on the zombie layer on every copy.
  int SpawnZombie(int master, Vector3 at) {
    // Made as a room object, so it belongs to the room and not to the player who happens to be
    // master.
    GameObject* z = bed_.client(master).InstantiateRoomObject("RoomZombie", at, Quaternion::identity());
    const int id = z->GetComponent<NetworkView>()->ViewID();
    // Waits for the copy on each client still present; one that has left would never get it and
    // the wait would run out.
    EXPECT_TRUE(bed_.StepUntil([&] {
      for (int i = 0; i < bed_.size(); ++i) {
        if (i != gone_ && !bed_.client(i).GetView(id)) return false;
      }
      return true;
    }));
    for (int i = 0; i < bed_.size(); ++i) {
      if (i == gone_) continue;
      GameObject* copy = bed_.client(i).GetView(id)->gameObject();
      copy->transform()->SetPosition(at);  // The test zombie's builder puts it at its setup's place.
      // The body is added to each copy by hand, because the registered template has only health
      // and a plant finds its targets by collider layer.
      AddZombieBody(*copy);
    }
    return id;
  }

  NetTestbed bed_;
  GameObject* planter_ = nullptr;
  int grown_[3] = {0, 0, 0};
  // Index of the client that has left the room, or -1 while everybody is there. SpawnZombie skips
  // it.
  int gone_ = -1;
};

TEST_F(PlantRoomTest, AnotherClientPlantsTheMasterMakesThePlantAndItKillsForEverybody) {
  ASSERT_TRUE(System().isOwnHero());
  // Set by hand in place of the hero walking up to a pot.
  System().currentPot = bed_.world(1).FindGameObjectsWithTag("Pot")[0];
  System().PlantSelected(0);
  // The seed goes at once, before the master has answered; a refusal has to bring it back.
  EXPECT_EQ(Seeds(1).plantCounts[0], 2) << "the planter spends the seed";
  EXPECT_EQ(Plants(1), 0) << "nothing is made on the planting client itself";
  ASSERT_TRUE(bed_.StepUntil([&] { return Plants(0) == 1 && Plants(1) == 1 && Plants(2) == 1; }));
  bed_.Step(5);
  for (int i = 0; i < 3; ++i) {
    // One of the two pots is left.
    EXPECT_EQ(Pots(i), 1) << "the pot is gone for everybody, client " << i;
    GameObject* plant = bed_.world(i).FindGameObjectsWithTag("Plant")[0];
    EXPECT_TRUE(plant->GetComponent<NetworkView>()->IsRoomView()) << "client " << i;
    // The hero's view ID is the plant's dealer on each copy, which lets a client work out whether
    // the planter is its own.
    EXPECT_EQ(plant->GetComponent<IsMinePottedPlantReward>()->idDealer, planter_->GetComponent<NetworkView>()->ViewID());
    ASSERT_EQ(Trace(i).Count("plant_planted"), 1) << "client " << i;
    EXPECT_EQ(Trace(i).Named("plant_planted")[0]["pot"], 0);
    // The planter had 3 and spent 1; the others still hold 3.
    EXPECT_EQ(Seeds(i).plantCounts[0], i == 1 ? 2 : 3) << "only the planter's seeds change";
  }
  EXPECT_EQ(grown_[0] + grown_[2], 0);
  EXPECT_EQ(grown_[1], 10) << "the reward goes to the planter only";

  const int zombie = SpawnZombie(0, {0, 0, 7});
  // Allows up to 900 steps, since the plant has to aim and land several shots before the zombie 7
  // m away dies.
  ASSERT_TRUE(bed_.StepUntil([&] { return Trace(0).Count("death") == 1 && Trace(1).Count("death") == 1 && Trace(2).Count("death") == 1; }, 900));
  for (int i = 0; i < 3; ++i) {
    // The same view ID on each client proves that they agree on which zombie died, not merely that
    // one did.
    EXPECT_EQ(Trace(i).Named("death")[0]["view"], zombie) << "client " << i;
    EXPECT_GE(Trace(i).Count("plant_attack"), 1) << "every client sees the shots, client " << i;
  }
}

TEST_F(PlantRoomTest, OnlyTheMasterMarksWhoHitAPlantAndAnotherClientHitsOnlyForItsOwnDealer) {
  System().currentPot = bed_.world(1).FindGameObjectsWithTag("Pot")[0];
  System().PlantSelected(0);
  ASSERT_TRUE(bed_.StepUntil([&] { return Plants(0) == 1 && Plants(1) == 1 && Plants(2) == 1; }));
  auto plant = [&](int i) { return bed_.world(i).FindGameObjectsWithTag("Plant")[0]->GetComponent<PlantHealth>(); };
  // Set through the master's copy and spread to the others. It also differs from the kind that the
  // refused calls ask for, so a call let through would show.
  plant(0)->SetState(PlantHealth::State::potted);
  bed_.Settle();
  // Another client's kind is refused, sent directly or through the entry.
  bed_.world(2).FindGameObjectsWithTag("Plant")[0]->GetComponent<NetworkView>()->RPC("SetState_RPC", RpcTarget::All, 0);
  // The same change through the public entry, after the raw RPC above; both must leave the state
  // at potted.
  plant(2)->SetState(PlantHealth::State::player);
  bed_.Settle();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plant(i)->currentState, PlantHealth::State::potted) << "client " << i;
  EXPECT_TRUE(bed_.world(0).log().Contains(LogLevel::Warning, "SetState_RPC refused"));

  const float full = plant(0)->health;
  const int otherActor = bed_.client(1).LocalPlayer()->ActorNumber();
  // The view ID is built from client 1's actor number, so client 2 claims a hit for a hero it does
  // not own.
  plant(2)->TakeDamage(5.0f, net::MakeViewId(otherActor, 1), false);  // another player's hero as the dealer
  bed_.Settle();
  EXPECT_EQ(plant(0)->health, full);
  EXPECT_TRUE(bed_.world(0).log().Contains(LogLevel::Warning, "TakeDamage_RPC refused"));
  // The same hit with client 2's own actor number is accepted, so it was the dealer that got the
  // first one refused.
  plant(2)->TakeDamage(5.0f, net::MakeViewId(bed_.client(2).LocalPlayer()->ActorNumber(), 1), false);
  bed_.Settle();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(plant(i)->health, full - 5.0f) << "client " << i;
  // The state had been potted since the start of the test, so it was this accepted hit that
  // changed it.
  EXPECT_EQ(plant(0)->currentState, PlantHealth::State::player) << "another client's hit is a player's";
}

TEST_F(PlantRoomTest, APlantingTheMasterCannotCarryOutGivesTheSeedBack) {
  NetworkView& hero = *planter_->GetComponent<NetworkView>();
  GameObject* farPot = bed_.world(1).FindGameObjectsWithTag("Pot")[1];
  const int potId = farPot->GetComponent<NetworkView>()->ViewID();
  struct Case {
    const char* what;
    // With a single kind in the inventory, 5 lies past the end and -1 before the start.
    int index;
    int pot;
    bool seedSpent;  ///< A kind that does not exist has no seed to spend or give back.
  } cases[] = {{"a kind that does not exist", 5, potId, false}, {"a negative kind", -1, potId, false},
               {"a view that is no pot", 0, hero.ViewID(), true}, {"a view that does not exist", 0, 987654, true}};
  for (const Case& c : cases) {
    if (c.seedSpent) Seeds(1).plantCounts[0] -= 1;  // As the planting client spends it before it asks.
    // Sent directly, past the checks and the seed spending of PlantSelected, so the master's own
    // checks are what is tested.
    PlantSystem::SpawnPlantOp::Send(hero, c.index, c.pot);
    bed_.Step(10);
    // Back at 3 by either way: 3 - 1 + 1 where a seed was spent, and untouched where the kind does
    // not exist.
    EXPECT_EQ(Seeds(1).plantCounts[0], 3) << c.what;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Plants(i), 0) << c.what;
  }
  // Two plantings into one pot: the second finds it gone and its seed comes back.
  Seeds(1).plantCounts[0] -= 2;
  // Two seeds were taken, leaving 1. Both requests go out before a step is run; the first plants
  // and the second is given back, so the count ends at 2.
  PlantSystem::SpawnPlantOp::Send(hero, 0, potId);
  PlantSystem::SpawnPlantOp::Send(hero, 0, potId);
  bed_.Step(20);
  EXPECT_EQ(Seeds(1).plantCounts[0], 2) << "one seed spent for the one plant";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Plants(i), 1) << "client " << i;

  // Nobody but the hero's owner may ask for a planting on its view.
  bed_.client(2).GetView(hero.ViewID())->RPC("RPC_SpawnPlant", RpcTarget::MasterClient, 0, potId);
  bed_.Step(10);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Plants(i), 1) << "client " << i;
}

TEST_F(PlantRoomTest, TheNewMastersCopyOfThePlantKeepsFighting) {
  System().currentPot = bed_.world(1).FindGameObjectsWithTag("Pot")[0];
  System().PlantSelected(0);
  ASSERT_TRUE(bed_.StepUntil([&] { return Plants(1) == 1 && Plants(2) == 1; }));
  // Noted before the master leaves, to show afterwards that the same plant is still there and not
  // a new one.
  const int plantId = bed_.world(1).FindGameObjectsWithTag("Plant")[0]->GetComponent<NetworkView>()->ViewID();
  bed_.client(0).LeaveRoom(false);
  // Must be set before SpawnZombie, which would otherwise wait for a copy on the client that left.
  gone_ = 0;
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(1).IsMasterClient(); }));
  bed_.Step(5);
  ASSERT_TRUE(bed_.client(1).GetView(plantId)) << "the room's plant outlives the master who made it";
  ASSERT_TRUE(bed_.client(2).GetView(plantId));
  // The zombie comes from client 1, now the master, and so is the first target this plant gets
  // under it.
  SpawnZombie(1, {0, 0, 7});
  ASSERT_TRUE(bed_.StepUntil([&] { return Trace(1).Count("death") == 1 && Trace(2).Count("death") == 1; }, 900))
      << "the new master's copy finds, shoots and kills";
  // The target may be gone once the zombie is dead, so a traced attack counts as proof as well.
  EXPECT_TRUE(bed_.client(1).GetView(plantId)->GetComponent<PlantBehaviour>()->HasValidTarget() ||
              Trace(1).Count("plant_attack") >= 1);
}

}  // namespace
}  // namespace hw::test
