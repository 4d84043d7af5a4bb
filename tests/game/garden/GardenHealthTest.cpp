/*
 * Drives a garden's health through damage, death and wave-end bonuses, first in a single world and
 * then across three networked clients. BuildGarden supplies the same template to both fixtures, so
 * the alone and room cases exercise an identical object. In a room, client 0 is the master: it
 * claims the garden's room state, creates the garden, and its hits are the ones that count. The
 * tests then compare the clients' copies with the room properties "GardenHP" and
 * "sPerfectWaveKey", from which a later joiner gets its state. Settle must run between a change
 * and its checks, because the change has to travel to the other clients first.
 */
#include "game/garden/GardenHealth.h"

#include "game/common/RewardEvents.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"
#include "tests/support/NetTestbed.h"
#include "tests/support/RoomLinks.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

struct Bonus {
  int coins;
  std::string text;
  int dealer;
};

/// Writes down every perfect-wave bonus the World raises.
std::shared_ptr<std::vector<Bonus>> ListenForBonuses(World& w) {
  // The handler and the caller share this vector, so it stays valid for as long as the event keeps
  // the handler. Bonuses raised before this call are not in it.
  auto bonuses = std::make_shared<std::vector<Bonus>>();
  w.Local<RewardEvents>().OnGardenEndWave.Add([bonuses](int c, const std::string& t, int d) { bonuses->push_back({c, t, d}); });
  return bonuses;
}

// The tombstone starts inactive and the scarecrow stays as created, so a test can see death swap
// the two.
void BuildGarden(GameObject& root) {
  root.SetTag("Garden");
  root.AddComponent<NetworkView>();
  World& w = root.world();
  auto* health = root.AddComponent<GardenHealth>();
  health->scareScrowObj = w.CreateGameObject("ScareScrow", root.transform());
  health->tombstoneObj = w.CreateGameObject("Tombstone", root.transform());
  health->tombstoneObj->SetActive(false);
}

class GardenHealthTest : public WorldFixture {
 protected:
  GardenHealth& MakeGarden() {
    world().RegisterTemplate("TestGarden", BuildGarden);
    GardenHealth* g = world().Instantiate("TestGarden")->GetComponent<GardenHealth>();
    // Gives the new garden one frame before the test touches it.
    StepFrames(1);
    return *g;
  }
};

// Full health is 1000: 99 hits of 10 leave 10, and the hundredth brings it to 0 and kills.
TEST_F(GardenHealthTest, ThousandDamageKillsTheGardenOnceAndItStopsBeingATarget) {
  GardenHealth& g = MakeGarden();
  for (int i = 0; i < 99; ++i) g.TakeDamage(10.0f);
  EXPECT_FALSE(g.isDie);
  EXPECT_FLOAT_EQ(g.health(), 10.0f);
  g.TakeDamage(10.0f);
  EXPECT_TRUE(g.isDie);
  EXPECT_EQ(g.gameObject()->tag(), "Untagged");
  EXPECT_FALSE(g.scareScrowObj->activeSelf());
  EXPECT_TRUE(g.tombstoneObj->activeSelf());
  // A hit on a dead garden still subtracts and is still traced, giving -10 and 101 damage events,
  // while the death itself is recorded once.
  g.TakeDamage(10.0f);
  EXPECT_FLOAT_EQ(g.health(), -10.0f);
  MatchTrace& trace = world().Local<MatchTrace>();
  EXPECT_EQ(trace.Count("garden_death"), 1);
  EXPECT_EQ(trace.Count("garden_damage"), 101);
  EXPECT_EQ(trace.Named("garden_damage").back()["health"], -10.0);
  EXPECT_EQ(trace.Named("garden_damage").back()["amount"], 10.0);
}

