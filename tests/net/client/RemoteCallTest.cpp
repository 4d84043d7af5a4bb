// Remote calls and networked objects between several Worlds: who runs a call,
// in which order, what a later joiner gets from the room's cache, and how
// objects are created, destroyed and handed over.
#include <gtest/gtest.h>

#include "net/protocol/ViewIds.h"
#include "tests/net/client/ClientTestKit.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

/// Three clients in one room (client 0 is the master) sharing a room-owned object.
class RemoteCallTest : public ::testing::Test {
 protected:
  // Clients join in index order, so client i has actor number i + 1 throughout these tests.
  void SetUp() override {
    net.AddWorlds(3);
    net.RegisterTemplate("Zombie", BuildLoggedObject);
    ASSERT_TRUE(net.AllInRoom());
  }
  /// Client `creator` makes a "Zombie"; returns its view id once every client has it.
  int Spawn(int creator, bool roomObject) {
    RelayClient& c = net.client(creator);
    GameObject* g = roomObject ? c.InstantiateRoomObject("Zombie", {}, Quaternion::identity())
                               : c.Instantiate("Zombie", {}, Quaternion::identity());
    EXPECT_NE(g, nullptr);
    const int id = g ? g->GetComponent<NetworkView>()->ViewID() : 0;
    EXPECT_TRUE(net.StepUntil([&] { return EveryoneHas(id); }));
    return id;
  }
  bool EveryoneHas(int id) {
    for (int i = 0; i < net.size(); ++i) {
      if (!net.client(i).GetView(id)) return false;
    }
    return true;
  }
  // Null when that client has no such view. Several tests use the result directly, after Spawn has
  // shown that everyone has it.
  CallLog* Log(int client, int id) {
    NetworkView* v = net.client(client).GetView(id);
    return v ? v->GetComponent<CallLog>() : nullptr;
  }
  NetTestbed net;
};

TEST_F(RemoteCallTest, EachTargetReachesExactlyTheRightClients) {
  const int id = Spawn(0, true);
  struct Case {
    const char* what;
    int sender;
    RpcTarget target;
    // An actor number, while sender and reached hold client indices: actor 3 is client 2.
    int toActor;  ///< For RpcTarget::Player.
    std::vector<int> reached;
  };
  const std::vector<Case> cases = {
      {"All from a non-master", 1, RpcTarget::All, 0, {0, 1, 2}},
      {"Others", 1, RpcTarget::Others, 0, {0, 2}},
      {"MasterClient from another", 2, RpcTarget::MasterClient, 0, {0}},
      {"MasterClient from the master", 0, RpcTarget::MasterClient, 0, {0}},
      {"AllBuffered", 2, RpcTarget::AllBuffered, 0, {0, 1, 2}},
      {"AllViaServer comes back to the sender", 1, RpcTarget::AllViaServer, 0, {0, 1, 2}},
      {"OthersBuffered", 0, RpcTarget::OthersBuffered, 0, {1, 2}},
      {"one other player", 0, RpcTarget::Player, 3, {2}},
      {"the sender itself", 1, RpcTarget::Player, 2, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one object, so the logs are emptied before each call.
    for (int i = 0; i < 3; ++i) Log(i, id)->calls.clear();
    NetworkView* view = net.client(c.sender).GetView(id);
    // The Player is taken from the sender's own room, as every client keeps its own Player
    // objects.
    if (c.target == RpcTarget::Player) view->RPC("Ping_RPC", net.client(c.sender).CurrentRoom()->GetPlayer(c.toActor));
    else view->RPC("Ping_RPC", c.target);
    // AllViaServer needs the way to the relay and back, so a single frame would not be a fair
    // wait.
    net.Step(3);
    const std::string expected = "Ping from " + std::to_string(c.sender + 1);
    for (int i = 0; i < 3; ++i) {
      const bool reached = std::find(c.reached.begin(), c.reached.end(), i) != c.reached.end();
      // Comparing the full list also catches a call that runs twice, for example once locally and
      // again when it returns from the relay.
      EXPECT_EQ(Log(i, id)->calls, reached ? std::vector<std::string>{expected} : std::vector<std::string>{})
          << "client " << i;
    }
  }
}

TEST_F(RemoteCallTest, ACallToAllRunsOnTheSenderAtOnce) {
  const int id = Spawn(1, false);
  // Client 1 made the object but is not the master, so running at once cannot depend on being
  // master.
  net.client(1).GetView(id)->RPC("Seq_RPC", RpcTarget::All, 1);
  EXPECT_EQ(Log(1, id)->calls, (std::vector<std::string>{"Seq 1"})) << "before any frame";
  // The others have nothing yet, because no frame has carried the call to them.
  EXPECT_TRUE(Log(0, id)->calls.empty());
}

TEST_F(RemoteCallTest, RemoteCopiesKnowTheirIdentityWhenTheyWakeUp) {
  const int id = Spawn(1, false);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    CallLog* copy = Log(i, id);
    EXPECT_EQ(copy->viewIdAtAwake, id);
    // Client 1 is actor 2. All three copies must name that owner already in Awake, though only one
    // of them is its own.
    EXPECT_EQ(copy->ownerAtAwake, 2);
    EXPECT_EQ(copy->isMineAtAwake, i == 1);
    EXPECT_TRUE(copy->instantiateSeenBeforeStart);
    EXPECT_EQ(net.client(i).GetView(id)->CreatorActorNr(), 2);
    // The view must point at the Player object of its own client's room, not merely carry the same
    // number.
    EXPECT_EQ(net.client(i).GetView(id)->Owner(), net.client(i).CurrentRoom()->GetPlayer(2));
  }
  // Integer division finds the block: with N ids per actor, actor 2 has the ids from 2N to 3N - 1.
  EXPECT_EQ(id / net::kViewIdsPerActor, 2) << "ids come from the creator's block";
}

