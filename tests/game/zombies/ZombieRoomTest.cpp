// Zombies in a room of three: damage from any client applied once by the
// master and mirrored, deaths and rewards on every client, melee hits applied
// once, master-only calls refused from others, and recovery after the master
// leaves.
#include <gtest/gtest.h>

#include "engine/nav/NavMeshAgent.h"
#include "game/common/RewardEvents.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ScreenDoorScript.h"
#include "net/protocol/ViewIds.h"
#include "net/views/NetworkView.h"
#include "game/heroes/health/PlayerHealth.h"
#include "tests/game/heroes/weapon/CombatTestKit.h"
#include "tests/game/zombies/ZombieTestKit.h"
#include "tests/support/NetTestbed.h"
#include "tests/support/RoomLinks.h"

namespace hw::test {
namespace {

// Each test runs once for every link condition given as parameter, so waits are written as
// conditions or generous times and not as exact frames.
class ZombieRoomTest : public ::testing::TestWithParam<RoomLink> {
 protected:
  void SetUp() override {
    // The link is set before any world is added, so that connecting and joining already run under
    // the tested conditions.
    bed_.SetLink(GetParam().conditions);
    bed_.AddWorlds(3);
    ASSERT_TRUE(bed_.AllInRoom());
    for (int i = 0; i < bed_.size(); ++i) {
      BuildFloor(bed_.world(i));
      // Held by pointer, so that each log keeps its address while the vector grows.
      rewards_.push_back(std::make_unique<RewardLog>(bed_.world(i)));
    }
  }
  /// The master creates a zombie of `setup` for the room; waits until every client has it.
  int SpawnForRoom(ZombieSetup setup, const std::string& name = "RoomZombie") {
    for (int i = 0; i < bed_.size(); ++i) {
      if (!bed_.world(i).HasTemplate(name)) RegisterZombieTemplate(bed_.world(i), name, setup);
    }
    GameObject* z = bed_.client(master_).InstantiateRoomObject(name, setup.position, Quaternion::identity());
    const int id = z->GetComponent<NetworkView>()->ViewID();
    EXPECT_TRUE(bed_.StepUntil([&] {
      for (int i = 0; i < bed_.size(); ++i) {
        // A client that has left the room would never get the view, and waiting for it would use
        // up the whole time.
        if (i != gone_ && !bed_.client(i).GetView(id)) return false;
      }
      return true;
    }));
    // Lets the new copies run their first frames everywhere before the test touches them.
    bed_.Step(2);
    return id;
  }
  // Looks the zombie up afresh at each call. If the client has no such view the rig comes back
  // empty, so tests use its parts directly only while the view is known to exist.
  ZombieRig Rig(int client, int viewId) {
    NetworkView* v = bed_.client(client).GetView(viewId);
    return v ? RigOf(v->gameObject()) : ZombieRig{};
  }
  MatchTrace& trace(int i) { return bed_.world(i).Local<MatchTrace>(); }
  /// Steps until no client has the view `id` any more (5 s at most).
  bool GoneEverywhere(int id) {
    return bed_.StepUntil([&] {
      for (int i = 0; i < bed_.size(); ++i) {
        if (bed_.client(i).GetView(id)) return false;
      }
      return true;
    }, 60 * 5);
  }
  /// A view id of client `i`'s own block: a dealer that client may name.
  int OwnDealer(int i, int n = 1) { return net::MakeViewId(bed_.client(i).LocalPlayer()->ActorNumber(), n); }

