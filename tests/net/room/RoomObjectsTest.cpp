/*
 * Tests who may create, destroy, hand over and stream the networked objects of a room. Each test
 * fills a room, where the first client is actor 1 and master, sends an operation from a player
 * with or without the right to it, and checks both the sender's answer and what the others
 * receive. Rights follow from the view id's block, the current owner and the master role, so the
 * tests choose sender and id together. Some then add a late joiner to see that the room's stored
 * state agrees with what the players saw live.
 */
#include "net/protocol/ViewIds.h"
#include "tests/net/room/RoomServerHarness.h"

namespace hw::net::test {
namespace {

using RoomObjects = RoomServerHarness;

// Sender and owner are left at 0, since the server decides them. Position and data get
// recognisable values that the receiving side can be checked against.
InstantiateMsg Object(std::string name, std::vector<std::int32_t> viewIds, bool roomObject = false) {
  return InstantiateMsg{0, 0, std::move(name), std::move(viewIds), {1, 0, 2}, {}, 0, {Value(std::int32_t{4})}, roomObject};
}

TEST_F(RoomObjects, InstantiationReachesTheOthersWithPoseAndData) {
  auto clients = RoomOf(3);
  Send(clients[1], Object("Hero", {MakeViewId(2, 1), MakeViewId(2, 2)}));
  // The creator gets no copy of its own message; it would otherwise build the object twice.
  EXPECT_TRUE(Take(clients[1]).empty());
  auto made = TakeOf<InstantiateMsg>(clients[2]);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].templateName, "Hero");
  EXPECT_EQ(made[0].position, (Vector3{1, 0, 2}));
  EXPECT_EQ(made[0].data.at(0), Value(std::int32_t{4}));
  EXPECT_FALSE(made[0].roomObject);
}

// Ids are handed out by the clients themselves, each within its own actor's block, so the server
// must refuse whatever could clash with another player, the scene or a live object.
TEST_F(RoomObjects, ViewIdsOutsideTheSendersBlockOrInUseAreRefused) {
  auto clients = RoomOf(2);
  Send(clients[1], Object("Hero", {MakeViewId(2, 1)}));
  const std::vector<std::vector<std::int32_t>> refused = {
      {MakeViewId(1, 5)},                    // the master's block
      {7},                                   // a scene view id
      {MakeViewId(2, 0)},                    // the block's own base is never a view
      {MakeViewId(2, 1)},                    // already live
      {MakeViewId(2, 3), MakeViewId(2, 3)},  // twice in one object
      {},
  };
  for (const auto& ids : refused) {
    Send(clients[1], Object("Hero", ids));
    auto answer = TakeOf<OperationRefusedMsg>(clients[1]);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(answer[0].code, ErrorCode::ViewIdRefused);
  }
  // Only the valid object from the start has reached the other player. None of the refused ones
  // was passed on, not even in part.
  EXPECT_EQ(TakeOf<InstantiateMsg>(clients[0]).size(), 1u);
}

TEST_F(RoomObjects, OnlyTheMasterCreatesRoomObjects) {
  auto clients = RoomOf(2);
  Send(clients[1], Object("Zombie", {MakeViewId(2, 1)}, true));
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[1]).at(0).code, ErrorCode::NotAllowed);
  Send(clients[0], Object("Zombie", {MakeViewId(1, 1)}, true));
  // The id lies in the master's block, yet the owner is the room: the flag decides, not the id.
  EXPECT_EQ(TakeOf<InstantiateMsg>(clients[1]).at(0).owner, kRoomActor);
}

TEST_F(RoomObjects, UnregisteredTemplatesAreRefused) {
  auto config = DefaultConfig();
  config.applications[0].templates = {"ShambletZombie", "Hero"};
  Start(config);
  auto clients = RoomOf(2);
  Send(clients[0], Object("Bomb", {MakeViewId(1, 1)}));
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[0]).at(0).code, ErrorCode::TemplateNotAllowed);
  EXPECT_TRUE(Take(clients[1]).empty());
  // Uses the view id of the refused "Bomb" again, which also shows that a refusal does not use the
  // id up.
  Send(clients[0], Object("ShambletZombie", {MakeViewId(1, 1)}));
  EXPECT_EQ(TakeOf<InstantiateMsg>(clients[1]).size(), 1u);
}

