// Synchronised level loading and the streamed state of views: the master's
// level is followed by everyone (also a later joiner), and owners' streams reach
// the remote copies at the send rate, moving them smoothly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "net/views/AnimatorView.h"
#include "net/views/TransformView.h"
#include "tests/net/client/ClientTestKit.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

// The level fixes this id, so a test can look up the view on any client without first passing an
// id between them.
constexpr int kGardenViewId = 7;

void BuildMenu(World& w) { w.CreateGameObject("MenuCanvas"); }

/// A level with one scene view that every client has under the same id.
void BuildGarden(World& w) {
  GameObject* director = w.CreateGameObject("ShambletZombieSpawnManager");
  // The view is added before CallLog, whose Awake looks for it on the same object.
  director->AddComponent<NetworkView>()->sceneViewId = kGardenViewId;
  director->AddComponent<CallLog>();
}

class LevelSyncTest : public ::testing::Test {
 protected:
  // Both clients start in MenuScene with scene sync on; a test about the opposite switches it off
  // for itself.
  void SetUp() override {
    net.RegisterScene("MenuScene", BuildMenu);
    net.RegisterScene("Garden", BuildGarden);
    net.RegisterTemplate("Zombie", BuildLoggedObject);
    net.AddWorlds(2);
    for (int i = 0; i < 2; ++i) Prepare(i);
    ASSERT_TRUE(net.AllInRoom());
  }
  // Kept apart from SetUp because a client added later needs the same steps before it connects.
  void Prepare(int i) {
    net.world(i).LoadSceneNow("MenuScene");
    net.client(i).AutomaticallySyncScene = true;
  }
  // Asks for the view as well as the scene name, since the tests go on to call through that view
  // at once.
  bool InGarden(int i) { return net.world(i).activeSceneName() == "Garden" && net.client(i).GetView(kGardenViewId); }
  NetTestbed net;
};

TEST_F(LevelSyncTest, EveryoneFollowsTheMastersLevelAndSceneViewsCarryCalls) {
  // Only client 0 loads by hand. Client 1 gets to the level through its AutomaticallySyncScene
  // flag.
  net.client(0).LoadLevel("Garden");
  ASSERT_TRUE(net.StepUntil([&] { return InGarden(0) && InGarden(1); }));
  NetworkView* sceneView = net.client(1).GetView(kGardenViewId);
  EXPECT_TRUE(sceneView->IsSceneView());
  EXPECT_TRUE(sceneView->IsRoomView());
  EXPECT_FALSE(sceneView->IsMine());
  EXPECT_TRUE(net.client(0).GetView(kGardenViewId)->IsMine()) << "scene views are the master's";

  // Sent to Others, so client 0 does not run it and client 1 must log exactly one line.
  net.client(0).GetView(kGardenViewId)->RPC("Seq_RPC", RpcTarget::Others, 5);
  net.Step(3);
  EXPECT_EQ(sceneView->GetComponent<CallLog>()->calls, (std::vector<std::string>{"Seq 5"}));
}

TEST_F(LevelSyncTest, ObjectsCreatedJustAfterTheLoadLandInTheNewLevel) {
  // The other client lags: the level load and the new object reach it in one batch.
  net.client(0).LoadLevel("Garden");
  // Only world 0 and the relay advance. World 1 is not stepped, so whatever the relay has for it
  // waits until the StepUntil below.
  for (int f = 0; f < 3; ++f) {
    net.world(0).Step(kFrame);
    net.relay().Advance(kFrame);
  }
  GameObject* zombie = net.client(0).InstantiateRoomObject("Zombie", {}, Quaternion::identity());
  ASSERT_NE(zombie, nullptr);
  // The id is taken from the master's copy, because client 1 has no copy to ask yet.
  const int id = zombie->GetComponent<NetworkView>()->ViewID();
  net.world(0).Step(kFrame);
  net.relay().Advance(kFrame);
  ASSERT_TRUE(net.StepUntil([&] { return InGarden(1) && net.client(1).GetView(id); }));
  // Two more frames after the view was first seen: an object created before the scene change
  // finished would be removed with the old level and fail the check below.
  net.Step(2);
  EXPECT_NE(net.client(1).GetView(id), nullptr) << "the scene load did not sweep the zombie away";
}

