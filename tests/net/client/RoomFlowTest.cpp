// Several Worlds in one process around one in-process relay: connection,
// rooms, matchmaking, players, properties, the master's hand-over and rejoin.
#include <gtest/gtest.h>

#include "net/protocol/RelayToken.h"
#include "tests/net/client/ClientTestKit.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

// Tests share one pattern: put Worlds into `net`, step the simulation until a condition holds,
// then compare client state with the event strings the recorders gathered. gtest builds a new
// fixture for each test, so nothing carries over from one to the next.
class RoomFlowTest : public ::testing::Test {
 protected:
  /// A recorder in each World, kept across scene loads.
  CallbackRecorder* Recorder(int i) {
    while (static_cast<int>(recorders.size()) <= i) recorders.push_back(nullptr);
    // Made on first use, so a test that expects an event must call Recorder(i) before that event
    // can happen. Asking for index 3 first leaves slots 0 to 2 null until they are asked for.
    if (!recorders[static_cast<size_t>(i)]) {
      GameObject* g = net.world(i).CreateGameObject("listener");
      net.world(i).DontDestroyOnLoad(g);
      recorders[static_cast<size_t>(i)] = g->AddComponent<CallbackRecorder>();
    }
    return recorders[static_cast<size_t>(i)];
  }
  NetTestbed net;
  // Non-owning pointers, index i for World i of `net`; null where no recorder was asked for.
  std::vector<CallbackRecorder*> recorders;
};

TEST_F(RoomFlowTest, ConnectingReportsTheRegionAndAPingAndTheServerTime) {
  net.AddWorld("alice", net::LinkConditions{0.05});
  // Made before connecting, or it would miss the ConnectedToMaster event checked below.
  CallbackRecorder* rec = Recorder(0);
  ASSERT_TRUE(net.Connect(0));
  RelayClient& c = net.client(0);
  EXPECT_TRUE(c.IsConnected());
  EXPECT_EQ(c.CloudRegion(), "eu");
  EXPECT_EQ(c.LocalPlayer()->UserId(), "alice");
  EXPECT_TRUE(rec->Has("ConnectedToMaster"));
  net.StepSeconds(2.0f);
  // Two legs of 50 ms, measured on frame boundaries.
  EXPECT_GE(c.GetPing(), 100);
  // The upper bound allows 17 ms of frame rounding for each of the two legs, so 100 to 134 ms
  // passes.
  EXPECT_LE(c.GetPing(), 100 + 2 * 17);
  EXPECT_NEAR(c.ServerTime(), net.relay().now(), 0.05);

  c.Disconnect();
  // Disconnecting is awaited by stepping, not read straight after the call.
  ASSERT_TRUE(net.StepUntil([&] { return c.NetworkClientState() == ClientState::Disconnected; }));
  EXPECT_FALSE(c.IsConnected());
  EXPECT_TRUE(rec->Has("Disconnected DisconnectByClientLogic"));
  // The region belongs to the connection: "eu" while connected, empty again afterwards.
  EXPECT_TRUE(c.CloudRegion().empty());
}

