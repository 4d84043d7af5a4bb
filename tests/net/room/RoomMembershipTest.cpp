/*
 * Tests how players get into a room, keep or lose their seat and what they leave behind. Each test
 * drives a server through harness clients: it sends operations, moves the clock where a time limit
 * matters, and then reads the messages waiting for each client and the server's own summaries.
 * Many checks depend on the order in which rooms were created and players joined, since that
 * decides actor numbers, the next master and which room a random join finds. The rejoin tests run
 * one scenario over a table of seat times and absences.
 */
#include "net/protocol/ViewIds.h"
#include "tests/net/room/RoomServerHarness.h"

namespace hw::net::test {
namespace {

using RoomMembership = RoomServerHarness;

// The map is set as a room property, which random joins match against, and named as a lobby
// property, without which the lobby list would not show it.
RoomOptions MapRoom(const char* map, std::uint8_t maxPlayers) {
  RoomOptions o;
  o.maxPlayers = maxPlayers;
  o.customProperties = {{"map", Value(map)}};
  o.lobbyProperties = {"map"};
  return o;
}

// The owners stay in their rooms and the rooms are created in the listed order, so "oldest" can be
// read off the list. A match must agree on the expected properties and on the exact maxPlayers,
// where 0 accepts any size.
TEST_F(RoomMembership, JoinRandomHonoursMapAndMaxPlayers) {
  Client host = Connect("host");
  RoomOptions hidden = MapRoom("Garden", 4);
  hidden.isVisible = false;
  RoomOptions closed = MapRoom("Garden", 4);
  closed.isOpen = false;
  const std::vector<std::pair<std::string, RoomOptions>> rooms = {
      {"hidden", hidden}, {"closed", closed}, {"bulwix4", MapRoom("BulwixHills", 4)},
      {"garden2", MapRoom("Garden", 2)}, {"garden4", MapRoom("Garden", 4)}, {"garden4b", MapRoom("Garden", 4)},
  };
  for (const auto& [name, options] : rooms) {
    Client owner = Connect("owner-" + name);
    Create(owner, name, options);
  }
  struct Case {
    Hashtable expected;
    std::uint8_t maxPlayers;
    const char* room;  ///< Empty: no match.
  };
  // With size 0 the Garden search gives garden2, as it was created before garden4. With nothing
  // expected at all the first two rooms are passed over, being hidden and closed, and bulwix4 is
  // next.
  const std::vector<Case> cases = {
      {{{"map", Value("Garden")}}, 4, "garden4"},  // the oldest match, not the hidden or closed one
      {{{"map", Value("Garden")}}, 2, "garden2"},
      {{{"map", Value("Garden")}}, 0, "garden2"},
      {{{"map", Value("BulwixHills")}}, 4, "bulwix4"},
      {{{"map", Value("VorgashEstate")}}, 4, ""},
      {{{"map", Value("BulwixHills")}}, 2, ""},
      {{}, 0, "bulwix4"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Client seeker = Connect("seeker" + std::to_string(n++));
    Send(seeker, JoinRandomRoomMsg{c.expected, c.maxPlayers, {}});
    auto result = TakeOf<JoinRoomResultMsg>(seeker);
    ASSERT_EQ(result.size(), 1u);
    if (std::string(c.room).empty()) {
      EXPECT_EQ(result[0].code, ErrorCode::NoRandomMatchFound) << ToString(c.expected);
    } else {
      EXPECT_EQ(result[0].code, ErrorCode::Ok) << result[0].message;
      EXPECT_EQ(result[0].room.name, c.room) << ToString(c.expected);
      // The seat must be freed again: garden2 has two, one of them its owner's, and the following
      // case expects to find it open.
      Send(seeker, LeaveRoomMsg{});
    }
  }
}

TEST_F(RoomMembership, JoinFailuresCarryTheirCodes) {
  auto clients = RoomOf(2, MapRoom("Garden", 2));
  Client other = Connect("other");
  EXPECT_EQ(Join(other, "missing").code, ErrorCode::GameDoesNotExist);
  EXPECT_EQ(Join(other, "r").code, ErrorCode::GameFull);
  // Clears what the failed joins left, so that the first result read below answers the create.
  Take(other);
  Send(other, CreateRoomMsg{"r", {}, {}});
  EXPECT_EQ(TakeOf<JoinRoomResultMsg>(other).at(0).code, ErrorCode::GameIdAlreadyExists);
  Send(clients[0], SetRoomFlagsMsg{false, std::nullopt});
  // The room was full as well as closed. Freeing a seat makes sure that the refusal is about the
  // closed flag.
  Send(clients[1], LeaveRoomMsg{});
  EXPECT_EQ(Join(other, "r").code, ErrorCode::GameClosed);
}

TEST_F(RoomMembership, JoinOrCreateCreatesOnceThenJoins) {
  Client a = Connect("a"), b = Connect("b");
  // Both clients send the same request. The first finds no such room and creates it, the second
  // joins it, and created is the only sign of which of the two happened.
  for (Client* c : {&a, &b}) {
    Send(*c, JoinOrCreateRoomMsg{"arena", {}, {}});
    const auto result = TakeOf<JoinRoomResultMsg>(*c).at(0);
    EXPECT_EQ(result.code, ErrorCode::Ok);
    EXPECT_EQ(result.request, MessageKind::JoinOrCreateRoom);
    EXPECT_EQ(result.created, c == &a);
  }
  EXPECT_EQ(server->Rooms().at(0).activePlayers, 2);
}

TEST_F(RoomMembership, ServerNamesUnnamedRoomsUniquely) {
  Client a = Connect("a"), b = Connect("b");
  const auto ra = Create(a, "");
  const auto rb = Create(b, "");
  EXPECT_FALSE(ra.room.name.empty());
  EXPECT_NE(ra.room.name, rb.room.name);
  EXPECT_TRUE(ra.created);
}

TEST_F(RoomMembership, ActorNumbersAreNeverReused) {
  auto clients = RoomOf(3);
  Send(clients[2], LeaveRoomMsg{});
  Client next = Connect("next");
  // Actor 3 has left, yet the newcomer becomes 4. View ids are built from actor numbers, so a
  // reused number could mix up the objects of two players.
  EXPECT_EQ(Join(next, "r").localActor, 4);
}

// Both objects come from the master and have ids of its block, but the last argument differs: the
// zombie belongs to the room and survives, the hero belongs to actor 1 and is destroyed with its
// leaving.
TEST_F(RoomMembership, MasterHandOverPassesRoomObjectsAndTellsEveryone) {
  auto clients = RoomOf(3);
  const std::int32_t director = MakeViewId(1, 1), masterHero = MakeViewId(1, 2);
  Send(clients[0], InstantiateMsg{0, 0, "Zombie", {director}, {}, {}, 0, {}, true});
  Send(clients[0], InstantiateMsg{0, 0, "Hero", {masterHero}, {}, {}, 0, {}, false});
  for (const Client& c : clients) Take(c);

  Disconnect(clients[0]);  // vanishes mid-match
  // Both remaining players must hear the same three things: actor 2 is master, the hero is gone
  // and actor 1 has left for good. They are searched for in the whole batch, so this loop does not
  // depend on their order.
  for (std::size_t i : {1u, 2u}) {
    auto messages = Take(clients[i]);
    auto has = [&](auto pred) { return std::any_of(messages.begin(), messages.end(), pred); };
    EXPECT_TRUE(has([&](const Message& m) {
      auto* s = std::get_if<MasterClientSwitchedMsg>(&m);
      return s && s->newMaster == 2 && s->previousMaster == 1;
    }));
    EXPECT_TRUE(has([&](const Message& m) {
      auto* d = std::get_if<DestroyedMsg>(&m);
      return d && d->viewId == masterHero;
    }));
    EXPECT_TRUE(has([&](const Message& m) {
      auto* l = std::get_if<PlayerLeftMsg>(&m);
      return l && l->actorNumber == 1 && !l->becameInactive;
    }));
  }
  // The room object is now the new master's to act for: its streams pass, and it may destroy it.
  Send(clients[1], ViewStreamMsg{0, {{director, {1}}}}, Delivery::UnreliableSequenced);
  EXPECT_EQ(TakeOf<ViewStreamMsg>(clients[2]).size(), 1u);
  Send(clients[1], DestroyMsg{director});
  EXPECT_EQ(TakeOf<DestroyedMsg>(clients[2]).size(), 1u);
  EXPECT_EQ(server->Rooms().at(0).masterActor, 2);
}

// With cleanup off, the leaver's objects are neither destroyed nor left with an owner who is gone.
// They pass to the room, and calls buffered on them stay.
TEST_F(RoomMembership, LeaverObjectsPassToTheRoomWhenCleanupIsOff) {
  RoomOptions keep;
  keep.cleanupCacheOnLeave = false;
  auto clients = RoomOf(2, keep);
  const std::int32_t plant = MakeViewId(2, 1);
  Send(clients[1], InstantiateMsg{0, 0, "Plant", {plant}, {}, {}, 0, {}, false});
  Send(clients[1], RpcMsg{0, plant, "Grow", RpcTarget::AllBuffered, 0, {}});
  Send(clients[1], LeaveRoomMsg{});
  auto changed = TakeOf<OwnershipChangedMsg>(clients[0]);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed[0].newOwner, kRoomActor);
  EXPECT_EQ(changed[0].previousOwner, 2);

  Client late = Connect("late");
  Join(late, "r");
  auto replay = Take(late);
  // The object comes before the call made on it, as the joiner needs the view before it can run
  // "Grow". The owner in the replay is already the room.
  ASSERT_EQ(replay.size(), 3u);
  EXPECT_EQ(std::get<InstantiateMsg>(replay[1]).owner, kRoomActor);
  EXPECT_EQ(std::get<RpcMsg>(replay[2]).method, "Grow");
}

TEST_F(RoomMembership, LeaverObjectsAndCallsGoWhenCleanupIsOn) {
  auto clients = RoomOf(2);
  const std::int32_t plant = MakeViewId(2, 1);
  Send(clients[1], InstantiateMsg{0, 0, "Plant", {plant}, {}, {}, 0, {}, false});
  // This call is on a scene view, not on the leaver's object, so it would not go with the plant.
  // It has to go because its sender left.
  Send(clients[1], RpcMsg{0, 5, "Opened", RpcTarget::AllBuffered, 0, {}});
  Send(clients[1], LeaveRoomMsg{});
  auto destroyed = TakeOf<DestroyedMsg>(clients[0]);
  ASSERT_EQ(destroyed.size(), 1u);
  // The destruction is sent in the name of the room, not of the player who left.
  EXPECT_EQ(destroyed[0].sender, kRoomActor);
  EXPECT_EQ(server->Rooms().at(0).cachedEvents, 0);
}

// One absence and its expected outcome. The name becomes part of the test's name, so it may hold
// only letters, digits and underscores.
struct RejoinCase {
  const char* name;
  std::int32_t playerTtlMs;
  double awaySeconds;
  bool rejoin;
  ErrorCode expected;
};

class RoomRejoin : public RoomServerHarness, public ::testing::WithParamInterface<RejoinCase> {};

TEST_P(RoomRejoin, ComesBackAsTheSameActorOnlyWithinTheTtl) {
  const RejoinCase& c = GetParam();
  RoomOptions options;
  options.playerTtlMs = c.playerTtlMs;
  options.emptyRoomTtlMs = 60000;
  auto clients = RoomOf(2, options);
  const std::int32_t hero = MakeViewId(2, 1);
  Send(clients[1], InstantiateMsg{0, 0, "Hero", {hero}, {}, {}, 0, {}, false});
  Disconnect(clients[1]);
  Advance(c.awaySeconds);

  // The same user id on a new connection is what ties the returning player to its old seat.
  Client back = Connect("p2");
  const auto result = Join(back, "r", c.rejoin);
  EXPECT_EQ(result.code, c.expected) << result.message;
  // What follows is about a regained seat, which the refused cases do not have.
  if (c.expected != ErrorCode::Ok) return;
  EXPECT_EQ(result.localActor, 2);
  EXPECT_TRUE(result.rejoined);
  auto replay = Take(back);
  // The hero was kept while its owner was away and is sent back to that owner, who starts with an
  // empty scene.
  ASSERT_EQ(replay.size(), 2u);
  EXPECT_EQ(std::get<InstantiateMsg>(replay[1]).viewIds.at(0), hero);
  auto joined = TakeOf<PlayerJoinedMsg>(clients[0]);
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_TRUE(joined[0].rejoined);
}

// A seat of 10000 ms is still there after 5 s and gone after 10.5 s. With -1 it is held for 300 s,
// so 290 s succeed and 301 s fail. With 0 there is no seat to return to even at once. A plain join
// is refused while the seat is held: the client must ask to rejoin.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomRejoin,
    ::testing::Values(RejoinCase{"within_ttl", 10000, 5.0, true, ErrorCode::Ok},
                      // "Forever" lasts as long as the server keeps seats (5 minutes by default).
                      RejoinCase{"ttl_forever", -1, 290.0, true, ErrorCode::Ok},
                      RejoinCase{"ttl_forever_past_the_cap", -1, 301.0, true, ErrorCode::JoinFailedWithRejoinerNotFound},
                      RejoinCase{"ttl_zero", 0, 0.0, true, ErrorCode::JoinFailedWithRejoinerNotFound},
                      RejoinCase{"after_ttl", 10000, 10.5, true, ErrorCode::JoinFailedWithRejoinerNotFound},
                      RejoinCase{"plain_join_while_seated", 10000, 1.0, false, ErrorCode::JoinFailedFoundInactiveJoiner}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing disconnects the old connection here. The rejoin itself moves seat 2 to the new
// connection and closes the old one, so one user never holds two.
TEST_F(RoomMembership, RejoinTakesOverASeatWhoseLossWasNotNoticedYet) {
  RoomOptions options;
  options.playerTtlMs = 10000;
  auto clients = RoomOf(2, options);
  Client again = Connect("p2");
  EXPECT_EQ(Join(again, "r", true).localActor, 2);
  EXPECT_TRUE(link.closed.count(clients[1].id));
}

TEST_F(RoomMembership, EmptyRoomLivesForItsTtlOnly) {
  RoomOptions options;
  options.emptyRoomTtlMs = 1000;
  auto clients = RoomOf(1, options);
  Send(clients[0], LeaveRoomMsg{});
  // The time counts from the last player's leaving: at 0.9 s the room is still there, at 1.1 s it
  // is gone.
  Advance(0.9);
  EXPECT_EQ(server->roomCount(), 1);
  Advance(0.2);
  EXPECT_EQ(server->roomCount(), 0);
}

TEST_F(RoomMembership, LobbyListsVisibleRoomsWithLobbyPropertiesOnly) {
  Client a = Connect("a"), b = Connect("b"), watcher = Connect("watcher");
  RoomOptions shown = MapRoom("Garden", 4);
  shown.customProperties["GardenHP"] = Value(100.0f);
  shown.emptyRoomTtlMs = 60000;
  RoomOptions hidden = MapRoom("Garden", 4);
  hidden.isVisible = false;
  Create(a, "shown", shown);
  Create(b, "hidden", hidden);
  Send(watcher, JoinLobbyMsg{});
  auto stats = TakeOf<LobbyStatsMsg>(watcher);
  ASSERT_EQ(stats.size(), 1u);
  EXPECT_EQ(stats[0].playersOnline, 3);
  EXPECT_EQ(stats[0].playersInRooms, 2);
  // The hidden room and its owner count in the totals, although the list leaves the room out.
  EXPECT_EQ(stats[0].rooms, 2);

  Send(a, LeaveRoomMsg{});
  Advance(1.0);
  auto messages = Take(watcher);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(std::get<LobbyStatsMsg>(messages[0]).playersInRooms, 1);
  const auto& list = std::get<RoomListMsg>(messages[1]);
  ASSERT_EQ(list.rooms.size(), 1u);
  EXPECT_EQ(list.rooms[0].name, "shown");
  EXPECT_EQ(list.rooms[0].playerCount, 0);
  // "GardenHP" is a room property too but was not named for the lobby, so it must not show up
  // here. The empty room itself is still listed, since its 60 s are running.
  EXPECT_EQ(list.rooms[0].properties, (Hashtable{{"map", Value("Garden")}}));
}

}  // namespace
}  // namespace hw::net::test
