/*
 * Exercises the state a room keeps besides its objects: the current level, the room's and players'
 * properties, and nicknames. Each test has clients change this state, checks who is told and who
 * is refused, and often lets a late client join, because its join result shows what the server
 * really stored. Two rules recur: the master has rights that other players lack, and keys the
 * master has claimed stay closed to the others. As clients[0] is actor 1, indexes and actor
 * numbers differ by one.
 */
#include "tests/net/room/RoomServerHarness.h"

namespace hw::net::test {
namespace {

using RoomLevelAndProperties = RoomServerHarness;

TEST_F(RoomLevelAndProperties, MasterLevelLoadIsFollowedAndGivenToLateJoiners) {
  auto clients = RoomOf(2);
  // Sent by a player who is not the master: the sender is refused and the master hears nothing of
  // it.
  Send(clients[1], LoadLevelMsg{0, "BulwixHills"});
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[1]).at(0).code, ErrorCode::NotAllowed);
  EXPECT_TRUE(Take(clients[0]).empty());

  Send(clients[0], LoadLevelMsg{0, "Garden"});
  auto follow = TakeOf<LoadLevelMsg>(clients[1]);
  ASSERT_EQ(follow.size(), 1u);
  EXPECT_EQ(follow[0].levelName, "Garden");
  // The message was sent with 0; the server filled in the master's number.
  EXPECT_EQ(follow[0].sender, 1);

  Client late = Connect("late");
  EXPECT_EQ(Join(late, "r").room.levelName, "Garden");
}

// Events about scene views belong to a level: the buffered call on view 4 and the destruction of
// view 9 make two cached events. Loading "Garden" again keeps both, another level drops them.
TEST_F(RoomLevelAndProperties, ALevelChangeForgetsTheOldLevelsSceneViews) {
  auto clients = RoomOf(2);
  Send(clients[0], LoadLevelMsg{0, "Garden"});
  Send(clients[0], RpcMsg{0, 4, "RemovePoint", RpcTarget::AllBuffered, 0, {}});
  Send(clients[0], DestroyMsg{9});
  Send(clients[0], LoadLevelMsg{0, "Garden"});  // the same level again keeps them
  EXPECT_EQ(server->Rooms().at(0).cachedEvents, 2);
  Send(clients[0], LoadLevelMsg{0, "VorgashEstate"});
  EXPECT_EQ(server->Rooms().at(0).cachedEvents, 0);
  Take(clients[1]);
  // View 9 was destroyed in the old level. With that record gone, the number stands for a view of
  // the new level and can be called again.
  Send(clients[0], RpcMsg{0, 9, "Hit", RpcTarget::Others, 0, {}});
  EXPECT_EQ(TakeOf<RpcMsg>(clients[1]).size(), 1u);
}

TEST_F(RoomLevelAndProperties, PropertyChangesReachEveryoneWithRemovalsAndChecks) {
  auto clients = RoomOf(3);
  // The change reaches all three clients, the one who sent it included.
  Send(clients[1], SetRoomPropertiesMsg{{{"GardenHP", Value(250.0f)}, {"map", Value("Garden")}}, {}});
  for (const Client& c : clients) {
    auto changed = TakeOf<RoomPropertiesChangedMsg>(c);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].sender, 2);
  }
  // The second table holds the expected values. GardenHP is 250, not 999, so the write is refused.
  Send(clients[2], SetRoomPropertiesMsg{{{"GardenHP", Value(1.0f)}}, {{"GardenHP", Value(999.0f)}}});
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[2]).at(0).code, ErrorCode::PropertyCheckFailed);
  // Here the expected 250 matches, and the null value removes the key. The late joiner therefore
  // finds just "map".
  Send(clients[2], SetRoomPropertiesMsg{{{"GardenHP", Value()}}, {{"GardenHP", Value(250.0f)}}});

  Client late = Connect("late");
  EXPECT_EQ(Join(late, "r").room.options.customProperties, (Hashtable{{"map", Value("Garden")}}));
}

TEST_F(RoomLevelAndProperties, PlayersSetTheirOwnPropertiesAndTheMasterAnyones) {
  auto clients = RoomOf(3);
  struct Case {
    std::size_t sender;
    std::int32_t actor;
    bool allowed;
  };
  // Actor 2 may write its own properties but not actor 3's; the master may write actor 3's, but
  // not those of actor 9, who is not in the room.
  for (const Case& c : {Case{1, 2, true}, Case{1, 3, false}, Case{0, 3, true}, Case{0, 9, false}}) {
    Send(clients[c.sender], SetPlayerPropertiesMsg{c.actor, {{"HP", Value(10.0f)}}, {}});
    EXPECT_EQ(TakeOf<PlayerPropertiesChangedMsg>(clients[2]).size(), c.allowed ? 1u : 0u)
        << "actor " << clients[c.sender].actor << " sets " << c.actor;
    // Removes a refusal or notice from the sender's queue, so it cannot leak into the next case.
    Take(clients[c.sender]);
  }
  Send(clients[1], SetNicknameMsg{"Кактус"});
  EXPECT_EQ(TakeOf<NicknameChangedMsg>(clients[0]).at(0).nickname, "Кактус");
  Client late = Connect("late");
  const auto players = Join(late, "r").room.players;
  ASSERT_EQ(players.size(), 4u);
  // Players are listed by actor number here, so index 1 is actor 2 and index 2 is actor 3, whose
  // HP the master set.
  EXPECT_EQ(players[1].nickname, "Кактус");
  EXPECT_EQ(players[2].properties, (Hashtable{{"HP", Value(10.0f)}}));
}