  NetTestbed bed_;
  std::vector<std::unique_ptr<RewardLog>> rewards_;
  // Index of the client that creates the zombies. It does not follow a change of master, so
  // SpawnForRoom is for the time before client 0 leaves.
  int master_ = 0;
  // Index of the client that has left, or -1. A test sets it by hand after the leaving.
  int gone_ = -1;
};

TEST_P(ZombieRoomTest, DamageFromAnyClientIsAppliedOnceByTheMasterAndMirrored) {
  const int id = SpawnForRoom({ZombieKind::HealthOnly});
  Rig(0, id).health->SetState(ZombieHealth::State::pottedPlant);
  bed_.Settle();
  Rig(2, id).health->TakeDamage(20.0f, Vector3::zero(), OwnDealer(2));
  Rig(1, id).health->TakeDamage(10.0f, Vector3::zero(), OwnDealer(1));
  bed_.Settle();
  // 50 less 20 and 10 is 20. A client that also applied its own hit, besides the master's mirrored
  // result, would show less.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Rig(i, id).health->currentHealth, 20.0f) << "client " << i;

  // A different id from the earlier hits, so the trace and the rewards show that the killing hit
  // is the one credited.
  const int dealer = OwnDealer(1, 7);
  Rig(1, id).health->TakeDamage(20.0f, Vector3::zero(), dealer);
  bed_.Settle();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(trace(i).Count("death"), 1) << "client " << i;
    const auto death = trace(i).Named("death")[0];
    EXPECT_EQ(death["view"], id);
    EXPECT_EQ(death["dealer"], dealer);
    // The master had marked a potted plant's hit, but the killing hit came
    // from another client: a hero's, which pays a hero's reward.
    EXPECT_EQ(death["coins"], 5);
    ASSERT_EQ(rewards_[static_cast<size_t>(i)]->entries.size(), 1u) << "every client raises the kill";
    EXPECT_EQ(rewards_[static_cast<size_t>(i)]->entries[0].dealer, dealer);
    EXPECT_EQ(Rig(i, id).root->tag(), "Untagged");
  }
  // The master removes the body for everybody after the death routine.
  bed_.StepSeconds(6.5f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(bed_.client(i).GetView(id), nullptr) << "client " << i;
}

TEST_P(ZombieRoomTest, OnlyTheMasterMarksTheAttackersKindThatDecidesTheReward) {
  const int id = SpawnForRoom({ZombieKind::HealthOnly});
  // A client marks the zombie as a potted plant's, so that its hero's kill would pay 10.
  bed_.client(1).GetView(id)->RPC("SetState_RPC", RpcTarget::All, static_cast<int>(ZombieHealth::State::pottedPlant));
  bed_.Settle();
  for (int i : {0, 2}) {
    EXPECT_EQ(Rig(i, id).health->currentState, ZombieHealth::State::playerPlant) << "client " << i;
    EXPECT_TRUE(bed_.world(i).log().Contains(LogLevel::Warning, "SetState_RPC refused")) << "client " << i;
  }
  // The hit itself also claims to be a potted plant's. The 5 coins on every client show that this
  // claim, coming from a client, does not raise the reward either.
  Rig(1, id).health->ReceiveDamage({.amount = 30.0f, .dealerId = OwnDealer(1, 7), .attacker = AttackerKind::Potted});
  bed_.Settle();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(trace(i).Count("death"), 1) << "client " << i;
    EXPECT_EQ(trace(i).Named("death")[0]["coins"], 5) << "client " << i;
  }
}

TEST_P(ZombieRoomTest, AHitIsTakenFromAnotherClientOnlyForADealerOfItsOwn) {
  const int id = SpawnForRoom({ZombieKind::HealthOnly});
  struct Case {
    const char* what;
    int sender;
    int dealer;
    bool taken;
  };
  // A client may name an id from its own block or nobody. Ids of another player, of the master or
  // of the scene are refused, while the master may name anyone.
  const Case cases[] = {
      {"its own hero", 1, OwnDealer(1), true},
      {"nobody", 2, kNoDamageDealer, true},
      {"another player's hero", 1, OwnDealer(2), false},
      {"the master's", 2, OwnDealer(0), false},
      {"a scene view", 1, 5, false},
      {"the master, for anyone", 0, OwnDealer(2), true},
  };
  // The expected value is carried along and drops only for the hits that are taken: three of the
  // six, so 50 ends at 47. Hits of 1 keep the zombie alive through all cases.
  float health = Rig(0, id).health->currentHealth;
  for (const Case& c : cases) {
    Rig(c.sender, id).health->TakeDamage(1.0f, Vector3::zero(), c.dealer);
    bed_.Settle();
    if (c.taken) health -= 1.0f;
    // A refused hit must leave no trace on the sender either, so all three clients are compared
    // each time.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Rig(i, id).health->currentHealth, health) << c.what << ", client " << i;
  }
  EXPECT_TRUE(bed_.world(0).log().Contains(LogLevel::Warning, "TakeDamageRPC refused"));
}

TEST_P(ZombieRoomTest, OnlyTheMastersMirroredHealthAndDeathsAreTaken) {
  const int id = SpawnForRoom({ZombieKind::HealthOnly});
  // Both calls are ones the master sends to its mirrors, sent here by client 1. With Others as the
  // receivers client 1 does not run them itself, so only clients 0 and 2 are checked.
  bed_.client(1).GetView(id)->RPC("SyncHealthRPC", RpcTarget::Others, 1.0f);
  bed_.client(1).GetView(id)->RPC("Die_RPC", RpcTarget::Others, 3);
  bed_.Settle();
  for (int i : {0, 2}) {
    EXPECT_EQ(Rig(i, id).health->currentHealth, 50.0f) << "client " << i;
    EXPECT_TRUE(Rig(i, id).health->isAlive);
    EXPECT_TRUE(bed_.world(i).log().Contains(LogLevel::Warning, "SyncHealthRPC refused"));
    EXPECT_TRUE(bed_.world(i).log().Contains(LogLevel::Warning, "Die_RPC refused"));
  }
}

TEST_P(ZombieRoomTest, WaveZombiesHitOnceThroughTheMasterAndSummonedOnesUnderTheirSummoner) {
  struct Case {
    bool summoned;
    int dealer;
  };
  for (const Case c : {Case{false, -1}, Case{true, 77}}) {
    std::vector<HitRecorder*> gardens;
    // The second case is set up 10 further along, zombie and garden alike, so each zombie finds
    // its own garden 1 away and the first stays out of reach of the second garden.
    for (int i = 0; i < 3; ++i) gardens.push_back(AddTarget(bed_.world(i), "Garden", {0, 0, 1.0f + (c.summoned ? 10.0f : 0.0f)}));
    ZombieSetup setup{ZombieKind::Melee, {0, 0, c.summoned ? 10.0f : 0.0f}};
    setup.summoned = c.summoned;
    SpawnForRoom(setup, c.summoned ? "Summoned" : "Wave");
    bed_.StepSeconds(4.0f);
    // At least two hits are needed to show that the dealer stays the same from one attack to the
    // next.
    ASSERT_GE(gardens[0]->hits.size(), 2u) << "summoned " << c.summoned;
    for (const auto& h : gardens[0]->hits) EXPECT_EQ(h.dealer, c.dealer);
    EXPECT_TRUE(gardens[1]->hits.empty()) << "the hit is applied once, by the master";
    EXPECT_TRUE(gardens[2]->hits.empty());
    // The first zombie is still in the room. Without their tag these gardens are no longer targets
    // when the next case begins.
    for (auto* g : gardens) g->gameObject()->SetTag("Untagged");
  }
}

TEST_P(ZombieRoomTest, BehaviourRunsOnlyOnTheMasterAndTheNewMasterRecoversTheZombie) {
  for (int i = 0; i < 3; ++i) AddTarget(bed_.world(i), "Garden", {0, 0, 30});
  const int id = SpawnForRoom({ZombieKind::Melee, {0, 0, 0}});
  EXPECT_TRUE(Rig(0, id).behaviour->enabled());
  // On the mirrors the agent is off as well as the behaviour, so neither can steer the copy
  // against the positions from the master.
  for (int i : {1, 2}) {
    EXPECT_FALSE(Rig(i, id).behaviour->enabled());
    EXPECT_FALSE(Rig(i, id).root->GetComponent<NavMeshAgent>()->enabled());
  }
  bed_.StepSeconds(1.0f);
  bed_.client(0).LeaveRoom(false);
  gone_ = 0;
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(1).IsMasterClient(); }));
  // Being master is not enough: the zombie first goes through its recovery, and only afterwards is
  // the behaviour running again. The 120 frames allow 2 s for it.
  ASSERT_TRUE(bed_.StepUntil([&] { return !Rig(1, id).behaviour->isRecovering && Rig(1, id).behaviour->enabled(); }, 120));
  ZombieRig z = Rig(1, id);
  EXPECT_TRUE(z.root->GetComponent<NetworkView>()->IsMine());
  EXPECT_TRUE(z.behaviour->target);
  const float before = z.root->transform()->position().z;
  bed_.StepSeconds(2.0f);
  // The garden at 30 lies within running distance, so 2 s at full speed would bring about 4. The
  // 0.5 asked for only separates walking from standing.
  EXPECT_GT(z.root->transform()->position().z, before + 0.5f) << "walks on under the new master";
  EXPECT_FALSE(Rig(2, id).behaviour->enabled());
}

