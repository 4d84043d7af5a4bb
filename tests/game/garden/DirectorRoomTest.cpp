// The wave director in a room: the master runs the match, the other clients
// mirror it, and a new master carries it on; over an instant link and over a
// lagged one with jitter, where the master's calls reach the mirrors frames
// after the mirrors' own clocks have moved on.
#include <functional>
#include <set>
#include <tuple>

#include "game/common/RewardEvents.h"
#include "game/garden/GardenHealth.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"
#include "tests/game/garden/GardenTestKit.h"
#include "tests/support/NetTestbed.h"
#include "tests/support/RoomLinks.h"

namespace hw::test {
namespace {

constexpr int kDirectorView = 1;
constexpr int kGardenView = 2;

/// The moment of the match at which a client joins in the hand-over tests.
struct JoinMoment {
  const char* name;
  std::function<bool(const ShambletZombieSpawn&)> reached;  ///< Of the master's director.
  bool keepZombies = false;  ///< The master's zombies stand until the joiner is in.
};

void PrintTo(const JoinMoment& moment, std::ostream* os) { *os << moment.name; }

const RoomLink& LinkOf(const RoomLink& link) { return link; }
template <class... More>
const RoomLink& LinkOf(const std::tuple<RoomLink, More...>& param) { return std::get<0>(param); }

template <class Param>
class DirectorRoomFixture : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    bed_.SetLink(LinkOf(this->GetParam()).conditions);
    bed_.AddWorlds(3);
    ASSERT_TRUE(bed_.AllInRoom("room", roomOptions_));
    for (int i = 0; i < bed_.size(); ++i) BuildScene(i);
  }
  /// The director and the garden on client `i`, as its garden scene loads.
  void BuildScene(int i) {
    World& w = bed_.world(i);
    rigs_.push_back(BuildDirector(w, kDirectorView));
    if (tune_) tune_(*rigs_.back().director);
    GameObject* garden = w.CreateGameObject("Garden");
    garden->SetTag("Garden");
    garden->AddComponent<NetworkView>()->sceneViewId = kGardenView;
    gardens_.push_back(garden->AddComponent<GardenHealth>());
    endOfWaveBonuses_.push_back(0);
    w.Local<RewardEvents>().OnGardenEndWave.Add([this, i](int, const std::string&, int) { ++endOfWaveBonuses_[static_cast<size_t>(i)]; });
  }
  /// A client that joins the room now, its garden already planted; returns its index.
  int JoinLater() {
    RegisterTestZombies(bed_.AddWorld());  // Before the room's zombies arrive.
    const int i = bed_.size() - 1;
    EXPECT_TRUE(bed_.Connect(i));
    EXPECT_TRUE(bed_.JoinRoom(i, "room"));
    BuildScene(i);
    rigs_.back().spawnZombies->SetActive(true);
    bed_.Settle();
    return i;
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

  /// The mirrors' spawn runs end 11 s before the master's: they see the empty
  /// field long before the master's clock for the next countdown arrives.
  void MirrorsSpawnFasterThanTheMaster() {
    for (int i = 1; i < 3; ++i) director(i).minDelay = director(i).maxDelay = 0.5f;
    director(0).minDelay = director(0).maxDelay = 1.5f;
  }
  double Now(int i) { return bed_.world(i).time().timeAsDouble; }

  /// Sets every director's tunables, a later joiner's too.
  void Tune(std::function<void(ShambletZombieSpawn&)> tune) {
    tune_ = std::move(tune);
    for (auto& rig : rigs_) tune_(*rig.director);
  }

  /// A lost player's seat is kept 30 s for its return.
  RoomOptions roomOptions_{.PlayerTtl = 30000};
  std::function<void(ShambletZombieSpawn&)> tune_;
  NetTestbed bed_;
  std::vector<DirectorRig> rigs_;
  std::vector<GardenHealth*> gardens_;
  std::vector<int> endOfWaveBonuses_;
};

class DirectorRoomTest : public DirectorRoomFixture<RoomLink> {};

TEST_P(DirectorRoomTest, MirrorsFollowTheMastersWavesCountsAndZone) {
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

TEST_P(DirectorRoomTest, MirrorWhoseCountdownStartsBeforeTheMastersClockRaisesTheWaveEndOnce) {
  MirrorsSpawnFasterThanTheMaster();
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

TEST_P(DirectorRoomTest, NewMasterCarriesTheWaveOnAfterTheMasterLeavesMidSpawn) {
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
  bed_.Settle();
  EXPECT_EQ(director(2).zombieOnSceneCount, director(1).zombieOnSceneCount);
}

TEST_P(DirectorRoomTest, NewMastersOwnCountdownStartsTheNextWaveWhenTheMasterLeavesDuringIt) {
  PlantEverywhere();
  bed_.StepSeconds(8.0f);
  ASSERT_TRUE(director(1).isInCooldown);
  bed_.client(0).LeaveRoom(false);
  ASSERT_TRUE(bed_.StepUntil([&] { return director(1).currentWave == 1 && director(2).currentWave == 1; }, 60 * 30));
  // The clock the old master sent runs out on the new master as it would have
  // on the old one: the wave starts its whole length after the clock began.
  const auto& countdown = trace(1).Named("countdown");
  ASSERT_EQ(countdown.size(), 1u);
  const double clockEnds = countdown[0]["t"].get<double>() + countdown[0]["seconds"].get<double>();
  EXPECT_NEAR(EventTimes(bed_.world(1), "wave_start")[0], clockEnds, 2 * kFrame);
  bed_.StepSeconds(1.0f);
  EXPECT_GT(trace(1).Count("spawn"), 0);
  bed_.Settle();
  EXPECT_EQ(LiveZombies(2), LiveZombies(1));
}

TEST_P(DirectorRoomTest, NewMasterRunsItsOwnClockWhenTheMasterLeavesWhileItWaitsForIt) {
  MirrorsSpawnFasterThanTheMaster();
  PlantEverywhere();
  ASSERT_TRUE(PlayUntil([&] { return director(1).isWaitingForMasterTimer() && director(2).isWaitingForMasterTimer(); }));
  ASSERT_FALSE(director(0).isInCooldown);
  bed_.client(0).LeaveRoom(false);
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(1).IsMasterClient(); }));
  const double handOver = Now(1);

