// What bounds the whole server rather than one client: cache bytes, client-chosen
// timers, rooms per application, partitions, actor numbers, refusal floods,
// idle connections, the protocol version and the lobby's byte budget.
#include "net/protocol/ViewIds.h"
#include "tests/net/room/RoomServerHarness.h"

namespace hw::net::test {
namespace {

using RoomLimits = RoomServerHarness;

// The arguments make up nearly the whole size of the call, so argumentBytes sets how much cache
// one call takes. AllBuffered is what makes the server keep it for later joiners. View id 7 is a
// scene view id, so no object has to be created first.
RpcMsg BufferedCall(std::size_t argumentBytes, std::int32_t viewId = 7) {
  return RpcMsg{0, viewId, "Bulk", RpcTarget::AllBuffered, 0, {Value(ByteArray(argumentBytes))}};
}

// Two budgets are tested one after the other. 64 KiB are 65536 bytes, so at most 16 calls with
// 4000 argument bytes fit (65536 / 4000 = 16.4), and fewer once each call's own overhead is added.
// The first room runs into that cap, the second into the server's 100 KiB.
TEST_F(RoomLimits, CacheIsCappedInBytesPerRoomAndServerAndFreedWhenTheSenderLeaves) {
  auto config = DefaultConfig();
  config.limits.maxCachedBytesPerRoom = 64 * 1024;
  config.limits.maxCachedBytesTotal = 100 * 1024;
  Start(config);
  auto first = RoomOf(2, {}, "first");
  int accepted = 0;
  for (int i = 0; i < 40; ++i) {
    Send(first[1], BufferedCall(4000));
    // The refusals are taken after each send, so an empty result speaks for this one call and not
    // for earlier ones.
    if (TakeOf<OperationRefusedMsg>(first[1]).empty()) ++accepted;
  }
  EXPECT_GT(accepted, 10);
  EXPECT_LT(accepted, 17) << "64 KiB hold about 15 calls of 4 kB";
  EXPECT_LE(server->Rooms().at(0).cachedBytes, config.limits.maxCachedBytesPerRoom);
  EXPECT_TRUE(server->log().Contains("the room's cache holds its most bytes"));

  // A second room is held by what is left of the server's budget, not its own.
  auto second = RoomOf(2, {}, "second");
  int acceptedInSecond = 0;
  for (int i = 0; i < 40; ++i) {
    Send(second[0], BufferedCall(4000));
    if (TakeOf<OperationRefusedMsg>(second[0]).empty()) ++acceptedInSecond;
  }
  // Both rooms have the same cap of their own, so a smaller count can only come from the shared
  // budget: about 15 calls in the first room leave some 42 kB of 102400 bytes, enough for about
  // ten more.
  EXPECT_LT(acceptedInSecond, accepted);
  EXPECT_LE(server->cachedBytes(), config.limits.maxCachedBytesTotal);
  EXPECT_TRUE(server->log().Contains("the server's cache holds its most bytes"));

  // The senders leave for good: their calls and every byte they held go.
  Send(first[1], LeaveRoomMsg{});
  Send(second[0], LeaveRoomMsg{});
  // first[0] and second[1] stay behind, so both rooms still exist here. The zero shows that the
  // cache was cleaned, not that the rooms were removed with it.
  EXPECT_EQ(server->cachedBytes(), 0u);
  for (const RoomSummary& r : server->Rooms()) EXPECT_EQ(r.cachedEvents, 0) << r.name;
}

// An object's creation data counts against the same cap as buffered calls: 65536 / 8000 = 8.2, so
// eight objects at the very most. The attempts past the cap are refused one by one, and the
// accepted objects keep the view numbers 1 to made without gaps.
TEST_F(RoomLimits, InstantiationsCountTheirBytesAndReplayWithTheCurrentOwner) {
  auto config = DefaultConfig();
  config.limits.maxCachedBytesPerRoom = 64 * 1024;
  Start(config);
  auto clients = RoomOf(2);
  const Value bulk(ByteArray(8000));
  int made = 0;
  for (int n = 1; n <= 20; ++n) {
    Send(clients[0], InstantiateMsg{0, 0, "Pot", {MakeViewId(1, n)}, {}, {}, 0, {bulk}, false});
    if (TakeOf<OperationRefusedMsg>(clients[0]).empty()) ++made;
  }
  EXPECT_GE(made, 6);
  EXPECT_LE(made, 8) << "64 KiB hold about 7 objects of 8 kB";
  EXPECT_EQ(server->Rooms().at(0).views, made);

  // The second object changes hands after its creation was stored with owner 1. The late joiner
  // must be given the owner of now, or it would accept streams from the wrong player.
  Send(clients[0], TransferOwnershipMsg{MakeViewId(1, 2), 2});
  Client late = Connect("late");
  Join(late, "r");
  auto replayed = TakeOf<InstantiateMsg>(late);
  // The replay comes in creation order, so index 1 is the object with view number 2. The assert
  // also keeps the indexing below within range.
  ASSERT_EQ(static_cast<int>(replayed.size()), made);
  EXPECT_EQ(replayed[0].owner, 1);
  EXPECT_EQ(replayed[1].owner, 2) << "the owner is stamped into the stored bytes on replay";
  // Only the owner is updated on replay. The sender still names the player who created the object.
  EXPECT_EQ(replayed[1].sender, 1);
  EXPECT_EQ(replayed[1].data.at(0), bulk);

  // Cleanup on leave: each leaver's objects go, and their bytes.
  Send(clients[0], LeaveRoomMsg{});
  // Cleanup goes by the current owner, not by the creator: actor 1 made every object, but the one
  // given to actor 2 outlives its leaving. It goes when actor 2 leaves, although "late" is still
  // in the room.
  EXPECT_EQ(server->Rooms().at(0).views, 1);
  Send(clients[1], LeaveRoomMsg{});
  EXPECT_EQ(server->cachedBytes(), 0u);
}

// Creating a room with timers that are too long succeeds. The values are cut, and the answer to
// the creator carries the cut ones, so a client can see what it really got.
TEST_F(RoomLimits, ClientChosenTimersAreCutToTheServersCaps) {
  auto config = DefaultConfig();
  config.limits.maxEmptyRoomTtlMs = 2000;
  config.limits.maxPlayerTtlMs = 3000;
  Start(config);
  struct Case {
    std::int32_t emptyRoomTtlMs, playerTtlMs;
    std::int32_t expectedEmpty, expectedPlayer;
  };
  // The cases are an oversized number, -1 for "forever", zero and values below both caps. Only
  // what exceeds a cap changes: 1500 and 2500 come back as they were sent, and 0 stays 0 instead
  // of turning into a default.
  const std::vector<Case> cases = {
      {2147483647, 2147483647, 2000, 3000},
      {1000, -1, 1000, 3000},  // "forever" is the cap
      {0, 0, 0, 0},
      {1500, 2500, 1500, 2500},
  };
  int n = 0;
  for (const Case& c : cases) {
    Client owner = Connect("owner" + std::to_string(n));
    RoomOptions o;
    o.emptyRoomTtlMs = c.emptyRoomTtlMs;
    o.playerTtlMs = c.playerTtlMs;
    const auto result = Create(owner, "room" + std::to_string(n++), o);
    EXPECT_EQ(result.room.options.emptyRoomTtlMs, c.expectedEmpty) << c.emptyRoomTtlMs;
    EXPECT_EQ(result.room.options.playerTtlMs, c.expectedPlayer) << c.playerTtlMs;
  }
  EXPECT_TRUE(server->log().Contains("cut to the server's 2000 ms and 3000 ms"));

  // The capped room goes once its dropped player's seat (3 s) has run out, its
  // empty-room time (2 s, counted from the drop) having passed already.
  Disconnect(Client{1, "owner0", 1});
  // The other three owners stay connected, so only room0 can go. If its two timers ran one after
  // the other it would last 2 + 3 = 5 s, and the count after 3.1 s would still be 4.
  Advance(2.9);
  EXPECT_EQ(server->roomCount(), 4) << "the dropped player may still come back";
  Advance(0.2);
  EXPECT_EQ(server->roomCount(), 3);
}

// Two limits overlap here, two rooms for each version of an application and three for the whole
// server. The creators stay in their rooms, so the rooms add up from case to case and the order of
// the cases matters.
TEST_F(RoomLimits, RoomsAreLimitedPerApplicationAndVersionAsWellAsPerServer) {
  auto config = DefaultConfig();
  config.applications = {ApplicationSettings{"app", {"1.0", "2.0"}, {}}};
  config.limits.maxRoomsPerApplication = 2;
  config.limits.maxRooms = 3;
  Start(config);
  // Signs in by hand because each case picks its own version. The check inside makes sure that a
  // later refusal is about the room and not about the sign-in.
  auto connectAs = [&](const std::string& user, const char* version) {
    Client c{nextId++, user, 0};
    server->OnConnected(c.id, "test");
    Send(c, ConnectMsg{"app", version, "", user, "", user});
    EXPECT_EQ(TakeOf<ConnectResultMsg>(c).at(0).code, ErrorCode::Ok);
    return c;
  };
  struct Case {
    const char* version;
    ErrorCode expected;
    const char* reason;
  };
  // Version 1.0 fills its two places and is refused the third. Version 2.0 then takes the server's
  // third and last place, so its second room fails on the server's limit although 2.0 holds only
  // one of its own two.
  const std::vector<Case> cases = {
      {"1.0", ErrorCode::Ok, ""},
      {"1.0", ErrorCode::Ok, ""},
      {"1.0", ErrorCode::MaxRoomsReached, "has its most rooms (2)"},
      {"2.0", ErrorCode::Ok, ""},  // another version is not held up by the first
      {"2.0", ErrorCode::MaxRoomsReached, "no room for another room (3)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Client creator = connectAs("creator" + std::to_string(n), c.version);
    Send(creator, CreateRoomMsg{"room" + std::to_string(n++), {}, {}});
    auto result = TakeOf<JoinRoomResultMsg>(creator).at(0);
    // n was already raised when the room was named, so the number printed on a failure counts from
    // 1.
    EXPECT_EQ(result.code, c.expected) << n << ": " << result.message;
    // An empty reason is found at position 0 of whatever message there is, so the accepted cases
    // pass this check without a special branch.
    EXPECT_NE(result.message.find(c.reason), std::string::npos) << result.message;
  }
}

// A partition belongs to one application and version, and clients create it just by naming a new
// version. It has to go when its last connection and its last room are gone, or made-up versions
// would pile up.
TEST_F(RoomLimits, PartitionsAreFreedOnceNobodyUsesThem) {
  auto config = DefaultConfig();
  config.applications = {ApplicationSettings{"app", {}, {}}};  // any version
  Start(config);
  std::vector<Client> clients;
  for (int i = 0; i < 50; ++i) {
    Client c{nextId++, "u" + std::to_string(i), 0};
    server->OnConnected(c.id, "test");
    Send(c, ConnectMsg{"app", "v" + std::to_string(i), "", c.userId, "", ""});
    clients.push_back(c);
  }
  EXPECT_EQ(server->partitionCount(), 50);
  RoomOptions lingering;
  lingering.emptyRoomTtlMs = 1000;
  Create(clients[0], "lingering", lingering);
  for (const Client& c : clients) Disconnect(c);
  EXPECT_EQ(server->partitionCount(), 1) << "the room keeps its partition";
  // The room's time of 1 s runs out, and with it goes the last thing that held the partition.
  Advance(1.1);
  EXPECT_EQ(server->roomCount(), 0);
  EXPECT_EQ(server->partitionCount(), 0);
}

// Three limits work together: every refused operation is answered, only three per window are
// logged, and the twentieth ends the connection. Nothing was created under these view ids, so each
// Destroy is refused.
TEST_F(RoomLimits, RefusalFloodsAreLoggedWithinAQuotaAndEndInAKick) {
  auto config = DefaultConfig();
  config.limits.refusalsBeforeKick = 20;
  config.limits.loggedRefusalsPerWindow = 3;
  Start(config);
  auto clients = RoomOf(2);
  for (int i = 0; i < 19; ++i) Send(clients[1], DestroyMsg{MakeViewId(1, 1 + i)});
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[1]).size(), 19u);
  EXPECT_EQ(server->log().Count("refused Destroy"), 3);
  EXPECT_FALSE(link.closed.count(clients[1].id));
  // The twentieth refusal kicks. Its log line accounts for those not written: 20 - 3 = 17.
  Send(clients[1], DestroyMsg{MakeViewId(1, 99)});
  EXPECT_TRUE(link.closed.count(clients[1].id));
  EXPECT_EQ(TakeOf<KickedMsg>(clients[1]).at(0).code, ErrorCode::Kicked);
  EXPECT_TRUE(server->log().Contains("refused 20 operations within 10 s"));
  EXPECT_TRUE(server->log().Contains("(17 lines about it were left out)"));