TEST_F(RoomFlowTest, PlayersSeeEachOtherEnterAndLeaveAndShareProperties) {
  net.AddWorlds(3);
  for (int i = 0; i < 3; ++i) Recorder(i);
  // World 0 creates the room and becomes actor 1; clients 1 and 2 join as actors 2 and 3. The
  // checks below mix client indexes with actor numbers, which are one higher.
  ASSERT_TRUE(net.AllInRoom("garden", RoomOptions{.MaxPlayers = 4}));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(net.client(i).CurrentRoom()->Name(), "garden");
    EXPECT_EQ(net.client(i).CurrentRoom()->MaxPlayers(), 4);
    EXPECT_EQ(net.client(i).PlayerList().size(), 3u);
    EXPECT_EQ(net.client(i).MasterClient()->ActorNumber(), 1);
    EXPECT_EQ(net.client(i).IsMasterClient(), i == 0);
  }
  EXPECT_TRUE(Recorder(0)->Has("CreatedRoom"));
  EXPECT_FALSE(Recorder(1)->Has("CreatedRoom"));
  // Players already inside hear of later arrivals: actor 1 is told of 2 and 3, actor 2 of 3.
  EXPECT_TRUE(Recorder(0)->Has("PlayerEntered 2"));
  EXPECT_TRUE(Recorder(0)->Has("PlayerEntered 3"));
  EXPECT_TRUE(Recorder(1)->Has("PlayerEntered 3"));

  // Actor 2 changes its own properties and actor 3 the room's, so neither writer is the master.
  net.client(1).LocalPlayer()->SetCustomProperties({{"Team", NetValue("Plants")}, {"HP", NetValue(100.0f)}});
  net.client(2).CurrentRoom()->SetCustomProperties({{"GardenHP", NetValue(250.0f)}});
  net.Step(3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // GetPlayer takes an actor number, so 2 is client 1.
    Player* p = net.client(i).CurrentRoom()->GetPlayer(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->CustomProperties().at("Team"), NetValue("Plants"));
    EXPECT_EQ(net.client(i).CurrentRoom()->CustomProperties().at("GardenHP"), NetValue(250.0f));
    // The loop includes the two writers, so a client must also get the event for its own change.
    EXPECT_TRUE(Recorder(i)->HasPrefix("PlayerProps 2"));
    EXPECT_TRUE(Recorder(i)->HasPrefix("RoomProps"));
  }

  ASSERT_TRUE(net.client(2).LeaveRoom());
  // Waits on a player who stays, since the news of the departure has to travel through the relay
  // to reach it.
  ASSERT_TRUE(net.StepUntil([&] { return net.client(0).PlayerList().size() == 2; }));
  EXPECT_FALSE(net.client(2).InRoom());
  // Leaving a room keeps the connection: the client is ready for another room without connecting
  // again.
  EXPECT_TRUE(net.client(2).IsConnectedAndReady());
  EXPECT_TRUE(Recorder(2)->Has("LeftRoom"));
  EXPECT_TRUE(Recorder(0)->Has("PlayerLeft 3"));
}