  ASSERT_TRUE(PlayUntil([&] { return director(1).currentWave == 2 && director(2).currentWave == 2; }, 60 * 40));
  // The new master's countdown: the standing lead, then the whole clock for wave 2.
  const double expected = handOver + 2.0 + (director(1).initialWaveCooldown - 0.5f);
  EXPECT_NEAR(EventTimes(bed_.world(1), "wave_start").back(), expected, 0.2);
  // The other mirror ran the new master's clock, not one of its own.
  EXPECT_NEAR(EventTimes(bed_.world(2), "wave_start").back(), expected, 0.2 + bed_.SettleFrames() * kFrame);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(trace(i).Count("wave_end"), 1) << "client " << i;
    EXPECT_EQ(endOfWaveBonuses_[static_cast<size_t>(i)], 1) << "client " << i;
  }
}

TEST_P(DirectorRoomTest, MirrorWhoseClockRunsOutBeforeTheMastersStartEndsNoWaveOfItsOwn) {
  // The mirror's link slows down once the master's clock has reached it: the
  // master's start of wave 2 arrives half a second after the mirror's own
  // copy of the clock ran out, with the field empty and no spawns running.
  for (auto& rig : rigs_) rig.director->maxWave = 3;
  PlantEverywhere();
  ASSERT_TRUE(PlayUntil([&] { return director(1).currentWave == 1 && director(1).isInCooldown && !director(1).isWaitingForMasterTimer(); }));
  bed_.Settle();
  net::LinkConditions slow = bed_.link();
  slow.latency += 0.5;
  bed_.SetLinkOf(1, slow);
  ASSERT_TRUE(PlayUntil([&] { return director(1).currentWave == 2; }, 60 * 40));
  bed_.SetLinkOf(1, bed_.link());
  ASSERT_TRUE(PlayUntil([&] { return director(1).currentWave == 3 && director(0).currentWave == 3; }, 60 * 60));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(trace(i).Count("wave_end"), 2) << "client " << i;
    EXPECT_EQ(trace(i).Count("countdown"), 3) << "client " << i;
  }
}