TEST_P(ZombieRoomTest, RecoveryThatFindsNothingInItsTriesTakesAnyTargetByForce) {
  const int id = SpawnForRoom({ZombieKind::Melee, {0, 0, 0}});
  std::vector<HitRecorder*> heroes;
  for (int i = 0; i < 3; ++i) heroes.push_back(AddTarget(bed_.world(i), "Player", {0, 0, 50}));  // beyond 45: never chosen
  // Kept well below the ten seconds after which a zombie without a target heads for a hero at any
  // distance. That rule would otherwise give it a target before the master leaves.
  bed_.StepSeconds(1.0f);
  EXPECT_FALSE(Rig(0, id).behaviour->target);
  bed_.client(0).LeaveRoom(false);
  gone_ = 0;
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(1).IsMasterClient(); }));
  ZombieRig z = Rig(1, id);
  ASSERT_TRUE(bed_.StepUntil([&] { return z.behaviour->isRecovering; }, 30));
  // The tries are spread over time, so up to 6 s are allowed for all of them.
  ASSERT_TRUE(bed_.StepUntil([&] { return !z.behaviour->isRecovering; }, 60 * 6));
  EXPECT_EQ(z.behaviour->recoveryAttempts, 6) << "forced from the sixth try";
  EXPECT_EQ(z.behaviour->target.get(), heroes[1]->gameObject());
}

