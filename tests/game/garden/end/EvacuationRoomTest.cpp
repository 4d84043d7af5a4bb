// The evacuation zone in a room of three: one hero in the zone ends the match
// for everybody, through the master when the hero is another client's; a leave
// that the zone's rules do not allow, or that is not the master's, ends it for nobody.
#include <gtest/gtest.h>

#include "game/garden/end/EvocuationScript.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"
#include "tests/game/garden/end/EndOfMatchKit.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

class EvacuationRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed_.RegisterTemplate(kNoticeRowTemplate, NoticeRowBuilder());
    bed_.RegisterTemplate(kTestHeroTemplate, NetworkedHeroBuilder());
    bed_.RegisterScene("MenuScene", EmptyMenuScene());
    bed_.AddWorlds(3);
    ASSERT_TRUE(bed_.AllInRoom());
    for (int i = 0; i < bed_.size(); ++i) rigs_.push_back(BuildEndRig(bed_.world(i), kZoneSceneView));
    // Client 0's hero waits in the zone, the others far away on both sides.
    const Vector3 places[] = {{0.0f, 0.0f, 0.0f}, {25.0f, 0.0f, 10.0f}, {-30.0f, 0.0f, -20.0f}};
    for (int i = 0; i < bed_.size(); ++i) {
      heroes_.push_back(bed_.client(i).Instantiate(kTestHeroTemplate, places[i], Quaternion::identity()));
      ASSERT_NE(heroes_.back(), nullptr);
    }
    bed_.StepSeconds(1.0f);
  }

  void OpenEverywhere() {
    for (const EndRig& r : rigs_) r.OpenZone();
  }
  int Leaves(int i) { return bed_.world(i).Local<MatchTrace>().Count("match_leave"); }
  int ClientsThatLeft() {
    int n = 0;
    for (int i = 0; i < bed_.size(); ++i) n += Leaves(i) > 0 ? 1 : 0;
    return n;
  }
  NetworkView& ZoneView(int i) { return *rigs_[static_cast<size_t>(i)].zoneObject->GetComponent<NetworkView>(); }
  int Actor(int i) { return bed_.client(i).LocalPlayer()->ActorNumber(); }

  NetTestbed bed_;
  std::vector<EndRig> rigs_;
  std::vector<GameObject*> heroes_;
};

TEST_F(EvacuationRoomTest, OneHeroInTheZoneEndsTheMatchForEveryClientFarAwayHeroesIncluded) {
  OpenEverywhere();
  bed_.StepSeconds(59.5f);
  EXPECT_EQ(ClientsThatLeft(), 0);
  bed_.StepSeconds(1.0f);
  EXPECT_EQ(ClientsThatLeft(), 3);
  for (int i = 0; i < bed_.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(rigs_[static_cast<size_t>(i)].departureCamera->activeInHierarchy());
    EXPECT_FALSE(rigs_[static_cast<size_t>(i)].zone->isCanTime);
    const auto leaves = bed_.world(i).Local<MatchTrace>().Named("match_leave");
    ASSERT_FALSE(leaves.empty());
    const auto& leave = leaves.front();
    EXPECT_EQ(leave["actor"], bed_.client(0).LocalPlayer()->ActorNumber());
    EXPECT_EQ(leave["view"], heroes_[0]->GetComponent<NetworkView>()->ViewID());
  }
  EXPECT_TRUE(rigs_[0].zone->isInZONE);
  EXPECT_FALSE(rigs_[1].zone->isInZONE);  // Other players' heroes never count on a client.

  // A second leave, from the same client, changes nothing anywhere.
  EvocuationScript::LeaveOp::Send(ZoneView(0), Actor(0));
  bed_.StepSeconds(0.5f);
  for (int i = 0; i < bed_.size(); ++i) EXPECT_EQ(Leaves(i), 1);
}

TEST_F(EvacuationRoomTest, ALeaveFromAClientWhoseHeroIsNotInTheZoneOrBeforeTheZoneOpenedIsRefused) {
  // Before the zone opened, from the hero inside it.
  EvocuationScript::LeaveOp::Send(ZoneView(0), Actor(0));
  bed_.StepSeconds(0.5f);
  EXPECT_EQ(ClientsThatLeft(), 0);

  // Open, the arrival time not yet over.
  OpenEverywhere();
  bed_.StepSeconds(20.0f);
  EvocuationScript::LeaveOp::Send(ZoneView(0), Actor(0));
  bed_.StepSeconds(0.5f);
  EXPECT_EQ(ClientsThatLeft(), 0);

  // The time is over, but the sender's hero is far from the zone.
  rigs_[0].zone->isCanTime = false;  // Client 0 holds back, so only the forged leave could end it.
  bed_.StepSeconds(41.0f);
  EvocuationScript::AskLeaveOp::Send(ZoneView(2));
  bed_.StepSeconds(0.5f);
  EXPECT_EQ(ClientsThatLeft(), 0);
  EXPECT_TRUE(bed_.world(0).log().Contains("AskLeave_RPC refused"));

  // The match's end itself is the master's: sent by another client, for itself or for the hero in the zone.
  for (int leaver : {2, 0}) {
    SCOPED_TRACE(leaver);
    EvocuationScript::LeaveOp::Send(ZoneView(2), Actor(leaver));
    bed_.StepSeconds(0.5f);
    EXPECT_EQ(ClientsThatLeft(), 0);
  }
  for (int i : {0, 1}) EXPECT_TRUE(bed_.world(i).log().Contains("Leave_RPC refused"));
}