// The same Destroy comes from two players who do not own the object. Actor 3 is refused, and
// neither the object nor the other players notice; actor 1 succeeds because it is the master.
TEST_F(RoomObjects, DestructionByNeitherOwnerNorMasterIsIgnoredAndLogged) {
  auto clients = RoomOf(3);
  const std::int32_t hero = MakeViewId(2, 1);
  Send(clients[1], Object("Hero", {hero}));
  for (const Client& c : clients) Take(c);

  Send(clients[2], DestroyMsg{hero});
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[2]).at(0).code, ErrorCode::NotAllowed);
  EXPECT_TRUE(Take(clients[0]).empty());
  EXPECT_TRUE(server->log().Contains(LogLevel::Warning, "refused Destroy"));
  EXPECT_EQ(server->Rooms().at(0).views, 1);

  Send(clients[0], DestroyMsg{hero});  // the master may
  // Even the owner is told, with the master's actor number as the sender.
  EXPECT_EQ(TakeOf<DestroyedMsg>(clients[1]).at(0).sender, 1);
  EXPECT_EQ(TakeOf<DestroyedMsg>(clients[2]).size(), 1u);
  EXPECT_EQ(server->Rooms().at(0).views, 0);
}

// A scene view is part of the scene that every client loads, so there is no stored creation to
// delete. The room must remember the destruction instead and send it to each later joiner.
TEST_F(RoomObjects, DestroyedSceneViewsStayDestroyedForLaterJoiners) {
  auto clients = RoomOf(2);
  const std::int32_t prop = 12;
  Send(clients[0], RpcMsg{0, prop, "Break", RpcTarget::AllBuffered, 0, {}});
  Send(clients[0], DestroyMsg{prop});
  Client late = Connect("late");
  Join(late, "r");
  auto replay = Take(late);
  // The buffered "Break" is missing from the replay: destroying the view also dropped the calls
  // stored for it.
  ASSERT_EQ(replay.size(), 2u);
  EXPECT_EQ(std::get<DestroyedMsg>(replay[1]).viewId, prop);
  Send(late, RpcMsg{0, prop, "Break", RpcTarget::All, 0, {}});
  // The destroyed id remains known as gone, so even a player who was never there while it lived
  // cannot call it.
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(late).at(0).code, ErrorCode::UnknownView);
}

// Asking and giving are separate steps. A request changes nothing by itself and goes to the
// current owner alone, and only a transfer by someone with the right to it moves the object.
TEST_F(RoomObjects, OwnershipRequestGoesToTheOwnerWhoMayTransfer) {
  auto clients = RoomOf(3);
  const std::int32_t pot = MakeViewId(2, 1);
  Send(clients[1], Object("Pot", {pot}));
  for (const Client& c : clients) Take(c);

  Send(clients[2], RequestOwnershipMsg{pot});
  auto asked = TakeOf<OwnershipRequestedMsg>(clients[1]);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].requester, 3);
  EXPECT_TRUE(TakeOf<OwnershipRequestedMsg>(clients[0]).empty());

  Send(clients[2], TransferOwnershipMsg{pot, 3});  // not its to give
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(clients[2]).at(0).code, ErrorCode::NotAllowed);
  Send(clients[1], TransferOwnershipMsg{pot, 3});
  // Everyone gets the change, the old and the new owner included, as each client has to know whose
  // streams to follow.
  for (const Client& c : clients) {
    auto changed = TakeOf<OwnershipChangedMsg>(c);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].newOwner, 3);
    EXPECT_EQ(changed[0].previousOwner, 2);
  }
  // The old owner's stream no longer passes, the new owner's does.
  Send(clients[1], ViewStreamMsg{0, {{pot, {1}}}}, Delivery::UnreliableSequenced);
  EXPECT_TRUE(TakeOf<ViewStreamMsg>(clients[0]).empty());
  Send(clients[2], ViewStreamMsg{0, {{pot, {2}}}}, Delivery::UnreliableSequenced);
  EXPECT_EQ(TakeOf<ViewStreamMsg>(clients[0]).size(), 1u);
}

TEST_F(RoomObjects, NewMasterTakesOverTheSceneViewsOfTheRoom) {
  auto clients = RoomOf(3);
  const std::int32_t director = 3;
  Send(clients[1], RequestOwnershipMsg{director});  // owned by the room: the master decides
  EXPECT_EQ(TakeOf<OwnershipRequestedMsg>(clients[0]).at(0).currentOwner, kRoomActor);
  Send(clients[0], TransferOwnershipMsg{director, 2});
  Client late = Connect("late");
  // Scene views have no creation message that could carry a changed owner, so a joiner learns it
  // from the list in the join result.
  EXPECT_EQ(Join(late, "r").room.sceneViewOwners, (std::vector<std::pair<std::int32_t, std::int32_t>>{{director, 2}}));
}

}  // namespace
}  // namespace hw::net::test