TEST_F(RoomFlowTest, JoinRandomHonoursTheMapFilterAndMaxPlayers) {
  net.AddWorlds(5);
  ASSERT_TRUE(net.ConnectAll());
  auto mapRoom = [](const char* map, int maxPlayers) {
    RoomOptions o;
    o.MaxPlayers = maxPlayers;
    o.CustomRoomProperties = {{"map", NetValue(map)}};
    // The key that the cases below filter on is given a value and also listed as lobby-visible.
    o.CustomRoomPropertiesForLobby = {"map"};
    return o;
  };
  // Creation order matters: client 1's BulwixHills room must be older than client 2's for the
  // "oldest" case. Client 3 does the joining.
  ASSERT_TRUE(net.CreateRoom(0, "", mapRoom("Garden", 4)));
  ASSERT_TRUE(net.CreateRoom(1, "", mapRoom("BulwixHills", 4)));
  ASSERT_TRUE(net.CreateRoom(2, "", mapRoom("BulwixHills", 2)));

  struct Case {
    const char* what;
    Properties expected;
    // Room size to ask for; 0 accepts any size.
    int maxPlayers;
    int joinsHostOf;  ///< Index of the client whose room is joined; -1 for no match.
  };
  // Size is matched exactly, not as a minimum: asking for 2 skips client 1's older room of 4, and
  // asking for Garden with 3 finds nothing although a Garden room of 4 is open.
  const std::vector<Case> cases = {
      {"map and size", {{"map", NetValue("BulwixHills")}}, 2, 2},
      {"map alone picks the oldest", {{"map", NetValue("BulwixHills")}}, 0, 1},
      {"no such map", {{"map", NetValue("VorgashEstate")}}, 4, -1},
      {"no such size", {{"map", NetValue("Garden")}}, 3, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CallbackRecorder* rec = Recorder(3);
    // A RandomFailed left from an earlier case would end the wait below at once.
    rec->events.clear();
    ASSERT_TRUE(net.client(3).JoinRandomRoom(c.expected, c.maxPlayers));
    // Waits for either outcome, so a wrong one is caught by the checks below instead of running
    // into the step limit.
    ASSERT_TRUE(net.StepUntil([&] { return net.client(3).InRoom() || rec->HasPrefix("RandomFailed"); }));
    if (c.joinsHostOf < 0) {
      EXPECT_TRUE(rec->Has("RandomFailed " + std::to_string(static_cast<int>(net::ErrorCode::NoRandomMatchFound))));
      EXPECT_FALSE(net.client(3).InRoom());
      EXPECT_TRUE(net.client(3).IsConnectedAndReady()) << "a failed join leaves the client ready for the next";
      continue;
    }
    ASSERT_TRUE(net.client(3).InRoom());
    EXPECT_EQ(net.client(3).CurrentRoom()->Name(), net.client(c.joinsHostOf).CurrentRoom()->Name());
    net.client(3).LeaveRoom();
    // Both conditions are needed: being out of the room does not yet mean the client can take the
    // next join request.
    ASSERT_TRUE(net.StepUntil([&] { return net.client(3).IsConnectedAndReady() && !net.client(3).InRoom(); }));
  }
}

TEST_F(RoomFlowTest, JoinOrCreateMakesTheRoomOnceAndJoinsItAfterwards) {
  net.AddWorlds(2);
  for (int i = 0; i < 2; ++i) Recorder(i);
  ASSERT_TRUE(net.ConnectAll());
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(net.client(i).JoinOrCreateRoom("meet", RoomOptions{.MaxPlayers = 2}));
    // Client 0 is inside before client 1 asks, so the same call creates the room the first time
    // and joins it the second.
    ASSERT_TRUE(net.StepUntil([&] { return net.client(i).InRoom(); }));
  }
  EXPECT_TRUE(Recorder(0)->Has("CreatedRoom"));
  EXPECT_FALSE(Recorder(1)->Has("CreatedRoom"));
  EXPECT_TRUE(Recorder(1)->Has("JoinedRoom"));
  EXPECT_EQ(net.client(1).CurrentRoom()->MaxPlayers(), 2);
}

TEST_F(RoomFlowTest, FailedCreateAndJoinReportTheirCodes) {
  net.AddWorlds(2);
  ASSERT_TRUE(net.ConnectAll());
  ASSERT_TRUE(net.CreateRoom(0, "taken"));
  CallbackRecorder* rec = Recorder(1);
  // The name clash is found by the relay, so the refusal arrives later as a callback and has to be
  // waited for.
  net.client(1).CreateRoom("taken");
  ASSERT_TRUE(net.StepUntil([&] { return rec->HasPrefix("CreateFailed"); }));
  EXPECT_TRUE(rec->Has("CreateFailed " + std::to_string(static_cast<int>(net::ErrorCode::GameIdAlreadyExists))));
  RoomOptions tooBig;
  // A property of 20000 bytes makes the create request too large to send, so this failure is found
  // locally and shows in the return value.
  tooBig.CustomRoomProperties = {{"blob", NetValue(net::ByteArray(20000, 7))}};
  EXPECT_FALSE(net.client(1).CreateRoom("big", tooBig)) << "a request that cannot be sent is refused at once";
  EXPECT_TRUE(net.client(1).IsConnectedAndReady()) << "and the client is not left waiting for an answer";
  // Runs straight after the refused create, which works because that call left the client ready.
  net.client(1).JoinRoom("nowhere");
  ASSERT_TRUE(net.StepUntil([&] { return rec->HasPrefix("JoinFailed"); }));
  EXPECT_TRUE(rec->Has("JoinFailed " + std::to_string(static_cast<int>(net::ErrorCode::GameDoesNotExist))));
}

