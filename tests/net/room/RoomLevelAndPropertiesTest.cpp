#include "tests/net/room/RoomServerHarness.h"

namespace hw::net::test {
namespace {

using RoomLevelAndProperties = RoomServerHarness;

TEST_F(RoomLevelAndProperties, MasterLevelLoadIsFollowedAndGivenToLateJoiners) {
  auto clients = RoomOf(2);
  Send(clients[1], LoadLevelMsg{0, "BulwixHills"});
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[1]).at(0).code, ErrorCode::NotAllowed);
  EXPECT_TRUE(Take(clients[0]).empty());

  Send(clients[0], LoadLevelMsg{0, "Garden"});
  auto follow = TakeOf<LoadLevelMsg>(clients[1]);
  ASSERT_EQ(follow.size(), 1u);
  EXPECT_EQ(follow[0].levelName, "Garden");
  EXPECT_EQ(follow[0].sender, 1);

  Client late = Connect("late");
  EXPECT_EQ(Join(late, "r").room.levelName, "Garden");
}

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
  Send(clients[0], RpcMsg{0, 9, "Hit", RpcTarget::Others, 0, {}});
  EXPECT_EQ(TakeOf<RpcMsg>(clients[1]).size(), 1u);
}

TEST_F(RoomLevelAndProperties, PropertyChangesReachEveryoneWithRemovalsAndChecks) {
  auto clients = RoomOf(3);
  Send(clients[1], SetRoomPropertiesMsg{{{"GardenHP", Value(250.0f)}, {"map", Value("Garden")}}, {}});
  for (const Client& c : clients) {
    auto changed = TakeOf<RoomPropertiesChangedMsg>(c);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].sender, 2);
  }
  Send(clients[2], SetRoomPropertiesMsg{{{"GardenHP", Value(1.0f)}}, {{"GardenHP", Value(999.0f)}}});
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[2]).at(0).code, ErrorCode::PropertyCheckFailed);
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
  for (const Case& c : {Case{1, 2, true}, Case{1, 3, false}, Case{0, 3, true}, Case{0, 9, false}}) {
    Send(clients[c.sender], SetPlayerPropertiesMsg{c.actor, {{"HP", Value(10.0f)}}, {}});
    EXPECT_EQ(TakeOf<PlayerPropertiesChangedMsg>(clients[2]).size(), c.allowed ? 1u : 0u)
        << "actor " << clients[c.sender].actor << " sets " << c.actor;
    Take(clients[c.sender]);
  }
  Send(clients[1], SetNicknameMsg{"Кактус"});
  EXPECT_EQ(TakeOf<NicknameChangedMsg>(clients[0]).at(0).nickname, "Кактус");
  Client late = Connect("late");
  const auto players = Join(late, "r").room.players;
  ASSERT_EQ(players.size(), 4u);
  EXPECT_EQ(players[1].nickname, "Кактус");
  EXPECT_EQ(players[2].properties, (Hashtable{{"HP", Value(10.0f)}}));
}

TEST_F(RoomLevelAndProperties, OversizedPropertiesAreRefused) {
  auto clients = RoomOf(1);
  Send(clients[0], SetRoomPropertiesMsg{{{"big", Value(std::string(kMaxPropertiesBytes, 'x'))}}, {}});
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[0]).at(0).code, ErrorCode::PropertiesTooLarge);
  RoomOptions lobby;
  lobby.lobbyProperties = {"map"};
  Client other = Connect("other");
  Create(other, "lobbyroom", lobby);
  Send(other, SetRoomPropertiesMsg{{{"map", Value(std::string(kMaxLobbyPropertiesBytes, 'x'))}}, {}});
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(other).at(0).code, ErrorCode::PropertiesTooLarge);
}

}  // namespace
}  // namespace hw::net::test
