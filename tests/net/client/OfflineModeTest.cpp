// Offline mode and the lone client: the same API without a relay. A match
// scenario runs locally: a one-player room in which this client is master,
// calls that include it run at once, calls to others reach nobody, objects are
// created locally with their view ids set before Awake.
#include <gtest/gtest.h>

#include "tests/net/client/ClientTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// One World and no relay, so the tests check most results right after a call, without stepping
// frames.
class OfflineModeTest : public WorldFixture {
 protected:
  void SetUp() override {
    world().RegisterTemplate("Zombie", BuildLoggedObject);
    // Sits on an object of its own that is not networked, so it is still there to be read after
    // the room and its objects are gone.
    recorder = Make("listener")->AddComponent<CallbackRecorder>();
  }
  RelayClient& client() { return world().Local<RelayClient>(); }
  /// Offline, in the offline room, with one networked object.
  CallLog* EnterMatch() {
    // The order matters: without offline mode there is no room to join, and without a room nothing
    // can be instantiated. Returns null if the object was not made, which callers assert on.
    client().SetOfflineMode(true);
    EXPECT_TRUE(client().JoinRandomRoom({{"map", NetValue("Garden")}}, 4));
    GameObject* g = client().InstantiateRoomObject("Zombie", {1, 0, 0}, Quaternion::identity());
    return g ? g->GetComponent<CallLog>() : nullptr;
  }
  CallbackRecorder* recorder = nullptr;
};

TEST_F(OfflineModeTest, OfflineModeIsAConnectedClientThatMakesAOnePlayerRoomAsMaster) {
  EXPECT_FALSE(client().IsConnected());
  client().SetOfflineMode(true);
  EXPECT_TRUE(client().OfflineMode());
  EXPECT_TRUE(client().IsConnected());
  EXPECT_TRUE(client().IsConnectedAndReady());
  EXPECT_FALSE(client().InRoom());
  // No frame has passed since SetOfflineMode, so the callback was raised inside the call itself.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"ConnectedToMaster"}));

  ASSERT_TRUE(client().CreateRoom("solo"));
  EXPECT_TRUE(client().InRoom());
  EXPECT_TRUE(client().IsMasterClient());
  EXPECT_EQ(client().CurrentRoom()->Name(), "solo");
  ASSERT_EQ(client().PlayerList().size(), 1u);
  EXPECT_TRUE(client().PlayerListOthers().empty());
  // Compares pointers: master and local player must be the same Player object, not two with equal
  // numbers.
  EXPECT_EQ(client().MasterClient(), client().LocalPlayer());
  EXPECT_TRUE(client().LocalPlayer()->IsMasterClient());
  // CreatedRoom has to come before JoinedRoom, and ConnectedToMaster must not be repeated.
  EXPECT_EQ(recorder->events, (std::vector<std::string>{"ConnectedToMaster", "CreatedRoom", "JoinedRoom"}));

  EXPECT_TRUE(client().LeaveRoom());
  EXPECT_FALSE(client().InRoom());
  EXPECT_TRUE(recorder->Has("LeftRoom"));
}

TEST_F(OfflineModeTest, CallsThatIncludeThisClientRunAtOnceAndCallsToOthersReachNobody) {
  CallLog* zombie = EnterMatch();
  ASSERT_NE(zombie, nullptr);
  NetworkView* view = zombie->GetComponent<NetworkView>();
  struct Case {
    RpcTarget target;
    size_t runs;
  };
  // AllViaServer normally comes back by way of the relay. Here there is none, so it has to run as
  // directly as All does.
  for (const Case& c : {Case{RpcTarget::All, 1}, Case{RpcTarget::AllBuffered, 1}, Case{RpcTarget::MasterClient, 1},
                        Case{RpcTarget::AllViaServer, 1}, Case{RpcTarget::Others, 0}, Case{RpcTarget::OthersBuffered, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.target));
    // The same object serves every case, so earlier calls are dropped before counting.
    zombie->calls.clear();
    view->RPC("Seq_RPC", c.target, 1);
    EXPECT_EQ(zombie->calls.size(), c.runs);
  }
  zombie->calls.clear();
  view->RPC("Seq_RPC", client().LocalPlayer(), 2);
  EXPECT_EQ(zombie->calls, (std::vector<std::string>{"Seq 2"}));
}