TEST_F(RoomFlowTest, LobbyListsRoomsAndCountsPlayers) {
  net.AddWorlds(3);
  ASSERT_TRUE(net.ConnectAll());
  RoomOptions o;
  o.CustomRoomProperties = {{"map", NetValue("Garden")}, {"secret", NetValue(1)}};
  o.CustomRoomPropertiesForLobby = {"map"};
  ASSERT_TRUE(net.CreateRoom(0, "listed", o));
  CallbackRecorder* rec = Recorder(2);
  ASSERT_TRUE(net.client(2).JoinLobby());
  // The three reports may come in different frames, so the wait ends when the last one is in.
  ASSERT_TRUE(net.StepUntil([&] { return rec->Has("JoinedLobby") && rec->HasPrefix("LobbyStats") && rec->HasPrefix("RoomList"); }, 200));
  EXPECT_TRUE(net.client(2).InLobby());
  EXPECT_EQ(net.client(2).CountOfPlayers(), 3);
  // Clients 1 and 2 count as players but are in no room; client 0 is alone in "listed".
  EXPECT_EQ(net.client(2).CountOfPlayersInRooms(), 1);
  ASSERT_EQ(net.client(2).RoomList().size(), 1u);
  EXPECT_EQ(net.client(2).RoomList()[0].Name, "listed");
  EXPECT_EQ(net.client(2).RoomList()[0].CustomProperties.count("map"), 1u);
  EXPECT_EQ(net.client(2).RoomList()[0].CustomProperties.count("secret"), 0u) << "only lobby-visible properties are listed";
}

TEST_F(RoomFlowTest, WhenTheMasterLeavesTheNextPlayerTakesOverAndItsRoomObjects) {
  net.AddWorlds(3);
  net.RegisterTemplate("Zombie", BuildLoggedObject);
  for (int i = 0; i < 3; ++i) Recorder(i);
  ASSERT_TRUE(net.AllInRoom());
  GameObject* zombie = net.client(0).InstantiateRoomObject("Zombie", {}, Quaternion::identity());
  ASSERT_NE(zombie, nullptr);
  // The view id is the same on each client, so it serves to find the other copies of the zombie.
  const int id = zombie->GetComponent<NetworkView>()->ViewID();
  ASSERT_TRUE(net.StepUntil([&] { return net.client(1).GetView(id) && net.client(2).GetView(id); }));
  EXPECT_FALSE(net.client(1).GetView(id)->IsMine());

  net.client(0).Disconnect();
  ASSERT_TRUE(net.StepUntil([&] { return net.client(1).IsMasterClient(); }));
  EXPECT_EQ(net.client(2).MasterClient()->ActorNumber(), 2);
  // Starts at 1, as client 0 has gone.
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Recorder(i)->Has("MasterSwitched 2"));
    EXPECT_TRUE(Recorder(i)->Has("PlayerLeft 1"));
    ASSERT_NE(net.client(i).GetView(id), nullptr) << "room objects outlive their creator";
    // Control of a room object follows the master role: client 1 now has it without having asked.
    EXPECT_EQ(net.client(i).GetView(id)->IsMine(), i == 1);
    EXPECT_TRUE(net.client(i).GetView(id)->IsRoomView());
  }
  // The new master takes the zombie over as its own.
  net.client(1).GetView(id)->RequestOwnership();
  // Awaited on the other client, so the new owner must have gone through the relay and not just
  // been set locally by client 1.
  ASSERT_TRUE(net.StepUntil([&] { return net.client(2).GetView(id)->OwnerActorNr() == 2; }));
  EXPECT_EQ(net.client(1).GetView(id)->OwnerActorNr(), 2);
  EXPECT_TRUE(Recorder(2)->HasPrefix("OwnershipTransfered " + std::to_string(id) + " 2"));
}