TEST_F(RoomLevelAndProperties, KeysTheMasterMadeItsOwnAreRefusedFromEveryoneElse) {
  auto clients = RoomOf(3);
  // Another client's value before the master's claim is replaced by it.
  Send(clients[2], SetRoomPropertiesMsg{{{"GardenHP", Value(0.0f)}}, {}});
  // The last field claims the key for the master. The value 0 that actor 3 wrote before is
  // replaced in the same step.
  Send(clients[0], SetRoomPropertiesMsg{{{"GardenHP", Value(1000.0f)}}, {}, true});
  for (const Client& c : clients) Take(c);

  struct Case {
    const char* what;
    std::size_t sender;
    SetRoomPropertiesMsg write;
    bool allowed;
  };
  // A message with one claimed key is refused as a whole, so "map" is not written either. The
  // compare-and-set names the correct current value 1000 and is still refused, which shows that
  // the claim counts and not the check.
  const Case cases[] = {
      {"a mirror's write of the master's key", 1, {{{"GardenHP", Value(0.0f)}}, {}, false}, false},
      {"the key among others", 2, {{{"map", Value("x")}, {"GardenHP", Value(0.0f)}}, {}, false}, false},
      {"a removal of it", 1, {{{"GardenHP", Value()}}, {}, false}, false},
      {"a compare-and-set of it", 1, {{{"GardenHP", Value(0.0f)}}, {{"GardenHP", Value(1000.0f)}}, false}, false},
      {"a mirror claiming a key", 1, {{{"Wave", Value(9)}}, {}, true}, false},
      {"a mirror's own key", 1, {{{"map", Value("Garden")}}, {}, false}, true},
      {"the master's write", 0, {{{"GardenHP", Value(900.0f)}}, {}, false}, true},
  };
  for (const Case& c : cases) {
    Send(clients[c.sender], c.write);
    const auto refused = TakeOf<OperationRefusedMsg>(clients[c.sender]);
    // Watches a client other than the sender: client 1 when client 2 wrote, otherwise client 2.
    EXPECT_EQ(TakeOf<RoomPropertiesChangedMsg>(clients[c.sender == 2 ? 1 : 2]).size(), c.allowed ? 1u : 0u) << c.what;
    ASSERT_EQ(refused.size(), c.allowed ? 0u : 1u) << c.what;
    if (!c.allowed) {
      EXPECT_EQ(refused[0].code, ErrorCode::NotAllowed) << c.what;
    }
    // Empties all queues, since an allowed write is announced to every client and would be counted
    // in the next case.
    for (const Client& other : clients) Take(other);
  }
  // The room a later joiner and a new master start from holds the master's value.
  Client late = Connect("late");
  // 900 is the master's last write; none of the refused writes got into the stored room.
  EXPECT_EQ(Join(late, "r").room.options.customProperties.at("GardenHP"), Value(900.0f));

  // The key stays the master's role's: the next master writes it, the others still may not.
  Disconnect(clients[0]);
  // Clears the messages about the master's leaving before writes are counted.
  for (const Client& c : clients) Take(c);
  // Actor 2 is now the master and writes without claiming again: the claim is tied to the role and
  // outlives the player who made it.
  Send(clients[1], SetRoomPropertiesMsg{{{"GardenHP", Value(800.0f)}}, {}});
  EXPECT_EQ(TakeOf<RoomPropertiesChangedMsg>(clients[2]).size(), 1u);
  Send(clients[2], SetRoomPropertiesMsg{{{"GardenHP", Value(0.0f)}}, {}});
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[2]).at(0).code, ErrorCode::NotAllowed);
}

TEST_F(RoomLevelAndProperties, PlayerKeysTheMasterMadeItsOwnAreRefusedFromThePlayer) {
  auto clients = RoomOf(2);
  // Actor 2 is not the master, so it cannot claim a key even among its own properties.
  Send(clients[1], SetPlayerPropertiesMsg{2, {{"HP", Value(10.0f)}}, {}, true});
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[1]).at(0).code, ErrorCode::NotAllowed);
  Send(clients[0], SetPlayerPropertiesMsg{2, {{"HP", Value(30.0f)}}, {}, true});
  for (const Client& c : clients) Take(c);
  // The player's own write is refused because the master claimed HP just before; its unclaimed key
  // "Team" still goes through below.
  Send(clients[1], SetPlayerPropertiesMsg{2, {{"HP", Value(100.0f)}}, {}});
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[1]).at(0).code, ErrorCode::NotAllowed);
  Send(clients[1], SetPlayerPropertiesMsg{2, {{"Team", Value("Plants")}}, {}});
  EXPECT_EQ(TakeOf<PlayerPropertiesChangedMsg>(clients[0]).size(), 1u);
  Client late = Connect("late");
  // Index 1 is actor 2. Neither its first 10 nor its later 100 was stored.
  EXPECT_EQ(Join(late, "r").room.players.at(1).properties.at("HP"), Value(30.0f));
}

TEST_F(RoomLevelAndProperties, OversizedPropertiesAreRefused) {
  auto clients = RoomOf(1);
  // The value alone is as long as the whole limit, so together with its key it goes over.
  Send(clients[0], SetRoomPropertiesMsg{{{"big", Value(std::string(kMaxPropertiesBytes, 'x'))}}, {}});
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[0]).at(0).code, ErrorCode::PropertiesTooLarge);
  RoomOptions lobby;
  // Listing "map" as a lobby property makes its value count towards the lobby limit as well, which
  // the write below exceeds.
  lobby.lobbyProperties = {"map"};
  Client other = Connect("other");
  Create(other, "lobbyroom", lobby);
  Send(other, SetRoomPropertiesMsg{{{"map", Value(std::string(kMaxLobbyPropertiesBytes, 'x'))}}, {}});
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(other).at(0).code, ErrorCode::PropertiesTooLarge);
}

}  // namespace
}  // namespace hw::net::test