TEST_P(DirectorRoomTest, MasterWhoseSeatIsKeptForItsReturnHandsTheMatchOn) {
  // The master's connection is lost: the relay keeps its seat for a return,
  // and the room must not wait for it.
  PlantEverywhere();
  bed_.StepSeconds(8.0f);
  ASSERT_TRUE(director(1).isInCooldown);
  bed_.relay().SeverUser("user0");
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(1).IsMasterClient(); }, 60 * 5));
  ASSERT_TRUE(PlayUntil([&] { return director(1).currentWave == 1 && director(2).currentWave == 1; }, 60 * 30));
  bed_.StepSeconds(1.0f);
  EXPECT_GT(trace(1).Count("spawn"), 0) << "the new master spawns the wave";
  bed_.Settle();
  EXPECT_EQ(LiveZombies(2), LiveZombies(1));
}

TEST_P(DirectorRoomTest, ALaterJoinerTakesTheZombieCountFromTheMastersDeaths) {
  // Joined after the wave's spawns, it saw none of the counts that followed
  // them: its own count of deaths has nothing to count down from.
  for (auto& rig : rigs_) rig.director->minDelay = rig.director->maxDelay = 0.2f;
  PlantEverywhere();
  ASSERT_TRUE(bed_.StepUntil([&] { return director(0).currentWave == 1 && director(0).isCanEndWave; }, 60 * 40));
  const int late = JoinLater();
  ASSERT_TRUE(bed_.StepUntil([&] { return LiveZombies(late) == LiveZombies(0); }));
  const int before = director(0).zombieOnSceneCount;
  ASSERT_GE(before, 2);
  bed_.world(0).FindGameObjectsWithTag("Zombie")[0]->GetComponent<StandInZombie>()->Kill();
  bed_.Settle();
  for (int i = 0; i <= late; ++i) EXPECT_EQ(director(i).zombieOnSceneCount, before - 1) << "client " << i;
  EXPECT_EQ(director(0).currentWave, 1);
}

TEST_P(DirectorRoomTest, CallsThatOnlyTheMasterMayMakeAreRefusedFromOtherClients) {
  PlantEverywhere();
  bed_.StepSeconds(3.0f);
  NetworkView* mirrorView = rigs_[1].director->GetComponent<NetworkView>();
  mirrorView->RPC("RPC_StartNextWave", RpcTarget::Others);
  mirrorView->RPC("StartEvocuation_RPC", RpcTarget::Others, 1);
  mirrorView->RPC("RPCSyncZombiesOnScene", RpcTarget::Others, 50);
  bed_.Settle();
  EXPECT_EQ(director(0).currentWave, 0);
  EXPECT_EQ(director(2).currentWave, 0);
  EXPECT_FALSE(director(2).isEvoState);
  EXPECT_EQ(director(2).zombieOnSceneCount, 0);
  EXPECT_TRUE(bed_.world(0).log().Contains(LogLevel::Warning, "RPC_StartNextWave refused"));
  EXPECT_TRUE(bed_.world(2).log().Contains(LogLevel::Warning, "RPCSyncZombiesOnScene refused"));
}

TEST_P(DirectorRoomTest, ALaterJoinerRaisesTheWavesEndOnlyWhileTheMastersCountdownRuns) {
  // It joins while the master clears wave 1, so the master's clock for the
  // next countdown reaches it before any wave of its own has begun; its own
  // spawn runs end long before the master's.
  Tune([](ShambletZombieSpawn& d) {
    d.maxWave = 3;
    d.minDelay = d.maxDelay = 0.2f;
  });
  director(0).minDelay = director(0).maxDelay = 1.5f;
  PlantEverywhere();
  ASSERT_TRUE(bed_.StepUntil([&] { return director(0).currentWave == 1 && director(0).isCanEndWave; }, 60 * 60));
  const int late = JoinLater();
  int seen = endOfWaveBonuses_[static_cast<size_t>(late)];
  int raisedWhileTheMasterSpawned = 0;
  ASSERT_TRUE(PlayUntil([&] {
    const int now = endOfWaveBonuses_[static_cast<size_t>(late)];
    if (now > seen && !director(0).isInCooldown) ++raisedWhileTheMasterSpawned;
    seen = now;
    return director(0).currentWave == 3;
  }, 60 * 120));
  EXPECT_EQ(raisedWhileTheMasterSpawned, 0);
  EXPECT_EQ(endOfWaveBonuses_[static_cast<size_t>(late)], 1) << "the end of wave 2 only";
}