TEST_F(LevelSyncTest, ALaterJoinerLoadsTheLevelThenGetsItsBufferedCalls) {
  net.client(0).LoadLevel("Garden");
  ASSERT_TRUE(net.StepUntil([&] { return InGarden(0) && InGarden(1); }));
  // AllBuffered also leaves the call in the room's cache, which is the only way the third client
  // can get it.
  net.client(0).GetView(kGardenViewId)->RPC("Seq_RPC", RpcTarget::AllBuffered, 1);
  net.Step(3);

  net.AddWorld();
  // Runs before Connect, so the sync flag is already set when the client enters the room.
  Prepare(2);
  ASSERT_TRUE(net.Connect(2));
  ASSERT_TRUE(net.JoinRoom(2, "room"));
  ASSERT_TRUE(net.StepUntil([&] { return InGarden(2); }));
  net.Step(3);
  // View 7 exists only in Garden. The cached call therefore has to wait until the level is loaded,
  // or there would be no view to run it on.
  EXPECT_EQ(net.client(2).GetView(kGardenViewId)->GetComponent<CallLog>()->calls, (std::vector<std::string>{"Seq 1"}));
}

TEST_F(LevelSyncTest, WithoutSceneSyncAClientStaysWhereItIs) {
  net.client(1).AutomaticallySyncScene = false;
  net.client(0).LoadLevel("Garden");
  // There is no event to wait for when nothing should happen, so a fixed number of frames is given
  // in which a wrong load could show up.
  net.Step(10);
  EXPECT_TRUE(InGarden(0));
  EXPECT_EQ(net.world(1).activeSceneName(), "MenuScene");
}

TEST_F(LevelSyncTest, OnlyTheMastersLoadIsFollowed) {
  // Client 1 is not the master, so its load stays its own even though client 0 has scene sync on.
  net.client(1).LoadLevel("Garden");
  net.Step(10);
  EXPECT_EQ(net.world(1).activeSceneName(), "Garden") << "a plain local load";
  EXPECT_EQ(net.world(0).activeSceneName(), "MenuScene");
}

// ---------------------------------------------------------------- streams

void BuildStreamed(GameObject& root) {
  // Tests start from this mode and change it on the spawned copies where they need another.
  root.AddComponent<NetworkView>()->Synchronization = ViewSynchronization::Unreliable;
  root.AddComponent<Streamed>();
}

void BuildMover(GameObject& root) {
  root.AddComponent<NetworkView>()->Synchronization = ViewSynchronization::Unreliable;
  root.AddComponent<TransformView>();
}

class ViewStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    net.RegisterTemplate("Streamed", BuildStreamed);
    net.RegisterTemplate("Mover", BuildMover);
    net.AddWorlds(2);
    ASSERT_TRUE(net.AllInRoom());
  }
  /// Client 0 makes `name`; returns both copies' objects once client 1 has it.
  std::pair<GameObject*, GameObject*> Spawn(const std::string& name) {
    GameObject* mine = net.client(0).Instantiate(name, {}, Quaternion::identity());
    const int id = mine->GetComponent<NetworkView>()->ViewID();
    EXPECT_TRUE(net.StepUntil([&] { return net.client(1).GetView(id) != nullptr; }));
    return {mine, net.client(1).GetView(id)->gameObject()};
  }
  NetTestbed net;
};

TEST_F(ViewStreamTest, OwnersStreamReachesRemoteCopiesAtTheSendRate) {
  for (int rate : {10, 20}) {
    SCOPED_TRACE(rate);
    // Set on both clients before the object is spawned, so the whole measurement runs at one rate.
    for (int i = 0; i < 2; ++i) net.client(i).SerializationRate = rate;
    auto [mine, theirs] = Spawn("Streamed");
    auto* out = mine->GetComponent<Streamed>();
    auto* in = theirs->GetComponent<Streamed>();
    net.Step(30);
    // Counters are compared against a baseline, because streams already flowed during the 30
    // settling frames.
    const int writesBefore = out->writes, readsBefore = in->reads;
    for (int f = 0; f < 120; ++f) {  // Two seconds, changing every frame.
      out->value += 1.0f;
      ++out->tick;
      net.Step();
    }
    // Two seconds at rate 10 give 20 writes, at rate 20 give 40. The tolerance of one covers where
    // in a send interval the window starts and ends.
    EXPECT_NEAR(out->writes - writesBefore, 2 * rate, 1);
    EXPECT_NEAR(in->reads - readsBefore, 2 * rate, 1);
    EXPECT_EQ(mine->GetComponent<Streamed>()->reads, 0) << "the owner never reads its own stream";
    // At 60 frames a second and rate 10 a send is due every 6 frames, so 10 frames leave room for
    // the last values to go out and arrive.
    net.Step(10);
    // Exact comparison works because value only ever grows by 1.0f up to 120, which a float holds
    // without rounding.
    EXPECT_EQ(in->value, out->value);
    EXPECT_EQ(in->tick, out->tick);
  }
}

