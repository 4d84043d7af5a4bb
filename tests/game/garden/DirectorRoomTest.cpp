// The wave director in a room: the master runs the match, the other clients
// mirror it, and a new master carries it on.
#include <set>
#include <tuple>

#include "game/common/RewardEvents.h"
#include "game/garden/GardenHealth.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"
#include "tests/game/garden/GardenTestKit.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

constexpr int kDirectorView = 1;
constexpr int kGardenView = 2;

class DirectorRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed_.AddWorlds(3);
    ASSERT_TRUE(bed_.AllInRoom());
    for (int i = 0; i < bed_.size(); ++i) {
      World& w = bed_.world(i);
      rigs_.push_back(BuildDirector(w, kDirectorView));
      GameObject* garden = w.CreateGameObject("Garden");
      garden->SetTag("Garden");
      garden->AddComponent<NetworkView>()->sceneViewId = kGardenView;
      gardens_.push_back(garden->AddComponent<GardenHealth>());
      endOfWaveBonuses_.push_back(0);
      w.Local<RewardEvents>().OnGardenEndWave.Add([this, i](int, const std::string&, int) { ++endOfWaveBonuses_[static_cast<size_t>(i)]; });
    }
  }

  ShambletZombieSpawn& director(int i) { return *rigs_[static_cast<size_t>(i)].director; }
  MatchTrace& trace(int i) { return bed_.world(i).Local<MatchTrace>(); }
  void PlantEverywhere() {
    for (auto& rig : rigs_) rig.spawnZombies->SetActive(true);
  }
  /// Steps every client, the master killing each zombie as it appears.
  bool PlayUntil(const std::function<bool()>& done, int maxFrames = 60 * 120) {
    for (int f = 0; f < maxFrames; ++f) {
      if (done()) return true;
      bed_.Step();
      for (int i = 0; i < bed_.size(); ++i) KillAllZombies(bed_.world(i));
    }
    return done();
  }
  int LiveZombies(int i) { return static_cast<int>(bed_.world(i).FindGameObjectsWithTag("Zombie").size()); }

  NetTestbed bed_;
  std::vector<DirectorRig> rigs_;
  std::vector<GardenHealth*> gardens_;
  std::vector<int> endOfWaveBonuses_;
};

TEST_F(DirectorRoomTest, MirrorsFollowTheMastersWavesCountsAndZone) {
  for (auto& rig : rigs_) rig.director->maxWave = 2;
  PlantEverywhere();
  ASSERT_TRUE(PlayUntil([&] { return director(1).isEvoState && director(2).isEvoState; }, 60 * 200));

  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(director(i).currentWave, 3) << "client " << i;
    EXPECT_EQ(trace(i).Count("wave_start"), 2) << "client " << i;
    EXPECT_EQ(trace(i).Count("wave_end"), 2) << "client " << i;
    EXPECT_EQ(trace(i).Count("countdown"), 2) << "client " << i;
    EXPECT_EQ(director(i).currentEvo, director(0).currentEvo) << "client " << i;
    EXPECT_EQ(trace(i).Count("evac_open"), 1) << "client " << i;
    // The bonus after wave 1: the garden was never hit.
    EXPECT_EQ(endOfWaveBonuses_[static_cast<size_t>(i)], 1) << "client " << i;
  }
  // Only the master made zombies, as room objects that reached everybody, and
  // every client recorded the same spawns.
  auto spawns = [&](int i) {
    std::set<std::tuple<int, int, int>> out;
    for (const auto& s : trace(i).Named("spawn")) out.insert({s["wave"].get<int>(), s["slot"].get<int>(), s["view"].get<int>()});
    return out;
  };
  EXPECT_EQ(trace(0).Count("spawn"), 22);
  for (const auto& s : trace(0).Named("spawn")) EXPECT_GT(s["view"].get<int>(), 0);
  for (int i = 1; i < 3; ++i) EXPECT_EQ(spawns(i), spawns(0)) << "client " << i;
}

