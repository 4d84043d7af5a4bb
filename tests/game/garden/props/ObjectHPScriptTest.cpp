// Breakable props: hits after destruction, what each kind leaves behind
// alone and in a room, the master's authority over the hit points, and what
// a player who joins later sees, also after the master who broke it has left.
#include <gtest/gtest.h>

#include "game/common/HitAllowance.h"
#include "game/garden/props/ObjectHPScript.h"
#include "game/trace/MatchTrace.h"
#include "net/client/Room.h"
#include "net/views/NetworkView.h"
#include "tests/support/NetTestbed.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

enum class Kind { Removed, KeepsBrokenLook, LosesPieces };

/// A prop of `kind` named `name`: an intact and a broken look, or loose pieces.
ObjectHPScript* BuildProp(World& w, const std::string& name, Kind kind, int sceneViewId = 0) {
  GameObject* g = w.CreateGameObject(name);
  g->SetTag("ObjectForDamage");
  if (sceneViewId) g->AddComponent<NetworkView>()->sceneViewId = sceneViewId;
  auto* hp = g->AddComponent<ObjectHPScript>();
  hp->maxObjectHP = 40.0f;
  if (kind == Kind::KeepsBrokenLook) {
    hp->isAble = true;
    hp->AbleStandart = w.CreateGameObject(name + "Whole", g->transform());
    hp->AbleBroken = w.CreateGameObject(name + "Broken", g->transform());
  }
  if (kind == Kind::LosesPieces) {
    hp->isAble = true;
    hp->isCanBroken = true;
    for (int i = 0; i < 2; ++i) hp->brokenObj.push_back(w.CreateGameObject(name + "Piece" + std::to_string(i), g->transform()));
  }
  return hp;
}

class ObjectHPScriptTest : public WorldFixture {};

TEST_F(ObjectHPScriptTest, EachKindLeavesWhatItShouldAndLaterHitsChangeNothing) {
  // Built as a scene is, so every field is set before the props wake.
  world().RegisterScene("Props", [](World& w) {
    BuildProp(w, "Crate", Kind::Removed);
    BuildProp(w, "Urn", Kind::KeepsBrokenLook);
    BuildProp(w, "Fence", Kind::LosesPieces);
  });
  world().LoadSceneNow("Props");
  auto prop = [this](const char* name) { return world().Find(name)->GetComponent<ObjectHPScript>(); };
  ObjectHPScript* crate = prop("Crate");
  ObjectHPScript* urn = prop("Urn");
  ObjectHPScript* fence = prop("Fence");
  StepFrames(1);
  EXPECT_TRUE(urn->AbleStandart->activeSelf());
  EXPECT_FALSE(urn->AbleBroken->activeSelf());
  for (ObjectHPScript* p : {crate, urn, fence}) {
    p->TakeDamage(25.0f);
    EXPECT_FALSE(p->isDieObject);
    p->TakeDamage(15.0f);
    EXPECT_TRUE(p->isDieObject);
  }
  StepFrames(1);
  EXPECT_EQ(world().Find("Crate"), nullptr) << "an ordinary prop is removed";
  ASSERT_NE(world().Find("Urn"), nullptr) << "an isAble prop stays";
  EXPECT_FALSE(urn->AbleStandart->activeSelf());
  EXPECT_TRUE(urn->AbleBroken->activeSelf());
  for (const Ref<GameObject>& piece : fence->brokenObj) EXPECT_FALSE(piece->activeSelf());
  EXPECT_EQ(world().Local<MatchTrace>().Count("prop_destroyed"), 3);
  urn->TakeDamage(100.0f);
  urn->DieObjectRPC();
  EXPECT_EQ(world().Local<MatchTrace>().Count("prop_destroyed"), 3) << "destruction is final and plays once";
  urn->TakeDamage(-5.0f);
  EXPECT_LE(urn->currentObjectHP, 0.0f) << "negative damage heals nothing";
}

class PropRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed_.RegisterScene("Props", [](World& w) {
      BuildProp(w, "Crate", Kind::Removed, 200);
      BuildProp(w, "Urn", Kind::KeepsBrokenLook, 201);
    });
    bed_.AddWorlds(3);
    ASSERT_TRUE(bed_.AllInRoom());
    for (int i = 0; i < bed_.size(); ++i) bed_.world(i).LoadSceneNow("Props");
    bed_.Step(3);
  }
  /// A client that joins the room now and loads the props' scene; its index, or -1 when it could not join.
  int JoinLate() {
    const int late = bed_.size();
    bed_.AddWorld();
    if (!bed_.Connect(late) || !bed_.JoinRoom(late, "room")) return -1;
    bed_.world(late).LoadSceneNow("Props");
    bed_.Step(10);
    return late;
  }
  ObjectHPScript* Prop(int client, const std::string& name) {
    GameObject* g = bed_.world(client).FindIncludingInactive(name);
    return g ? g->GetComponent<ObjectHPScript>() : nullptr;
  }

  NetTestbed bed_;
};