TEST_P(ZombieRoomTest, ADyingZombieIsNotRecoveredOrSwitchedOnAgain) {
  for (int i = 0; i < 3; ++i) AddTarget(bed_.world(i), "Garden", {0, 0, 30});
  ZombieSetup setup{ZombieKind::Melee, {0, 0, 0}};
  setup.withActivator = true;
  const int id = SpawnForRoom(setup);
  bed_.StepSeconds(0.5f);
  Rig(2, id).health->TakeDamage(50.0f, Vector3::zero(), -1);
  // The death has to reach the mirrors before the master leaves; otherwise the new master would
  // take over a living zombie.
  bed_.Settle();
  bed_.client(0).LeaveRoom(false);
  gone_ = 0;
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(1).IsMasterClient(); }));
  ZombieRig z = Rig(1, id);
  const Vector3 still = z.root->transform()->position();
  bed_.StepSeconds(1.0f);
  EXPECT_FALSE(z.behaviour->enabled());
  EXPECT_FALSE(z.root->GetComponent<NavMeshAgent>()->enabled());
  EXPECT_FALSE(z.behaviour->isRecovering);
  EXPECT_EQ(z.root->transform()->position(), still);
  // Shows that the change of master was noticed in this world. Without it the checks above would
  // also pass if no takeover had been attempted.
  EXPECT_TRUE(bed_.world(1).log().Contains("Смена мастера! IsMaster: True"));
}

TEST_P(ZombieRoomTest, AnExplodingZombieKilledDuringItsWindUpDiesOnceOnEveryClient) {
  for (int i = 0; i < 3; ++i) AddTarget(bed_.world(i), "Garden", {0, 0, 1.0f});
  const int id = SpawnForRoom({ZombieKind::Gremlet, {0, 0, 0}});
  // Waits for client 2's copy, so the wind-up is known to have reached a mirror before the kill.
  ASSERT_TRUE(bed_.StepUntil([&] { return Rig(2, id).gremlet && Rig(2, id).gremlet->isAttacking; }, 30));
  Rig(1, id).health->TakeDamage(50.0f, Vector3::zero(), -1);
  // Long enough for the wind-up to have run out, so a blast that still happened would appear as a
  // second death. The view must be gone by now too, well before the 6 s or so that an ordinary
  // body stays.
  bed_.StepSeconds(3.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(trace(i).Count("death"), 1) << "client " << i;
    EXPECT_EQ(bed_.client(i).GetView(id), nullptr);
  }
}