TEST_F(ViewStreamTest, OnChangeSendsOnlyChangesAndRepeatsTheLastOneOnce) {
  auto [mine, theirs] = Spawn("Streamed");
  // Changed on the owner's copy only, since that is the side that decides whether to write.
  mine->GetComponent<NetworkView>()->Synchronization = ViewSynchronization::UnreliableOnChange;
  auto* out = mine->GetComponent<Streamed>();
  auto* in = theirs->GetComponent<Streamed>();
  out->value = 3.0f;
  net.Step(30);
  // The baseline is taken after half a second, when the change to 3.0 and its repeat have already
  // been read.
  const int reads = in->reads;
  net.StepSeconds(2.0f);
  EXPECT_EQ(in->reads, reads) << "nothing is sent while nothing changes";
  EXPECT_EQ(in->value, 3.0f);
  out->value = 4.0f;
  net.StepSeconds(1.0f);
  // An unreliable update can get lost, and without a further change no other would follow it; the
  // repeat gives the value a second chance. A third read would mean that sending did not stop.
  EXPECT_EQ(in->reads, reads + 2) << "the change, then its one repeat";
  EXPECT_EQ(in->value, 4.0f);
}

TEST_F(ViewStreamTest, OffSendsNothingAndAStreamGoesWithOwnership) {
  auto [mine, theirs] = Spawn("Streamed");
  // Switched off on the writing side, so the remote copy must count no reads at all.
  mine->GetComponent<NetworkView>()->Synchronization = ViewSynchronization::Off;
  net.StepSeconds(1.0f);
  EXPECT_EQ(theirs->GetComponent<Streamed>()->reads, 0);

  // Each copy has its own Synchronization value. The copy in world 1 is about to become the
  // writer, so setting only the old owner's would not be enough.
  for (GameObject* g : {mine, theirs}) g->GetComponent<NetworkView>()->Synchronization = ViewSynchronization::Unreliable;
  theirs->GetComponent<NetworkView>()->RequestOwnership();
  ASSERT_TRUE(net.StepUntil([&] { return theirs->GetComponent<NetworkView>()->IsMine(); }));
  // Written only after the takeover is confirmed; before that, the old owner's stream could
  // overwrite the 42.
  theirs->GetComponent<Streamed>()->value = 42.0f;
  net.StepSeconds(1.0f);
  EXPECT_EQ(mine->GetComponent<Streamed>()->value, 42.0f) << "the new owner streams, the old one reads";
}

TEST_F(ViewStreamTest, TransformViewMovesTheRemoteCopySmoothlyAndSettlesOnTheOwnersPose) {
  // Uses its own testbed because it needs a third client with different link conditions, so the
  // limits below are checked over both kinds of link.
  NetTestbed bed;
  bed.RegisterTemplate("Mover", BuildMover);
  bed.AddWorlds(2);
  bed.AddWorld("", net::LinkConditions{0.04, 0.01, 0.1});
  ASSERT_TRUE(bed.AllInRoom());
  GameObject* mine = bed.client(0).Instantiate("Mover", {}, Quaternion::identity());
  const int id = mine->GetComponent<NetworkView>()->ViewID();
  ASSERT_TRUE(bed.StepUntil([&] { return bed.client(1).GetView(id) && bed.client(2).GetView(id); }));
  bed.Step(30);

  // At 60 frames a second the owner moves 3.0 / 60 = 0.05 a frame. A copy that simply jumped to
  // each of ten updates a second would move 0.3 at a time, twice the allowed 0.15.
  const float speed = 3.0f;
  // Indexed by client number. Entry 0 stays untouched, as client 0 is the owner.
  std::vector<float> lastX(3, 0.0f);
  float largestStep = 0.0f, largestLag = 0.0f;
  for (int f = 0; f < 120; ++f) {
    mine->transform()->SetPosition(mine->transform()->position() + Vector3{speed * kFrame, 0, 0});
    mine->transform()->SetRotation(Quaternion::Euler(0, static_cast<float>(f), 0));
    bed.Step();
    for (int i = 1; i < 3; ++i) {
      const float x = bed.client(i).GetView(id)->transform()->position().x;
      largestStep = std::max(largestStep, std::fabs(x - lastX[static_cast<size_t>(i)]));
      lastX[static_cast<size_t>(i)] = x;
      // The first half second is left out because the copies start from rest and need time to
      // catch up. The difference is signed, so only trailing behind counts, not running ahead.
      if (f > 30) largestLag = std::max(largestLag, mine->transform()->position().x - x);
    }
  }
  // Updates come ten times a second, but the copy moves a little every frame.
  EXPECT_LT(largestStep, speed * kFrame * 3.0f);
  // 0.6 is the distance covered in 0.2 seconds at this speed, about two update intervals.
  EXPECT_LT(largestLag, 0.6f) << "the copy keeps close behind";

  // The owner now stands still at about x = 6, turned by 119 degrees, and the copies must come to
  // rest there rather than stop short or overshoot.
  bed.StepSeconds(1.0f);
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    Transform* copy = bed.client(i).GetView(id)->transform();
    EXPECT_NEAR(copy->position().x, mine->transform()->position().x, 1e-3);
    EXPECT_LT(Quaternion::Angle(copy->rotation(), mine->transform()->rotation()), 0.5f);
  }

  // A jump far past the teleport distance is taken at once.
  mine->transform()->SetPosition({100, 0, 0});
  // From about x = 6 to 100 is far more than smooth movement would cover in this time, so arriving
  // within half a second shows that the copy was placed there.
  bed.StepSeconds(0.5f);
  EXPECT_NEAR(bed.client(1).GetView(id)->transform()->position().x, 100.0f, 1e-3);
}