TEST_F(RemoteCallTest, ALaterJoinerGetsBufferedObjectsAndCallsInOrderAndNothingOfDestroyedOnes) {
  const int kept = Spawn(0, true);
  // Owned by client 1, which later destroys it; its buffered call has to leave the cache along
  // with it.
  const int gone = Spawn(1, false);
  NetworkView* keptView = net.client(0).GetView(kept);
  keptView->RPC("Seq_RPC", RpcTarget::AllBuffered, 1);
  keptView->RPC("Seq_RPC", RpcTarget::All, 2);  // Not buffered: a later joiner never hears it.
  // Buffered by another client than the rest, so the cache must keep the calls of different
  // senders in one order.
  net.client(2).GetView(kept)->RPC("Seq_RPC", RpcTarget::OthersBuffered, 3);
  keptView->RPC("Seq_RPC", RpcTarget::AllBuffered, 4);
  // If this stayed in the cache, the later joiner would get a call for a view it never receives.
  net.client(1).GetView(gone)->RPC("Seq_RPC", RpcTarget::AllBuffered, 9);
  net.Step(3);
  net.client(1).Destroy(net.client(1).GetView(gone)->gameObject());
  net.Step(3);
  EXPECT_FALSE(net.client(0).GetView(gone));

  World& late = net.AddWorld();
  ASSERT_TRUE(net.Connect(3));
  ASSERT_TRUE(net.JoinRoom(3, "room"));
  ASSERT_TRUE(net.StepUntil([&] { return net.client(3).GetView(kept) != nullptr; }));
  net.Step(3);
  // Call 2 is missing because it was not buffered; 1, 3 and 4 keep the order in which they were
  // made.
  EXPECT_EQ(Log(3, kept)->calls, (std::vector<std::string>{"Seq 1", "Seq 3", "Seq 4"}));
  EXPECT_EQ(net.client(3).GetView(gone), nullptr);
  EXPECT_FALSE(late.log().Contains(LogLevel::Error, "")) << "no error while catching up";
}