TEST_F(RoomFlowTest, RejoinWithinTheTimeToLiveSucceedsAndWithoutOneIsRefused) {
  struct Case {
    const char* what;
    // In milliseconds: 10000 is the 10 s of the first case.
    int playerTtl;
    bool rejoins;
  };
  for (const Case& c : {Case{"ttl of 10 s", 10000, true}, Case{"ttl 0", 0, false}}) {
    SCOPED_TRACE(c.what);
    // A bed for each case, so room "r" is new and the wanderer is actor 2 both times.
    NetTestbed bed;
    bed.AddWorld("host");
    bed.AddWorld("wanderer");
    bed.RegisterTemplate("Hero", BuildLoggedObject);
    ASSERT_TRUE(bed.AllInRoom("r", RoomOptions{.PlayerTtl = c.playerTtl}));
    GameObject* hero = bed.client(1).Instantiate("Hero", {}, Quaternion::identity());
    ASSERT_NE(hero, nullptr);
    const int heroId = hero->GetComponent<NetworkView>()->ViewID();
    // Gives the hero time to reach the relay before the link is cut; otherwise there might be
    // nothing to keep for the rejoin.
    bed.Step(5);

    // The drop comes from the relay's side; the client never calls Disconnect.
    bed.relay().SeverUser("wanderer");
    ASSERT_TRUE(bed.StepUntil([&] { return !bed.client(1).IsConnected(); }));
    bed.Step(10);
    // Made after the drop, so the recorder holds just what the rejoin brings.
    GameObject* listener = bed.world(1).CreateGameObject("listener");
    auto* rec = listener->AddComponent<CallbackRecorder>();
    ASSERT_TRUE(bed.client(1).ReconnectAndRejoin());
    ASSERT_TRUE(bed.StepUntil([&] { return bed.client(1).InRoom() || rec->HasPrefix("JoinFailed"); }));
    EXPECT_EQ(bed.client(1).InRoom(), c.rejoins);
    if (c.rejoins) {
      EXPECT_EQ(bed.client(1).LocalPlayer()->ActorNumber(), 2) << "the same actor comes back";
      // The hero may appear some frames after InRoom turns true, so it is awaited separately.
      ASSERT_TRUE(bed.StepUntil([&] { return bed.client(1).GetView(heroId) != nullptr; }));
      EXPECT_TRUE(bed.client(1).GetView(heroId)->IsMine()) << "its objects were kept for it";
      GameObject* second = bed.client(1).Instantiate("Hero", {}, Quaternion::identity());
      ASSERT_NE(second, nullptr);
      // The id count must not start over after a rejoin, or the second hero would take the id of
      // the first.
      EXPECT_NE(second->GetComponent<NetworkView>()->ViewID(), heroId) << "new ids go past the kept ones";
    } else {
      // The host is still in the room, so the refusal is about the forgotten actor and not about a
      // room that has gone.
      EXPECT_TRUE(rec->Has("JoinFailed " + std::to_string(static_cast<int>(net::ErrorCode::JoinFailedWithRejoinerNotFound))));
    }
  }
}