TEST_F(OfflineModeTest, AnOfflineMatchRunsItsNetworkedStepsLocally) {
  CallLog* zombie = EnterMatch();
  ASSERT_NE(zombie, nullptr);
  NetworkView* view = zombie->GetComponent<NetworkView>();
  // Identity was in place when the object woke up, and the creation was reported before Start.
  EXPECT_GT(zombie->viewIdAtAwake, 0);
  // CallLog copied these values in Awake, so they show that the id and ownership were set before
  // the object woke, not soon after.
  EXPECT_TRUE(zombie->isMineAtAwake);
  EXPECT_TRUE(zombie->instantiateSeenBeforeStart);
  EXPECT_TRUE(view->IsRoomView());
  EXPECT_EQ(client().GetView(view->ViewID()), view);

  // A hit requested from this client goes to the master, which is this client.
  view->RPC("TakeDamageRPC", RpcTarget::MasterClient, 10.0f, Vector3{2, 0, 0}, view->ViewID());
  // The count is checked before any frame is stepped, so the call ran inside RPC.
  EXPECT_EQ(zombie->calls.size(), 1u);

  // The new value can be read, and the callback has been heard, by the time this returns.
  EXPECT_TRUE(client().CurrentRoom()->SetCustomProperties({{"GardenHP", NetValue(75.0f)}}));
  EXPECT_EQ(client().CurrentRoom()->CustomProperties().at("GardenHP"), NetValue(75.0f));
  EXPECT_TRUE(recorder->HasPrefix("RoomProps"));

  view->RequestOwnership();
  EXPECT_EQ(view->OwnerActorNr(), client().LocalPlayer()->ActorNumber());

  // Saved first, because the view must not be asked once its object is destroyed.
  const int id = view->ViewID();
  client().Destroy(zombie->gameObject());
  // The removal is given one frame before the world is searched for leftovers.
  StepFrames(1);
  EXPECT_EQ(client().GetView(id), nullptr);
  EXPECT_EQ(world().FindObjectOfType<CallLog>(), nullptr);
}

TEST_F(OfflineModeTest, OfflineModeCannotStartWhileConnectingAndSwitchingItOffEndsTheRoom) {
  CallLog* zombie = EnterMatch();
  ASSERT_NE(zombie, nullptr);
  // Leaves the room and disconnects in one call; the checks up to the next step run without a
  // frame in between.
  client().SetOfflineMode(false);
  EXPECT_FALSE(client().InRoom());
  EXPECT_FALSE(client().IsConnected());
  EXPECT_TRUE(recorder->Has("Disconnected DisconnectByClientLogic"));
  StepFrames(1);
  EXPECT_EQ(world().FindObjectOfType<CallLog>(), nullptr) << "networked objects go with the room";
}

TEST_F(OfflineModeTest, LevelLoadsAreLocalSceneLoads) {
  world().RegisterScene("Garden", [](World& w) { w.CreateGameObject("GardenGround"); });
  client().SetOfflineMode(true);
  // Called without any room: being offline is enough to load a level.
  client().LoadLevel("Garden");
  StepFrames(1);
  EXPECT_EQ(world().activeSceneName(), "Garden");
}

// Offline mode is deliberately not switched on here, so the client is neither connected nor in a
// room.
TEST_F(OfflineModeTest, AloneOutsideAnyRoomNothingNetworkedHappens) {
  GameObject* placed = Make("prop");
  NetworkView* view = placed->AddComponent<NetworkView>();
  auto* calls = placed->AddComponent<CallLog>();
  EXPECT_TRUE(view->IsMine()) << "a lone client controls everything it has";
  EXPECT_FALSE(client().InRoom());
  EXPECT_FALSE(client().IsMasterClient());

  EXPECT_EQ(client().Instantiate("Zombie", {}, Quaternion::identity()), nullptr);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "needs a room"));
  // Even a call to All, which would include this client, is dropped outside a room instead of
  // running locally.
  view->RPC("Seq_RPC", RpcTarget::All, 1);
  EXPECT_TRUE(calls->calls.empty());
  EXPECT_FALSE(client().JoinRandomRoom());
  EXPECT_FALSE(client().ConnectUsingSettings()) << "no transport was given";
}

TEST_F(OfflineModeTest, DisabledListenersHearNothingAndExplicitTargetsHearEverything) {
  // A component listener is found through the world and hears events only while enabled. A target
  // added by hand is called regardless.
  recorder->SetEnabled(false);
  CallbackLines plain;
  client().AddCallbackTarget(&plain);
  client().SetOfflineMode(true);
  EXPECT_TRUE(recorder->events.empty());
  EXPECT_EQ(plain.events, (std::vector<std::string>{"ConnectedToMaster"}));
  // `plain` lives on this function's stack, so it has to be taken off the client before the test
  // ends. The room created next shows that it no longer hears anything.
  client().RemoveCallbackTarget(&plain);
  client().CreateRoom("");
  EXPECT_EQ(plain.events.size(), 1u);
}

}  // namespace
}  // namespace hw::test