TEST_F(PropRoomTest, HitsFromAnyClientAreAppliedOnceByTheMasterAndTheBreakReachesEveryone) {
  Prop(1, "Urn")->TakeDamage(15.0f);
  Prop(2, "Urn")->TakeDamage(10.0f);
  bed_.Step(10);
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Prop(i, "Urn")->currentObjectHP, 15.0f) << "client " << i;
  Prop(2, "Urn")->TakeDamage(20.0f);
  Prop(1, "Crate")->TakeDamage(50.0f);
  bed_.Step(10);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Prop(i, "Urn")->isDieObject) << "client " << i;
    EXPECT_TRUE(Prop(i, "Urn")->AbleBroken->activeSelf()) << "client " << i;
    EXPECT_FALSE(Prop(i, "Crate")->gameObject()->activeSelf()) << "a scene prop is hidden everywhere, client " << i;
    EXPECT_EQ(bed_.world(i).Local<MatchTrace>().Count("prop_destroyed"), 2) << "client " << i;
  }
}

TEST_F(PropRoomTest, APlayerWhoJoinsLaterSeesTheBrokenPropsEvenAfterTheirBreakerLeft) {
  Prop(1, "Urn")->TakeDamage(50.0f);
  Prop(2, "Crate")->TakeDamage(50.0f);
  bed_.Step(10);
  // The master who broke them leaves; its buffered calls go with it.
  bed_.client(0).LeaveRoom(false);
  bed_.Step(20);
  const int late = JoinLate();
  ASSERT_GE(late, 0);
  ObjectHPScript* urn = Prop(late, "Urn");
  ASSERT_NE(urn, nullptr);
  EXPECT_TRUE(urn->isDieObject);
  EXPECT_FALSE(urn->AbleStandart->activeSelf());
  EXPECT_TRUE(urn->AbleBroken->activeSelf());
  EXPECT_FALSE(Prop(late, "Crate")->gameObject()->activeSelf());
}

TEST_F(PropRoomTest, NoClientButTheMasterMarksAPropBrokenForThoseWhoJoinLater) {
  const int urnView = Prop(0, "Urn")->GetComponent<NetworkView>()->ViewID();
  // The master claimed the key when its props started: another client's write is refused by the relay.
  ASSERT_TRUE(bed_.client(1).CurrentRoom()->SetCustomProperties({{ObjectHPScript::BrokenKey(urnView), NetValue(true)}}));
  bed_.Settle();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bed_.client(i).CurrentRoom()->CustomProperties().count(ObjectHPScript::BrokenKey(urnView)), 0u) << "client " << i;
  }
  const int late = JoinLate();
  ASSERT_GE(late, 0);
  EXPECT_FALSE(Prop(late, "Urn")->isDieObject);
  EXPECT_TRUE(Prop(late, "Urn")->AbleStandart->activeSelf());

  // The master's own mark still reaches them, from a new master too.
  Prop(2, "Urn")->TakeDamage(50.0f);
  bed_.Settle();
  bed_.client(0).LeaveRoom(false);
  bed_.Settle();
  ASSERT_TRUE(bed_.client(1).IsMasterClient());
  Prop(2, "Crate")->TakeDamage(50.0f);
  bed_.Settle();
  const int crateView = Prop(1, "Crate")->GetComponent<NetworkView>()->ViewID();
  for (int key : {urnView, crateView}) {
    EXPECT_EQ(bed_.client(late).CurrentRoom()->CustomProperties().count(ObjectHPScript::BrokenKey(key)), 1u) << key;
  }
}

/// A hero of client 1 that can deal 20 a hit, 2 hits a second on one target (3 at once).
class PropHitsRoomTest : public PropRoomTest {
 protected:
  void SetUp() override {
    bed_.RegisterTemplate("TestHero", [](GameObject& root) {
      root.AddComponent<NetworkView>();
      auto* allowance = root.AddComponent<HitAllowance>();
      allowance->largestHit = 20.0f;
      allowance->hitsPerSecond = 2.0f;
      allowance->bunch = 3.0f;
    });
    PropRoomTest::SetUp();
    ASSERT_NE(bed_.client(1).Instantiate("TestHero", {}, Quaternion::identity()), nullptr);
    bed_.Settle();
    for (int i = 0; i < 3; ++i) Prop(i, "Urn")->currentObjectHP = 1000.0f;
  }
  float Health() { return Prop(0, "Urn")->currentObjectHP; }
};

TEST_F(PropHitsRoomTest, AnotherClientsHitsAreHeldToWhatItsHeroCanDeal) {
  struct Case {
    const char* what;
    float amount;
    int hits;
    float taken;
  };
  const Case cases[] = {
      {"its largest hit", 20.0f, 1, 20.0f},
      {"more than its hero deals at once", 20.5f, 1, 0.0f},
      {"a flood: its bunch of three, the rest refused", 10.0f, 30, 30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bed_.StepSeconds(5.0f);  // The rate fills up again.
    const float before = Health();
    for (int i = 0; i < c.hits; ++i) Prop(1, "Urn")->TakeDamage(c.amount);
    bed_.Settle();
    EXPECT_FLOAT_EQ(before - Health(), c.taken);
    EXPECT_FLOAT_EQ(Prop(2, "Urn")->currentObjectHP, Health()) << "mirrored";
  }
  EXPECT_TRUE(bed_.world(0).log().Contains("TakeDamage_RPC refused: player"));
  // The master's own hits (its zombies' blasts, its hero) are never held back.
  const float before = Health();
  for (int i = 0; i < 30; ++i) Prop(0, "Urn")->TakeDamage(25.0f);
  bed_.Settle();
  EXPECT_FLOAT_EQ(before - Health(), 750.0f);
}

}  // namespace
}  // namespace hw::test