TEST_F(DirectorRoomTest, MirrorWhoseCountdownStartsBeforeTheMastersClockRaisesTheWaveEndOnce) {
  // The mirror's spawn run ends 11 s before the master's: it sees the empty
  // field long before the master's clock for the next countdown arrives.
  for (int i = 1; i < 3; ++i) director(i).minDelay = director(i).maxDelay = 0.5f;
  director(0).minDelay = director(0).maxDelay = 1.5f;
  PlantEverywhere();
  ASSERT_TRUE(PlayUntil([&] { return director(1).isInCooldown && director(1).currentWave == 1; }));
  EXPECT_FALSE(director(0).isInCooldown);

  ASSERT_TRUE(PlayUntil([&] { return director(1).currentWave == 2; }, 60 * 60));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(endOfWaveBonuses_[static_cast<size_t>(i)], 1) << "client " << i;
    EXPECT_EQ(trace(i).Count("wave_end"), 1) << "client " << i;
    EXPECT_EQ(trace(i).Count("countdown"), 2) << "client " << i;
    // The mirror's clock ran the master's length.
    EXPECT_DOUBLE_EQ(trace(i).Named("countdown").back()["seconds"].get<double>(), 19.5) << "client " << i;
  }
}

TEST_F(DirectorRoomTest, NewMasterCarriesTheWaveOnAfterTheMasterLeavesMidSpawn) {
  PlantEverywhere();
  ASSERT_TRUE(bed_.StepUntil([&] { return trace(0).Count("spawn") == 4; }, 60 * 40));
  bed_.client(0).LeaveRoom(false);
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(1).IsMasterClient(); }));

  // The rest of the wave's zombies come from the new master; the room keeps the old ones.
  ASSERT_TRUE(PlayUntil([&] { return director(1).currentWave == 2 && director(2).currentWave == 2; }, 60 * 60));
  int madeByNewMaster = 0;
  for (const auto& s : trace(1).Named("spawn")) madeByNewMaster += s["wave"] == 1 ? 1 : 0;
  EXPECT_GT(madeByNewMaster, 0);
  EXPECT_EQ(trace(1).Count("wave_end"), 1);
  EXPECT_EQ(trace(2).Count("wave_end"), 1);
  // Once the new master's spawns have settled, the mirror holds its count.
  ASSERT_TRUE(bed_.StepUntil([&] { return director(1).isCanEndWave; }, 60 * 30));
  bed_.Step(2);
  EXPECT_EQ(director(2).zombieOnSceneCount, director(1).zombieOnSceneCount);
}

TEST_F(DirectorRoomTest, NewMastersOwnCountdownStartsTheNextWaveWhenTheMasterLeavesDuringIt) {
  PlantEverywhere();
  bed_.StepSeconds(8.0f);
  ASSERT_TRUE(director(1).isInCooldown);
  bed_.client(0).LeaveRoom(false);
  ASSERT_TRUE(bed_.StepUntil([&] { return director(1).currentWave == 1 && director(2).currentWave == 1; }, 60 * 30));
  EXPECT_NEAR(bed_.world(1).time().timeAsDouble - EventTimes(bed_.world(1), "wave_start")[0], 0.0, 0.1);
  bed_.StepSeconds(1.0f);
  EXPECT_GT(trace(1).Count("spawn"), 0);
  EXPECT_EQ(LiveZombies(2), LiveZombies(1));
}

TEST_F(DirectorRoomTest, CallsThatOnlyTheMasterMayMakeAreRefusedFromOtherClients) {
  PlantEverywhere();
  bed_.StepSeconds(3.0f);
  NetworkView* mirrorView = rigs_[1].director->GetComponent<NetworkView>();
  mirrorView->RPC("RPC_StartNextWave", RpcTarget::Others);
  mirrorView->RPC("StartEvocuation_RPC", RpcTarget::Others, 1);
  mirrorView->RPC("RPCSyncZombiesOnScene", RpcTarget::Others, 50);
  bed_.Step(5);
  EXPECT_EQ(director(0).currentWave, 0);
  EXPECT_EQ(director(2).currentWave, 0);
  EXPECT_FALSE(director(2).isEvoState);
  EXPECT_EQ(director(2).zombieOnSceneCount, 0);
  EXPECT_TRUE(bed_.world(0).log().Contains(LogLevel::Warning, "RPC_StartNextWave refused"));
  EXPECT_TRUE(bed_.world(2).log().Contains(LogLevel::Warning, "RPCSyncZombiesOnScene refused"));
}

}  // namespace
}  // namespace hw::test