  // A fresh window logs again and says how many lines it left out before.
  Client other = clients[0];
  Advance(11.0);
  // Five refusals stay well below the kick at 20. Three are logged and two held back, and the
  // first refusal of the next window reports those two.
  for (int i = 0; i < 5; ++i) Send(other, DestroyMsg{MakeViewId(3, 1)});
  Advance(11.0);
  Send(other, DestroyMsg{MakeViewId(3, 1)});
  EXPECT_TRUE(server->log().Contains("(2 more such lines from test#1 were left out)"));
}

TEST_F(RoomLimits, IdleSignedInConnectionsAreClosedWhilePingingOnesStay) {
  auto config = DefaultConfig();
  config.idleTimeoutSeconds = 30;
  Start(config);
  Client silent = Connect("silent"), pinging = Connect("pinging");
  // Eight steps of 5 s make 40 s. The silent client passes its 30 s, while the other is never
  // quiet for longer than 5 s.
  for (int i = 0; i < 8; ++i) {
    Advance(5.0);
    Send(pinging, PingMsg{1.0});
  }
  EXPECT_TRUE(link.closed.count(silent.id));
  EXPECT_EQ(TakeOf<KickedMsg>(silent).at(0).message, "idle: nothing received for 30 s");
  EXPECT_FALSE(link.closed.count(pinging.id));
  EXPECT_EQ(server->playerCount(), 1);
}

TEST_F(RoomLimits, AnotherProtocolVersionIsToldSoAndClosed) {
  const Client newer{nextId++, "", 0};
  server->OnConnected(newer.id, "test");
  auto connect = Encode(ConnectMsg{"app", "1.0", "", "n", "", ""});
  // The first byte of an encoded message is the protocol version. Encode writes the server's own
  // there, so it is overwritten and the bytes are sent raw.
  connect[0] = kProtocolVersion + 1;
  SendRaw(newer.id, connect);
  auto result = TakeOf<ConnectResultMsg>(newer);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].code, ErrorCode::ProtocolVersionMismatch);
  EXPECT_NE(result[0].message.find("speaks 1"), std::string::npos) << result[0].message;
  EXPECT_TRUE(link.closed.count(newer.id));
  EXPECT_EQ(server->connectionCount(), 0);
}