TEST_P(ZombieRoomTest, AnExplodingZombiesBlastHurtsAHeroOnceAndAlikeOnEveryClient) {
  for (int i = 0; i < 3; ++i) PrepareForCombat(bed_.world(i));
  // The hero belongs to client 1 and not to the master, so the damage has to travel from the
  // master that applies it to the owner and to the third client.
  GameObject* own = bed_.client(1).Instantiate(kTestHero, {0, 0, 2.0f}, Quaternion::identity());
  const int heroId = own->GetComponent<NetworkView>()->ViewID();
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(0).GetView(heroId) && bed_.client(2).GetView(heroId); }));
  // Finds the component through the view at each call, since every client has its own copy of the
  // hero.
  auto hero = [&](int i) { return bed_.client(i).GetView(heroId)->GetComponent<PlayerHealth>(); };
  const float full = hero(0)->playerHealth;
  ZombieSetup setup{ZombieKind::Gremlet, {0, 0, 0}};
  setup.blastDamage = 25.0f;
  const int id = SpawnForRoom(setup, "BlastZombie");
  // Started on the master's copy only; the other clients must learn of the attack from there.
  Rig(master_, id).gremlet->Attack();
  ASSERT_TRUE(GoneEverywhere(id));
  bed_.Settle();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(trace(i).Count("explosion"), 1) << "client " << i << " shows the blast once";
    EXPECT_FLOAT_EQ(hero(i)->playerHealth, full - 25.0f) << "client " << i;
  }
  EXPECT_EQ(trace(0).Count("death"), 1) << "the blast is the zombie's end";
  EXPECT_EQ(trace(0).Count("hero_damage"), 1) << "the master applied the blast's hit once";
  // The mirrors lose the health as seen above, yet record no damage of their own: they take over
  // the result and do not work it out again.
  EXPECT_EQ(trace(1).Count("hero_damage") + trace(2).Count("hero_damage"), 0);
}

TEST_P(ZombieRoomTest, AnExplodingZombieThatBlowsItselfUpDiesOnEveryClientAsOnTheMaster) {
  // Each client's copy winds up for its own random time; the master's blast
  // ends the zombie for everybody, also where the copy's wind-up runs longer.
  ZombieSetup setup{ZombieKind::Gremlet, {0, 0, 0}};
  setup.blastDamage = 5.0f;
  // The wind-ups are random, so a single zombie might not show a copy that runs longer than the
  // master's. Six in a row make this likely.
  constexpr int kZombies = 6;
  for (int n = 0; n < kZombies; ++n) {
    const int id = SpawnForRoom(setup, "SelfBlastZombie");
    Rig(master_, id).gremlet->Attack();
    // Each zombie must be gone before the next is made. The deaths then come in the same order on
    // every client and can be compared by index below.
    ASSERT_TRUE(GoneEverywhere(id));
    bed_.Settle();
  }
  const auto onMasterDeaths = trace(master_).Named("death");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(trace(i).Count("explosion"), kZombies) << "client " << i;
    const auto deaths = trace(i).Named("death");
    ASSERT_EQ(deaths.size(), static_cast<size_t>(kZombies)) << "client " << i;
    for (size_t n = 0; n < deaths.size(); ++n) {
      const auto& death = deaths[n];
      const auto& onMaster = onMasterDeaths[n];
      EXPECT_EQ(death["view"], onMaster["view"]) << "client " << i;
      EXPECT_EQ(death["coins"], 0) << "a zombie's own blast pays nothing, client " << i;
      EXPECT_EQ(death["dealer"], onMaster["dealer"]) << "client " << i;
    }
  }
}