TEST(RelayConnectTest, RefusedConnectionsReportTheirCauseAndTheTokenIsNeverLogged) {
  const std::string secret = "relay-test-secret";
  // Token expiry is given in Unix seconds, so the clock's milliseconds are divided by 1000.
  const std::int64_t now = net::InProcessRelay().clock().UnixMillis() / 1000;
  const std::string good = net::IssueRelayToken(secret, "carol", now + 3600);
  struct Case {
    const char* what;
    std::string token;
    std::string region;
    const char* outcome;  ///< "connected" or the disconnect line.
  };
  // Each refused case has one fault. Mallory's token is correctly issued and unexpired but does
  // not name carol, the expired one names carol but ended 10 s ago, and "asia" comes with the good
  // token.
  const std::vector<Case> cases = {
      {"a valid token", good, "", "connected"},
      {"a valid token, another served region", good, "us", "connected"},
      {"a token of another user", net::IssueRelayToken(secret, "mallory", now + 3600), "", "Disconnected InvalidAuthentication"},
      {"an expired token", net::IssueRelayToken(secret, "carol", now - 10), "", "Disconnected InvalidAuthentication"},
      {"no token", "", "", "Disconnected InvalidAuthentication"},
      {"a region the relay does not serve", good, "asia", "Disconnected InvalidRegion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    net::RoomServerConfig config = net::InProcessRelay::DefaultConfig();
    // The relay must check with the same secret the tokens were issued with, or the good ones
    // would fail too.
    config.tokenSecret = secret;
    NetTestbed bed(config);
    World& w = bed.AddWorld("carol");
    bed.client(0).AuthValues->Token = c.token;
    bed.client(0).settings.FixedRegion = c.region;
    auto* rec = w.CreateGameObject("listener")->AddComponent<CallbackRecorder>();
    // True only means that the attempt has started, even for the cases refused later; the refusal
    // arrives as a Disconnected event.
    ASSERT_TRUE(bed.client(0).ConnectUsingSettings());
    ASSERT_TRUE(bed.StepUntil([&] { return bed.client(0).IsConnectedAndReady() || rec->HasPrefix("Disconnected"); }));
    if (std::string(c.outcome) == "connected") {
      EXPECT_TRUE(bed.client(0).IsConnectedAndReady());
      EXPECT_EQ(bed.client(0).CloudRegion(), c.region.empty() ? "eu" : c.region);
    } else {
      EXPECT_TRUE(rec->Has(c.outcome));
      EXPECT_FALSE(bed.client(0).IsConnected());
    }
    // The case without a token has no text to search for.
    if (!c.token.empty()) {
      EXPECT_EQ(w.log().Count(c.token), 0) << "tokens stay out of the log";
    }
  }
}

/// Reconnects from inside OnDisconnected, as a region switch does.
class Reconnector : public Component, public RelayCallbacks {
 public:
  int disconnects = 0;
  void OnDisconnected(DisconnectCause) override {
    // The count goes up before the call, so a disconnect during the new attempt counts as the
    // second and does not start another. Without the check, a failing connection would be retried
    // without end.
    if (++disconnects == 1) world().Local<RelayClient>().ConnectUsingSettings();
  }
};

TEST_F(RoomFlowTest, AClientCanReconnectFromInsideItsDisconnectCallback) {
  net.AddWorld();
  auto* again = net.world(0).CreateGameObject("region")->AddComponent<Reconnector>();
  ASSERT_TRUE(net.Connect(0));
  net.client(0).Disconnect();
  // The count is needed as well, because the client may still look connected and ready just after
  // Disconnect.
  ASSERT_TRUE(net.StepUntil([&] { return again->disconnects == 1 && net.client(0).IsConnectedAndReady(); }));
  // Ten more frames show that what is left of the old connection does not take the new one down.
  net.Step(10);
  EXPECT_EQ(again->disconnects, 1);
  EXPECT_TRUE(net.client(0).IsConnectedAndReady());
}

TEST_F(RoomFlowTest, AnEmptyUserIdIsReplacedByTheRelaysOwn) {
  net.AddWorld();
  // Drops the whole set of login values, so the client connects without naming a user.
  net.client(0).AuthValues.reset();
  ASSERT_TRUE(net.Connect(0));
  EXPECT_FALSE(net.client(0).LocalPlayer()->UserId().empty());
  ASSERT_TRUE(net.client(0).AuthValues.has_value());
  // The id the relay chose is written back to the login values, not just to the local player.
  EXPECT_EQ(net.client(0).AuthValues->UserId, net.client(0).LocalPlayer()->UserId());
}

TEST_F(RoomFlowTest, OfflineModeIsRefusedWhileConnected) {
  net.AddWorld();
  ASSERT_TRUE(net.Connect(0));
  net.client(0).SetOfflineMode(true);
  // The refused call leaves the mode off and tells the caller through a warning in the log.
  EXPECT_FALSE(net.client(0).OfflineMode());
  EXPECT_TRUE(net.world(0).log().Contains(LogLevel::Warning, "offline mode cannot start while connected"));
}

}  // namespace
}  // namespace hw::test