// The 50 "k" properties are the same in all 60 rooms, and only "map" tells them apart. A search
// led by one of the common values would spend its four candidates on old rooms and never reach
// room55.
TEST_F(RoomLimits, RandomJoinFindsTheOldMatchAmongManyRoomsAndFollowsChanges) {
  auto config = DefaultConfig();
  config.limits.randomJoinCandidates = 4;
  Start(config);
  Hashtable many;
  for (int k = 0; k < 50; ++k) many["k" + std::to_string(k)] = Value(std::int32_t{k});
  for (int i = 0; i < 60; ++i) {
    Client owner = Connect("owner" + std::to_string(i));
    RoomOptions o;
    o.customProperties = many;
    o.customProperties["map"] = Value(i == 55 ? "Garden" : "Other");
    Create(owner, "room" + std::to_string(i), o);
  }
  Hashtable wanted = many;
  wanted["map"] = Value("Garden");
  Client seeker = Connect("seeker");
  Send(seeker, JoinRandomRoomMsg{wanted, 0, {}});
  EXPECT_EQ(TakeOf<JoinRoomResultMsg>(seeker).at(0).room.name, "room55")
      << "the rarest expected value leads to it, past the candidate budget";
  Send(seeker, LeaveRoomMsg{});

  // A room changing its properties or flags is found, or not, from then on.
  Client owner3{4, "owner3", 1};
  Send(owner3, SetRoomPropertiesMsg{{{"map", Value("Garden")}}, {}});
  Send(seeker, JoinRandomRoomMsg{wanted, 0, {}});
  // room3 now matches as well and is older than room55, so it wins.
  EXPECT_EQ(TakeOf<JoinRoomResultMsg>(seeker).at(0).room.name, "room3");
  Send(seeker, LeaveRoomMsg{});
  // Closing room3 must take it out of the search at once, which leaves room55 as the only match
  // again.
  Send(owner3, SetRoomFlagsMsg{false, std::nullopt});
  Send(seeker, JoinRandomRoomMsg{wanted, 0, {}});
  EXPECT_EQ(TakeOf<JoinRoomResultMsg>(seeker).at(0).room.name, "room55");
  Send(seeker, LeaveRoomMsg{});
  // With nothing expected, the oldest open room; a candidate budget of 4 is enough for that.
  Send(seeker, JoinRandomRoomMsg{{}, 0, {}});
  EXPECT_EQ(TakeOf<JoinRoomResultMsg>(seeker).at(0).room.name, "room0");
}

