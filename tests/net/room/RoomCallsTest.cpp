/*
 * Exercises how the room server passes on calls, instantiations and view streams: who receives
 * them, under which sender, in what order and with which delivery. Each test fills a room through
 * the harness, sends messages as one client and inspects what the others took from their queues.
 * Client i in the list is actor i + 1, and the first one is the master. Queues keep earlier
 * messages, so tests empty them before counting new ones.
 */
#include <algorithm>

#include "net/protocol/ViewIds.h"
#include "tests/net/room/RoomServerHarness.h"

namespace hw::net::test {
namespace {

using RoomCalls = RoomServerHarness;

// Returns the actors that got the named call. Being a set, it shows who was reached but not how
// often.
std::set<std::int32_t> ReceiversOf(RoomCalls& t, std::vector<Client>& clients, const std::string& method) {
  std::set<std::int32_t> out;
  for (const Client& c : clients) {
    for (const RpcMsg& call : t.TakeOf<RpcMsg>(c)) {
      if (call.method == method) out.insert(c.actor);
    }
  }
  return out;
}

// All and AllBuffered do not come back to the sender, so for the server they reach the same actors
// as Others. AllViaServer does come back, and a Player call aimed at the sender itself reaches
// nobody.
TEST_F(RoomCalls, TargetsReachExactlyTheRightActors) {
  auto clients = RoomOf(3);  // actors 1 (master), 2, 3
  struct Case {
    RpcTarget target;
    std::int32_t sender;
    std::int32_t targetActor;
    std::set<std::int32_t> receivers;
  };
  const std::vector<Case> cases = {
      {RpcTarget::All, 2, 0, {1, 3}},
      {RpcTarget::Others, 2, 0, {1, 3}},
      {RpcTarget::AllBuffered, 2, 0, {1, 3}},
      {RpcTarget::OthersBuffered, 2, 0, {1, 3}},
      {RpcTarget::MasterClient, 2, 0, {1}},
      // Sent before the sender heard it had become master: back to it.
      {RpcTarget::MasterClient, 1, 0, {1}},
      {RpcTarget::Player, 1, 3, {3}},
      {RpcTarget::Player, 2, 2, {}},
      {RpcTarget::AllViaServer, 3, 0, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    // Target and sender together make the name unique, for instance a different one for each of
    // the two MasterClient cases, so a call from an earlier case cannot be mistaken for this one.
    const std::string method = "Call" + std::to_string(static_cast<int>(c.target)) + "_" + std::to_string(c.sender);
    Send(clients[static_cast<std::size_t>(c.sender - 1)], RpcMsg{0, 7, method, c.target, c.targetActor, {}});
    EXPECT_EQ(ReceiversOf(*this, clients, method), c.receivers) << method;
  }
}

// Client 1 is actor 2 but writes 3 or 1 into the messages. The receivers must see 2 in each,
// including the owner of the new object.
TEST_F(RoomCalls, SenderIsStampedFromTheConnection) {
  auto clients = RoomOf(3);
  Send(clients[1], RpcMsg{3, 7, "TakeDamageRPC", RpcTarget::Others, 0, {Value(5.0f)}});
  Send(clients[1], InstantiateMsg{3, 3, "Hero", {MakeViewId(2, 1)}, {}, {}, 0, {}, false});
  Send(clients[1], ViewStreamMsg{1, {{MakeViewId(2, 1), {9}}}}, Delivery::UnreliableSequenced);

  auto received = Take(clients[2]);
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(std::get<RpcMsg>(received[0]).sender, 2);
  EXPECT_EQ(std::get<InstantiateMsg>(received[1]).sender, 2);
  EXPECT_EQ(std::get<InstantiateMsg>(received[1]).owner, 2);
  EXPECT_EQ(std::get<ViewStreamMsg>(received[2]).sender, 2);
  // Looks at the master's link as well: the stream went out to it the way it came in.
  EXPECT_EQ(link.deliveries[clients[0].id].back(), Delivery::UnreliableSequenced);
}

// Sends the same stream once reliably and once unreliably, so a server that used one fixed
// delivery for streams would fail one of the two rounds.
TEST_F(RoomCalls, ViewStreamsKeepTheDeliveryTheyArrivedWith) {
  auto clients = RoomOf(2);
  Send(clients[0], InstantiateMsg{1, 1, "Hero", {MakeViewId(1, 1)}, {}, {}, 0, {}, false});
  // Clears the instantiation, so that the counts below concern streams alone.
  Take(clients[1]);
  for (Delivery d : {Delivery::Reliable, Delivery::UnreliableSequenced}) {
    Send(clients[0], ViewStreamMsg{1, {{MakeViewId(1, 1), {9}}}}, d);
    const auto& sent = link.deliveries[clients[1].id];
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), d);
    EXPECT_EQ(TakeOf<ViewStreamMsg>(clients[1]).size(), 1u);
  }
}

TEST_F(RoomCalls, CallsOfOneSenderArriveInTheOrderSent) {
  auto clients = RoomOf(2);
  for (int i = 0; i < 50; ++i) Send(clients[1], RpcMsg{0, 7, "Seq", RpcTarget::Others, 0, {Value(std::int32_t{i})}});
  auto calls = TakeOf<RpcMsg>(clients[0]);
  ASSERT_EQ(calls.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(calls[static_cast<std::size_t>(i)].args[0].as<std::int32_t>(), i);
}

// Of the two zombies, A is destroyed before the late client joins. Its instantiation and both of
// its buffered calls, including the repeated one, must be gone, while B's instantiation, B's
// buffered call and the scene view's call remain in the order sent.
TEST_F(RoomCalls, LaterJoinerGetsBufferedCallsInOrderWithoutThoseOfDestroyedViews) {
  auto clients = RoomOf(2);
  Client& master = clients[0];
  const std::int32_t zombieA = MakeViewId(1, 1), zombieB = MakeViewId(1, 2), scene = 5;
  Send(master, InstantiateMsg{0, 0, "Zombie", {zombieA}, {}, {}, 0, {}, true});
  Send(master, InstantiateMsg{0, 0, "Zombie", {zombieB}, {}, {}, 0, {}, true});
  Send(master, RpcMsg{0, zombieA, "DestRPC", RpcTarget::AllBuffered, 0, {}});
  Send(master, RpcMsg{0, zombieB, "RPCNewsPaperLost", RpcTarget::AllBuffered, 0, {}});
  Send(clients[1], RpcMsg{0, scene, "Die_RPC", RpcTarget::OthersBuffered, 0, {Value(std::int32_t{-1})}});
  // Not buffered, so it must be missing from the replay even though zombie B still exists.
  Send(master, RpcMsg{0, zombieB, "SyncHealthRPC", RpcTarget::Others, 0, {Value(3.0f)}});
  Send(master, RpcMsg{0, zombieA, "DestRPC", RpcTarget::AllBuffered, 0, {}});
  Send(master, DestroyMsg{zombieA});

  Client late = Connect("late");
  ASSERT_EQ(Join(late, "r").code, ErrorCode::Ok);
  auto replay = Take(late);
  ASSERT_EQ(replay.size(), 4u);  // join result, then the cache
  EXPECT_TRUE(std::holds_alternative<JoinRoomResultMsg>(replay[0]));
  EXPECT_EQ(std::get<InstantiateMsg>(replay[1]).viewIds, std::vector<std::int32_t>{zombieB});
  EXPECT_EQ(std::get<RpcMsg>(replay[2]).method, "RPCNewsPaperLost");
  EXPECT_EQ(std::get<RpcMsg>(replay[3]).method, "Die_RPC");
  // The replay keeps the original sender, although the server sends it long after the call.
  EXPECT_EQ(std::get<RpcMsg>(replay[3]).sender, 2);
}

TEST_F(RoomCalls, CallsForUnknownViewsAreRefused) {
  auto clients = RoomOf(2);
  // Lies in actor 2's own block but was never instantiated. Scene views such as 7 need no
  // instantiation, which is why the other tests can call them directly.
  const std::int32_t neverMade = MakeViewId(2, 9);
  Send(clients[1], RpcMsg{0, neverMade, "TakeDamageRPC", RpcTarget::MasterClient, 0, {}});
  EXPECT_TRUE(TakeOf<RpcMsg>(clients[0]).empty());
  auto refused = TakeOf<OperationRefusedMsg>(clients[1]);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].code, ErrorCode::UnknownView);
  // The refusal is also counted in the server's statistics, and just once.
  EXPECT_EQ(server->stats().refused, 1);
}