TEST_F(RemoteCallTest, CallsOfOneSenderArriveInOrderDespiteLatencyJitterAndLoss) {
  NetTestbed bed(7);
  // The fixture's clients use default links, so this test builds its own bed in which all three
  // have rough ones.
  const net::LinkConditions rough{0.08, 0.05, 0.3};
  for (int i = 0; i < 3; ++i) bed.AddWorld("", rough);
  bed.RegisterTemplate("Zombie", BuildLoggedObject);
  ASSERT_TRUE(bed.AllInRoom());
  GameObject* z = bed.client(0).InstantiateRoomObject("Zombie", {}, Quaternion::identity());
  const int id = z->GetComponent<NetworkView>()->ViewID();
  ASSERT_TRUE(bed.StepUntil([&] { return bed.client(1).GetView(id) && bed.client(2).GetView(id); }));
  std::vector<std::string> expected;
  for (int n = 0; n < 60; ++n) {
    bed.client(0).GetView(id)->RPC("Seq_RPC", RpcTarget::Others, n);
    expected.push_back("Seq " + std::to_string(n));
    // Steps only at n = 0, 7, 14 and so on up to 56, nine times for 60 calls. Several calls
    // therefore leave together, and order must hold within a batch as well as between batches.
    if (n % 7 == 0) bed.Step();
  }
  // Time for lost messages to be sent again and for those waiting behind them to be released.
  bed.StepSeconds(1.0f);
  for (int i = 1; i < 3; ++i) {
    // Equality with the whole list rules out lost, repeated and swapped calls in one check.
    EXPECT_EQ(bed.client(i).GetView(id)->GetComponent<CallLog>()->calls, expected) << "client " << i;
  }
}