TEST_F(GardenHealthTest, PerfectWaveBonusIsPaidUntilTheFirstDamageAndNeverAgain) {
  GardenHealth& g = MakeGarden();
  // Nobody listens yet, so this wave end is only logged. The bonus is not used up by it, and the
  // next call with a listener pays 50.
  g.EventEndWave();
  EXPECT_TRUE(log().Contains("не найден ивент"));

  auto bonuses = ListenForBonuses(world());
  g.EventEndWave();
  ASSERT_EQ(bonuses->size(), 1u);
  EXPECT_EQ(bonuses->at(0).coins, 50);
  EXPECT_EQ(bonuses->at(0).text, "Perfect Wave");
  EXPECT_EQ(bonuses->at(0).dealer, -1);
  EXPECT_TRUE(log().Contains("найден ивент!"));

  g.TakeDamage(1.0f);
  // Two wave ends follow the damage, to show that finishing a wave does not restore the lost
  // bonus.
  g.EventEndWave();
  g.EventEndWave();
  EXPECT_EQ(bonuses->size(), 1u);
  EXPECT_FALSE(g.isPerfectWave);
}

// ---------------------------------------------------------------- in a room

class GardenRoomTest : public ::testing::TestWithParam<RoomLink> {
 protected:
  // The order matters: templates are registered before the worlds exist, everybody is in the room
  // before the garden is made, and the room state is claimed before the garden appears. The final
  // wait covers clients 1 and 2, since client 0 makes the object itself.
  void SetUp() override {
    bed_.SetLink(GetParam().conditions);
    bed_.RegisterTemplate("TestGarden", BuildGarden);
    bed_.AddWorlds(3);
    ASSERT_TRUE(bed_.AllInRoom());
    // As the master plants: its claim on the garden's room state, then the garden.
    GardenHealth::ClaimRoomState(*bed_.client(0).CurrentRoom());
    bed_.client(0).InstantiateRoomObject("TestGarden", {}, Quaternion::identity());
    ASSERT_TRUE(bed_.StepUntil([&] { return Garden(1) && Garden(2); }));
  }
  GardenHealth* Garden(int i) { return bed_.world(i).FindObjectOfType<GardenHealth>(true); }
  /// A client that joins the room now.
  int JoinLater() {
    // The new world takes the last index, 3 after the usual three. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    bed_.AddWorld();
    const int i = bed_.size() - 1;
    EXPECT_TRUE(bed_.Connect(i));
    EXPECT_TRUE(bed_.JoinRoom(i, "room"));
    bed_.Settle();
    return i;
  }

  NetTestbed bed_;
};

// Three calls of 10 must leave 990, not 970: the master's call is the one that takes effect, and
// the single trace event on each client confirms it.
TEST_P(GardenRoomTest, AHitAppliedOnEveryClientCountsOnceEverywhere) {
  // Every client's copy of an attacking zombie reaches the garden's damage entry.
  for (int i = 0; i < 3; ++i) Garden(i)->TakeDamage(10.0f);
  bed_.Settle();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Garden(i)->health(), 990.0f) << "client " << i;
    EXPECT_FALSE(Garden(i)->isPerfectWave) << "client " << i;
    EXPECT_EQ(bed_.world(i).Local<MatchTrace>().Count("garden_damage"), 1) << "client " << i;
  }
  // Read through client 2, so the check also covers the properties having reached a client that
  // did not write them.
  const Properties& room = bed_.client(2).CurrentRoom()->CustomProperties();
  ASSERT_TRUE(room.count("GardenHP"));
  EXPECT_EQ(room.at("GardenHP"), NetValue(990.0f));
  EXPECT_EQ(room.at("sPerfectWaveKey"), NetValue(false));
}

TEST_P(GardenRoomTest, LaterJoinerTakesHealthAndLostBonusFromTheRoom) {
  Garden(0)->TakeDamage(250.0f);
  bed_.Settle();
  const int late = JoinLater();
  GardenHealth* g = Garden(late);
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->health(), 750.0f);
  EXPECT_FALSE(g->isPerfectWave);
  // The listener is in place before the wave end, so an empty list means the bonus was withheld,
  // not missed.
  auto bonuses = ListenForBonuses(bed_.world(late));
  g->EventEndWave();
  EXPECT_TRUE(bonuses->empty());

  // The joiner must also follow live hits after its starting state: 750 less 50 is 700.
  Garden(0)->TakeDamage(50.0f);
  bed_.Settle();
  EXPECT_FLOAT_EQ(g->health(), 700.0f);
}