void BuildAnimated(GameObject& root) {
  auto controller = AnimatorController::Create("Zombie");
  controller->AddTrigger("Attack");
  controller->AddBool("isRun");
  controller->AddFloat("Speed");
  controller->AddState("Idle", AnimationClip::Create("idle", 1.0f, true));
  controller->AddState("Attack", AnimationClip::Create("attack", 1.0f));
  // No transition leads back from Attack, so a copy that got there is still there when the test
  // looks.
  controller->AddTransition("Idle", "Attack").If("Attack");
  root.AddComponent<NetworkView>()->Synchronization = ViewSynchronization::Unreliable;
  root.AddComponent<Animator>(controller);
  // "NotThere" is missing from the controller on purpose: a name the animator does not know must
  // not upset the parameters listed beside it.
  root.AddComponent<AnimatorView>()->synchronizedParameters = {"Attack", "isRun", "Speed", "NotThere"};
}

TEST_F(ViewStreamTest, AnimatorViewCarriesParametersAndTriggersTheAnimatorUsedAtOnce) {
  net.RegisterTemplate("Animated", BuildAnimated);
  auto [mine, theirs] = Spawn("Animated");
  auto* owner = mine->GetComponent<Animator>();
  auto* copy = theirs->GetComponent<Animator>();
  net.Step(10);
  owner->SetTrigger("Attack");
  owner->SetBool("isRun", true);
  owner->SetFloat("Speed", 2.5f);
  // One frame is enough for the owner's animator to consume the trigger, while the next send may
  // be several frames away. A view that only looked at the trigger when sending would miss it.
  net.Step(1);
  EXPECT_TRUE(owner->GetCurrentAnimatorStateInfo().IsName("Attack")) << "the owner used the trigger up";
  net.StepSeconds(0.3f);
  EXPECT_TRUE(copy->GetCurrentAnimatorStateInfo().IsName("Attack"));
  EXPECT_TRUE(copy->GetBool("isRun"));
  EXPECT_EQ(copy->GetFloat("Speed"), 2.5f);
  // The copy must have used its trigger up too; one left set could start a second attack.
  EXPECT_FALSE(copy->IsTriggerSet("Attack"));
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

/// Removes its own object over the relay from inside its stream writer.
class SelfRemover : public Component, public NetworkObservable {
 public:
  void OnSerializeView(NetworkStream& stream, const NetworkMessageInfo&) override {
    stream.SendNext(1);
    // Only the writing side asks for removal, so the request comes from the owner and the other
    // client loses its copy through the relay. A value is sent first, so the stream is not empty
    // when its object goes.
    if (stream.IsWriting()) world().Local<RelayClient>().Destroy(gameObject());
  }
};

TEST(ViewStreamEdgeTest, AnObserverMayDestroyItsObjectWhileStreamsAreWritten) {
  NetTestbed bed;
  bed.RegisterTemplate("Remover", [](GameObject& root) {
    root.AddComponent<NetworkView>()->Synchronization = ViewSynchronization::Unreliable;
    root.AddComponent<SelfRemover>();
  });
  bed.RegisterTemplate("Streamed", BuildStreamed);
  bed.AddWorlds(2);
  ASSERT_TRUE(bed.AllInRoom());
  // The remover is created between two plain objects, so there are neighbours on both sides that a
  // disturbed walk over the views could skip or damage.
  for (int i = 0; i < 3; ++i) bed.client(0).Instantiate(i == 1 ? "Remover" : "Streamed", {}, Quaternion::identity());
  bed.StepSeconds(0.5f);
  EXPECT_EQ(bed.world(0).FindObjectOfType<SelfRemover>(), nullptr);
  EXPECT_EQ(bed.world(1).FindObjectOfType<SelfRemover>(), nullptr);
  // Both neighbours survive on the other client; only the remover is gone.
  EXPECT_EQ(bed.world(1).FindObjectsOfType<Streamed>().size(), 2u);
}

}  // namespace
}  // namespace hw::test