TEST_P(ZombieRoomTest, ALaterJoinerLosesTheNewspaperAndThePartsThatCameLooseBeforeItJoined) {
  ZombieSetup setup{ZombieKind::HealthOnly};
  setup.withLoosePart = true;
  setup.withNewspaper = true;
  const int id = SpawnForRoom(setup);
  // The hit comes from client 1 and the loose part is detached on the master, so both changes must
  // have spread through the room before anyone joins.
  Rig(1, id).root->GetComponentInChildren<ScreenDoorScript>()->TakeDamage(150.0f);
  Rig(0, id).root->transform()->Find("Holder")->SetParent(nullptr);
  bed_.Settle();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Rig(i, id).root->GetComponentInChildren<ScreenDoorScript>(true), nullptr) << "client " << i;
  }

  World& late = bed_.AddWorld();
  BuildFloor(late);
  // Registered before joining, because the copies of existing room objects are created on entry.
  RegisterZombieTemplate(late, "RoomZombie", setup);
  ASSERT_TRUE(bed_.Connect(3));
  ASSERT_TRUE(bed_.JoinRoom(3, "room"));
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(3).GetView(id) != nullptr; }));
  bed_.Step(2);
  ZombieRig z = Rig(3, id);
  EXPECT_EQ(z.root->GetComponentInChildren<ScreenDoorScript>(true), nullptr) << "the newspaper is gone for the joiner too";
  // The joiner is also handed the removal of the newspaper. Carrying it out must not end in an
  // error.
  EXPECT_FALSE(late.log().Contains(LogLevel::Error, "DestRPC"));
  // A loose part goes three seconds after its detaching, and for the joiner this time runs from
  // its own arrival.
  bed_.StepSeconds(3.2f);
  EXPECT_EQ(z.root->transform()->Find("Holder"), nullptr) << "the loose part went for the joiner too";
}

TEST_P(ZombieRoomTest, AZombieThatDiedWhileTheMastersLinkWasGoneIsDestroyedByTheNewMaster) {
  // The master applies the death and then vanishes before its destroy goes out; the relay notices
  // only after the mirrors' deaths are over, so nobody is master when they end.
  for (int i = 0; i < 3; ++i) AddTarget(bed_.world(i), "Garden", {0, 0, 30});
  ZombieSetup setup{ZombieKind::Melee, {0, 0, 0}};
  const int id = SpawnForRoom(setup);
  Rig(2, id).health->TakeDamage(500.0f, Vector3::zero(), -1);
  // The mirrors must know of the death before the link is cut, or nothing would be dying there.
  bed_.Settle();
  ASSERT_TRUE(Rig(1, id).health->isDying());
  ASSERT_TRUE(bed_.relay().SeverUser("user0", 8.0));
  gone_ = 0;
  // The deaths on the mirrors are over after about 6 s, while client 1 is not yet master. The two
  // checks below confirm this gap, on which the whole test depends.
  bed_.StepSeconds(6.0f);
  ASSERT_FALSE(bed_.client(1).IsMasterClient());
  ASSERT_NE(bed_.client(1).GetView(id), nullptr) << "a mirror waits for the master's destroy";
  // The new master has to finish what the old one left undone: the zombie's death routine ended
  // before it took over, and still it must send the destroy.
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(1).IsMasterClient(); }, 60 * 10));
  bed_.Settle();
  for (int i : {1, 2}) EXPECT_EQ(bed_.client(i).GetView(id), nullptr) << "client " << i;

  World& late = bed_.AddWorld();
  BuildFloor(late);
  RegisterZombieTemplate(late, "RoomZombie", setup);
  ASSERT_TRUE(bed_.Connect(3));
  ASSERT_TRUE(bed_.JoinRoom(3, "room"));
  // Time for the joiner to receive whatever the room still holds, so the missing view is not just
  // a late one.
  bed_.Settle();
  EXPECT_EQ(bed_.client(3).GetView(id), nullptr) << "the room no longer hands the dead zombie to a joiner";
}

// Tests written with TEST_P run only for the parameters they are given; this supplies the links
// that SetUp reads.
HW_ROOM_LINKS(ZombieRoomTest);

}  // namespace
}  // namespace hw::test