TEST_P(GardenRoomTest, DeadGardenStaysDeadForALaterJoinerEvenAfterItsMasterLeft) {
  Garden(0)->TakeDamage(1000.0f);
  bed_.Settle();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Garden(i)->isDie) << "client " << i;
  bed_.client(0).LeaveRoom(false);
  // Waiting for the handover ensures that the joiner enters under the new master, so the death has
  // to come from what outlived the old one.
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(1).IsMasterClient(); }));

  const int late = JoinLater();
  GardenHealth* g = Garden(late);
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->isDie);
  EXPECT_EQ(g->gameObject()->tag(), "Untagged");
  EXPECT_TRUE(g->tombstoneObj->activeSelf());
}

// Client 1 tries the damage message, the death message and the ordinary entry point; health must
// stay at 1000 everywhere.
TEST_P(GardenRoomTest, OnlyTheMasterMayApplyOrDeclareDamage) {
  NetworkView* view = Garden(1)->GetComponent<NetworkView>();
  view->RPC("TakeDamage_Rpc", RpcTarget::All, 500.0f);
  view->RPC("Die_RPC", RpcTarget::All);
  Garden(1)->TakeDamage(10.0f);  // Sends nothing from a client that is not the master.
  bed_.Settle();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Garden(i)->health(), 1000.0f) << "client " << i;
    EXPECT_FALSE(Garden(i)->isDie) << "client " << i;
  }
  EXPECT_TRUE(bed_.world(0).log().Contains(LogLevel::Warning, "TakeDamage_Rpc refused"));

  // The master writes this itself, since the relay would refuse another client. A value of the
  // wrong type must leave the last good health in place and log a warning.
  bed_.client(0).CurrentRoom()->SetCustomProperties({{"GardenHP", NetValue(std::string("lots"))}});
  bed_.Settle();
  EXPECT_FLOAT_EQ(Garden(2)->health(), 1000.0f);
  EXPECT_TRUE(bed_.world(2).log().Contains(LogLevel::Warning, "GardenHP is not a number"));
}

TEST_P(GardenRoomTest, AnotherClientsWriteOfTheGardensRoomStateIsRefusedByTheRelay) {
  Garden(0)->TakeDamage(100.0f);
  bed_.Settle();
  // Zero health would mean death and true would bring back the bonus, so either write getting
  // through would show in the checks below. The writers' own views of the room are checked too.
  bed_.client(1).CurrentRoom()->SetCustomProperties({{"GardenHP", NetValue(0.0f)}});
  bed_.client(2).CurrentRoom()->SetCustomProperties({{"sPerfectWaveKey", NetValue(true)}});
  bed_.Settle();
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Garden(i)->health(), 900.0f) << "client " << i;
    EXPECT_FALSE(Garden(i)->isDie) << "client " << i;
    EXPECT_EQ(bed_.client(i).CurrentRoom()->CustomProperties().at("GardenHP"), NetValue(900.0f)) << "client " << i;
  }
  const int late = JoinLater();
  EXPECT_FLOAT_EQ(Garden(late)->health(), 900.0f);
  EXPECT_FALSE(Garden(late)->isPerfectWave);

  // The next master's zombies still have a garden to go for, and it goes on writing the room's copy.
  bed_.client(0).LeaveRoom(false);
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(1).IsMasterClient(); }));
  EXPECT_EQ(Garden(1)->gameObject()->tag(), "Garden");
  // The right to write the keys has to pass on with the master role, or the room would stay at 900
  // instead of reaching 850.
  Garden(1)->TakeDamage(50.0f);
  bed_.Settle();
  // Starts at 1 because client 0 has left the room.
  for (int i = 1; i <= late; ++i) EXPECT_FLOAT_EQ(Garden(i)->health(), 850.0f) << "client " << i;
  EXPECT_EQ(bed_.client(late).CurrentRoom()->CustomProperties().at("GardenHP"), NetValue(850.0f));
}

HW_ROOM_LINKS(GardenRoomTest);

}  // namespace
}  // namespace hw::test