TEST_F(RemoteCallTest, DestroyIsForTheControllerAndReachesEveryone) {
  const int id = Spawn(1, false);
  // Client 2 is neither the owner nor the master, so the request must be refused on its own side
  // with an error in its log.
  net.client(2).Destroy(net.client(2).GetView(id)->gameObject());
  net.Step(3);
  EXPECT_TRUE(EveryoneHas(id)) << "another player's object stays";
  EXPECT_TRUE(net.world(2).log().Contains(LogLevel::Error, "another client controls it"));

  net.client(1).Destroy(net.client(1).GetView(id)->gameObject());
  // The view is unregistered immediately, before the relay or the other clients have heard of it.
  EXPECT_EQ(net.client(1).GetView(id), nullptr) << "gone locally at once";
  net.Step(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(net.client(i).GetView(id), nullptr) << "client " << i;
  // One more frame before searching the world, so this checks the objects themselves and not just
  // the view lookup.
  net.Step(1);
  EXPECT_EQ(net.world(0).FindObjectOfType<CallLog>(), nullptr);
}

TEST_F(RemoteCallTest, AMasterMayRemoveAnybodysObject) {
  const int id = Spawn(2, false);
  // The master did not create this object and does not own it; its role alone allows the removal.
  // This uses the overload that takes the view.
  net.client(0).Destroy(net.client(0).GetView(id));
  net.Step(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(net.client(i).GetView(id), nullptr) << "client " << i;
}

TEST_F(RemoteCallTest, ALeaversObjectsGoWithItEverywhere) {
  const int id = Spawn(2, false);
  net.client(2).LeaveRoom(false);
  // Waits on the two clients that stay: they must drop the object because its owner left, without
  // any Destroy call.
  ASSERT_TRUE(net.StepUntil([&] { return net.client(0).GetView(id) == nullptr && net.client(1).GetView(id) == nullptr; }));
  ASSERT_TRUE(net.StepUntil([&] { return !net.client(2).InRoom(); }));
  net.Step(1);
  EXPECT_EQ(net.world(2).FindObjectOfType<CallLog>(), nullptr) << "leaving removes the networked objects locally";
}

TEST_F(RemoteCallTest, OwnershipMovesByTakeoverOrByTheOwnersAnswer) {
  const int id = Spawn(1, false);
  // Takeover: the requester becomes the owner without asking anyone.
  net.client(2).GetView(id)->RequestOwnership();
  // Client 2 is actor 3. The check is made on client 0, which takes no part, so the change has
  // reached the whole room.
  ASSERT_TRUE(net.StepUntil([&] { return net.client(0).GetView(id)->OwnerActorNr() == 3; }));
  EXPECT_TRUE(net.client(2).GetView(id)->IsMine());
  EXPECT_FALSE(net.client(1).GetView(id)->IsMine());

  // Request: the owner is asked and decides.
  for (int i = 0; i < 3; ++i) net.client(i).GetView(id)->OwnershipTransfer = OwnershipOption::Request;
  // Made in world 2 because client 2 owns the object after the takeover, and the owner is the one
  // who is asked.
  GameObject* g = net.world(2).CreateGameObject("listener");
  auto* ownerHears = g->AddComponent<CallbackRecorder>();
  net.client(0).GetView(id)->RequestOwnership();
  ASSERT_TRUE(net.StepUntil([&] { return ownerHears->HasPrefix("OwnershipRequest"); }));
  // The trailing 1 is the actor number of client 0, who is asking.
  EXPECT_TRUE(ownerHears->Has("OwnershipRequest " + std::to_string(id) + " 1"));
  net.Step(3);
  EXPECT_EQ(net.client(0).GetView(id)->OwnerActorNr(), 3) << "nothing moves without the owner's answer";
  // The owner answers by handing the object over. The new owner is looked up in the room of client
  // 2, as the call is made there.
  net.client(2).GetView(id)->TransferOwnership(net.client(2).CurrentRoom()->GetPlayer(1));
  ASSERT_TRUE(net.StepUntil([&] { return net.client(1).GetView(id)->OwnerActorNr() == 1; }));
  EXPECT_TRUE(net.client(0).GetView(id)->IsMine());

  // Fixed: requests are refused on the spot.
  for (int i = 0; i < 3; ++i) net.client(i).GetView(id)->OwnershipTransfer = OwnershipOption::Fixed;
  // Client 1 asks, while the owner is still client 0 as actor 1, so an unchanged 1 below means the
  // request had no effect.
  net.client(1).GetView(id)->RequestOwnership();
  net.Step(3);
  EXPECT_EQ(net.client(1).GetView(id)->OwnerActorNr(), 1);
}

TEST_F(RemoteCallTest, CallsForUnknownViewsAndBadTemplatesAreRefusedWithoutHarm) {
  EXPECT_EQ(net.client(0).Instantiate("NoSuchTemplate", {}, Quaternion::identity()), nullptr);
  EXPECT_TRUE(net.world(0).log().Contains(LogLevel::Error, "NoSuchTemplate"));
  // A template that exists but adds no view, unlike the unknown name above. It must fail with its
  // own message.
  net.RegisterTemplate("Bare", [](GameObject&) {});
  EXPECT_EQ(net.client(0).Instantiate("Bare", {}, Quaternion::identity()), nullptr);
  EXPECT_TRUE(net.world(0).log().Contains(LogLevel::Error, "has no NetworkView"));
  EXPECT_EQ(net.client(1).InstantiateRoomObject("Zombie", {}, Quaternion::identity()), nullptr)
      << "only the master creates room objects";
  // Instantiation data too large to send: no local copy pretends to be networked.
  const std::vector<NetValue> huge{NetValue(net::ByteArray(20000, 1))};
  // The object can only be refused once its data proves too large to send, so the local copy has
  // to be taken back as well.
  EXPECT_EQ(net.client(0).Instantiate("Zombie", {}, Quaternion::identity(), 0, huge), nullptr);
  EXPECT_TRUE(net.world(0).log().Contains(LogLevel::Error, "Instantiate of \"Zombie\" not sent"));
  net.Step(3);
  // After some frames no refused creation may have left an object behind in the master's world.
  EXPECT_EQ(net.world(0).FindObjectOfType<CallLog>(), nullptr);
}

}  // namespace
}  // namespace hw::test