HW_ROOM_LINKS(DirectorRoomTest);

// ---------------------------------------------------------------- a later joiner that becomes master

class DirectorHandOverTest : public DirectorRoomFixture<std::tuple<RoomLink, JoinMoment>> {};

TEST_P(DirectorHandOverTest, ALaterJoinerTakesTheMastersStateAndCarriesTheMatchOnAlone) {
  const JoinMoment& moment = std::get<1>(GetParam());
  Tune([](ShambletZombieSpawn& d) {
    d.maxWave = 3;
    d.minDelay = d.maxDelay = 0.3f;
  });
  PlantEverywhere();
  // The master kills its zombies as they come, or, to leave the joiner a field to clear, lets them stand.
  auto reached = [&] { return moment.reached(director(0)); };
  ASSERT_TRUE(moment.keepZombies ? bed_.StepUntil(reached, 60 * 200) : PlayUntil(reached, 60 * 200)) << moment.name;
  const int late = JoinLater();
  ShambletZombieSpawn& joiner = director(late);
  ShambletZombieSpawn& master = director(0);
  EXPECT_EQ(joiner.currentWave, master.currentWave);
  EXPECT_EQ(joiner.isInCooldown, master.isInCooldown);
  // The count moves on with the master's spawns; the joiner trails it by the link's delay.
  EXPECT_TRUE(bed_.StepUntil([&] { return joiner.zombieOnSceneCount == master.zombieOnSceneCount; }, bed_.SettleFrames()))
      << joiner.zombieOnSceneCount << " against the master's " << master.zombieOnSceneCount;
  EXPECT_EQ(joiner.isEvoState, master.isEvoState);
  EXPECT_EQ(joiner.currentEvo, master.currentEvo);
  if (master.isEvoState) {
    EXPECT_TRUE(rigs_[static_cast<size_t>(late)].zones[static_cast<size_t>(master.currentEvo)]->activeSelf());
  }
  if (master.isInCooldown) {
    EXPECT_NEAR(joiner.waveTimer, master.waveTimer, 0.3f);
  }
  const int waveAtJoin = std::min(joiner.currentWave, joiner.maxWave);

  // Everybody else leaves: the joiner is the master and plays the rest alone.
  for (int i = 0; i < 3; ++i) bed_.client(i).LeaveRoom(false);
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(late).IsMasterClient(); }));
  ASSERT_TRUE(PlayUntil([&] { return joiner.isEvoState; }, 60 * 200)) << "stalled at wave " << joiner.currentWave;
  EXPECT_EQ(joiner.currentWave, joiner.maxWave + 1);
  EXPECT_EQ(trace(late).Count("wave_start"), joiner.maxWave - waveAtJoin) << "only the waves left";
  EXPECT_EQ(trace(late).Count("evac_open"), 1);
}

const JoinMoment kJoinMoments[] = {
    {"FirstCountdown", [](const ShambletZombieSpawn& d) { return d.currentWave == 0 && d.isInCooldown && d.waveTimer < 15.0f; }},
    {"SecondCountdown", [](const ShambletZombieSpawn& d) { return d.currentWave == 1 && d.isInCooldown && d.waveTimer < 10.0f; }},
    {"Spawning", [](const ShambletZombieSpawn& d) { return d.currentWave == 2 && d.isSpawning && d.needZombie <= 6; }},
    {"Clearing", [](const ShambletZombieSpawn& d) { return d.currentWave == 1 && d.isCanEndWave && !d.isInCooldown; }, true},
    {"AllCleared", [](const ShambletZombieSpawn& d) { return d.isEvoState; }},
};

INSTANTIATE_TEST_SUITE_P(Moments, DirectorHandOverTest,
                         ::testing::Combine(::testing::ValuesIn(RoomLinks()), ::testing::ValuesIn(kJoinMoments)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace hw::test