TEST_F(RoomLimits, LobbyListsAreHeldToTheByteBudget) {
  auto config = DefaultConfig();
  config.limits.lobbyBytesPerSecond = 1024;
  Start(config);
  for (int i = 0; i < 80; ++i) {
    Client owner = Connect("owner" + std::to_string(i));
    RoomOptions o;
    Create(owner, "a-room-with-a-long-name-" + std::to_string(i), o);
  }
  Client watcher = Connect("watcher");
  Send(watcher, JoinLobbyMsg{});
  EXPECT_EQ(TakeOf<RoomListMsg>(watcher).size(), 1u);
  // Joining again and again buys no extra lists.
  for (int i = 0; i < 10; ++i) {
    Send(watcher, LeaveLobbyMsg{});
    Send(watcher, JoinLobbyMsg{});
  }
  EXPECT_TRUE(TakeOf<RoomListMsg>(watcher).empty());

  // The list is about 3 kB, so pushes come about 3 s apart instead of every second.
  Client mover = Connect("mover");
  int lists = 0;
  // Each step joins and leaves another room, so there is always a change to push and only the byte
  // budget can hold the lists back.
  for (int step = 0; step < 40; ++step) {
    Send(mover, JoinRoomMsg{"a-room-with-a-long-name-" + std::to_string(step), false, {}});
    Send(mover, LeaveRoomMsg{});
    Advance(0.25);
    lists += static_cast<int>(TakeOf<RoomListMsg>(watcher).size());
  }
  EXPECT_GE(lists, 2);
  EXPECT_LE(lists, 5) << "10 s at 1 kB/s for a list of about 3 kB; unbounded it would be 10";
}

}  // namespace
}  // namespace hw::net::test