TEST_F(EvacuationRoomTest, AnotherClientsHeroInTheZoneEndsItsOwnMatchAtOnceAndTheOthersThroughTheMaster) {
  heroes_[0]->transform()->SetPosition({30.0f, 0.0f, 30.0f});
  heroes_[1]->transform()->SetPosition({0.0f, 0.0f, 0.0f});
  bed_.StepSeconds(1.0f);
  OpenEverywhere();
  bed_.StepSeconds(59.5f);
  ASSERT_TRUE(rigs_[1].zone->isInZONE);
  ASSERT_FALSE(rigs_[0].zone->isInZONE);
  EXPECT_EQ(ClientsThatLeft(), 0);
  bed_.StepSeconds(1.0f);
  EXPECT_EQ(ClientsThatLeft(), 3);
  for (int i = 0; i < bed_.size(); ++i) {
    SCOPED_TRACE(i);
    const auto leaves = bed_.world(i).Local<MatchTrace>().Named("match_leave");
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves.front()["actor"], Actor(1));
    EXPECT_EQ(leaves.front()["view"], heroes_[1]->GetComponent<NetworkView>()->ViewID());
  }
}

TEST_F(EvacuationRoomTest, APlayerWhoJoinsAfterTheZoneOpenedEndsWithTheMaster) {
  OpenEverywhere();
  bed_.StepSeconds(45.0f);
  const int late = bed_.size();
  bed_.AddWorld();
  ASSERT_TRUE(bed_.Connect(late));
  ASSERT_TRUE(bed_.JoinRoom(late, "room"));
  rigs_.push_back(BuildEndRig(bed_.world(late), kZoneSceneView));
  rigs_.back().OpenZone();  // From the room's state, as its director does on joining.
  EXPECT_NEAR(rigs_.back().zone->currentTime, 15.0f, 0.5f) << "the master's clock, not a fresh one";

  bed_.StepSeconds(16.0f);  // Client 0's hero waits in the zone: the master ends the match.
  for (int i = 0; i <= late; ++i) EXPECT_EQ(Leaves(i), 1) << "client " << i;
  EXPECT_FALSE(bed_.world(late).log().Contains("Leave_RPC refused"));
}

struct AskCase {
  const char* name;
  int asker;
  bool askReachesTheOldMaster;  ///< The relay passed the ask on to the master just before it left.
};

void PrintTo(const AskCase& c, std::ostream* os) { *os << c.name; }

class EvacuationHandOverTest : public EvacuationRoomTest, public ::testing::WithParamInterface<AskCase> {};

TEST_P(EvacuationHandOverTest, AnAskTheLeavingMasterCannotAnswerIsAnsweredByTheNewMaster) {
  const AskCase& c = GetParam();
  heroes_[0]->transform()->SetPosition({30.0f, 0.0f, 30.0f});
  heroes_[static_cast<size_t>(c.asker)]->transform()->SetPosition({0.0f, 0.0f, 0.0f});
  bed_.StepSeconds(1.0f);
  OpenEverywhere();
  EvocuationScript& zone = *rigs_[static_cast<size_t>(c.asker)].zone;
  zone.isCanTime = false;  // The asker holds back until the moment the test picks.
  bed_.StepSeconds(61.0f);
  ASSERT_TRUE(zone.isInZONE);
  ASSERT_EQ(ClientsThatLeft(), 0);
  zone.currentTime = 0.0f;
  if (c.askReachesTheOldMaster) {
    zone.Leave();  // Asked now; the relay passes it on to the master before the master's leave.
    bed_.relay().Advance(0.0);
    bed_.client(0).LeaveRoom(false);
  } else {
    bed_.client(0).LeaveRoom(false);
    zone.Leave();  // In the same frame: the relay hears the master leave first.
  }
  bed_.StepSeconds(1.0f);
  ASSERT_TRUE(bed_.client(1).IsMasterClient());
  for (int i : {1, 2}) {
    SCOPED_TRACE(i);
    const auto leaves = bed_.world(i).Local<MatchTrace>().Named("match_leave");
    ASSERT_EQ(leaves.size(), 1u);
    EXPECT_EQ(leaves.front()["actor"], Actor(c.asker));
  }
}

INSTANTIATE_TEST_SUITE_P(Asks, EvacuationHandOverTest,
                         ::testing::Values(AskCase{"AskerBecomesMaster", 1, false},
                                           AskCase{"AskOnItsWayToTheMasterThatLeft", 2, true}),
                         [](const ::testing::TestParamInfo<AskCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hw::test