// Streams are filtered by entry. Actor 3 controls neither view, so nothing is left to forward; the
// master controls scene view 5 but not actor 2's hero, so its message arrives with one entry
// instead of two.
TEST_F(RoomCalls, StreamsOfViewsTheSenderDoesNotControlAreDropped) {
  auto clients = RoomOf(3);
  const std::int32_t hero2 = MakeViewId(2, 1);
  Send(clients[1], InstantiateMsg{0, 0, "Hero", {hero2}, {}, {}, 0, {}, false});
  // Empties the queues of the instantiation before streams are looked at.
  for (const Client& c : clients) Take(c);
  // Actor 3 writes the stream of actor 2's hero and of a room-owned scene view: neither is its own.
  Send(clients[2], ViewStreamMsg{0, {{hero2, {1}}, {5, {2}}}}, Delivery::UnreliableSequenced);
  EXPECT_TRUE(TakeOf<ViewStreamMsg>(clients[0]).empty());
  // The master controls room-owned scene views.
  Send(clients[0], ViewStreamMsg{0, {{hero2, {1}}, {5, {2}}}}, Delivery::UnreliableSequenced);
  auto streams = TakeOf<ViewStreamMsg>(clients[2]);
  ASSERT_EQ(streams.size(), 1u);
  ASSERT_EQ(streams[0].entries.size(), 1u);
  EXPECT_EQ(streams[0].entries[0].viewId, 5);
}

}  // namespace
}  // namespace hw::net::test
