/*
 * Tests what the server does with clients that are not entitled, not signed in, broken or too
 * busy. The tests open connections, some by hand to get at the answer to a failed sign-in, send
 * good or bad input and check the error code, whether the link was closed and that the remaining
 * players are unaffected. Time stands still until a test advances the clock, which makes token
 * expiry, rate limits and timeouts exact.
 */
#include "net/protocol/RelayToken.h"
#include "tests/net/room/RoomServerHarness.h"

namespace hw::net::test {
namespace {

using RoomSafety = RoomServerHarness;

// The fields of connect are, in order, application, version, region, user id and token, followed
// by one that these cases leave empty.
struct ConnectCase {
  const char* name;
  ConnectMsg connect;
  ErrorCode expected;
};

TEST_F(RoomSafety, HandshakeRefusesWhatIsNotServed) {
  auto config = DefaultConfig();
  config.tokenSecret = "s3cret";
  Start(config);
  // Tokens count in whole seconds while the clock gives milliseconds. Taking the time from the
  // server's own clock keeps the expiry cases independent of the real date.
  const std::int64_t now = clock.UnixMillis() / 1000;
  const std::string good = IssueRelayToken("s3cret", "alice", now + 60);
  // Each refused case differs from the valid one in a single point, so its code can only come from
  // that. A token is bound to its user, which is why bob fails with alice's. One that expires
  // exactly now has already expired.
  const std::vector<ConnectCase> cases = {
      {"valid token", {"app", "1.0", "eu", "alice", good, ""}, ErrorCode::Ok},
      {"default region", {"app", "1.0", "", "alice", good, ""}, ErrorCode::Ok},
      {"unknown app", {"other", "1.0", "eu", "alice", good, ""}, ErrorCode::InvalidApplication},
      {"unknown version", {"app", "0.9", "eu", "alice", good, ""}, ErrorCode::GameVersionRefused},
      {"unknown region", {"app", "1.0", "asia", "alice", good, ""}, ErrorCode::UnknownRegion},
      {"no token", {"app", "1.0", "eu", "alice", "", ""}, ErrorCode::InvalidAuthentication},
      {"someone else's token", {"app", "1.0", "eu", "bob", good, ""}, ErrorCode::InvalidAuthentication},
      {"expired token", {"app", "1.0", "eu", "alice", IssueRelayToken("s3cret", "alice", now), ""},
       ErrorCode::AuthenticationExpired},
  };
  for (const ConnectCase& c : cases) {
    const Client client{nextId++, c.connect.userId, 0};
    server->OnConnected(client.id, "test");
    Send(client, c.connect);
    auto result = TakeOf<ConnectResultMsg>(client);
    ASSERT_EQ(result.size(), 1u) << c.name;
    EXPECT_EQ(result[0].code, c.expected) << c.name << ": " << result[0].message;
    // Accepted clients stay open and refused ones are closed; comparing the two conditions checks
    // both directions at once.
    EXPECT_EQ(link.closed.count(client.id) == 1, c.expected != ErrorCode::Ok) << c.name;
  }
  // The log may report a refused sign-in but must hold neither the secret nor the token. The token
  // is searched for from its fourth character on.
  for (const LogLine& line : server->log().lines()) {
    EXPECT_EQ(line.text.find("s3cret"), std::string::npos);
    EXPECT_EQ(line.text.find(good.substr(3)), std::string::npos);
  }
}

// A given user id is kept as it is, including letters outside ASCII, and the connection can be
// found by it. An empty one is replaced, so that every signed-in player has an id.
TEST_F(RoomSafety, WithoutATokenSecretUserIdsAreTakenAsGivenOrAssigned) {
  Client named = Connect("Ромашка");
  EXPECT_EQ(server->FindConnection("Ромашка"), named.id);
  const Client anonymous{nextId++, "", 0};
  server->OnConnected(anonymous.id, "test");
  Send(anonymous, ConnectMsg{"app", "1.0", "", "", "", ""});
  auto result = TakeOf<ConnectResultMsg>(anonymous);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_FALSE(result[0].userId.empty());
}

TEST_F(RoomSafety, OperationsBeforeConnectAreRefused) {
  const Client early{nextId++, "", 0};
  server->OnConnected(early.id, "test");
  Send(early, CreateRoomMsg{"r", {}, {}});
  // The refusal alone does not close the link. It is closed later, when the client has still not
  // signed in after 11 s.
  EXPECT_EQ(TakeOf<OperationRefusedMsg>(early).at(0).code, ErrorCode::NotConnected);
  EXPECT_EQ(server->roomCount(), 0);
  Advance(11.0);
  EXPECT_TRUE(link.closed.count(early.id));
}

// Four kinds of bad input, each counted once and none passed on: a message cut short by a byte,
// one of another protocol version, one too large and one that only the server may send.
TEST_F(RoomSafety, MalformedAndOversizedMessagesAreDroppedAndCounted) {
  auto clients = RoomOf(2);
  auto call = Encode(RpcMsg{0, 7, "M", RpcTarget::Others, 0, {}});
  SendRaw(clients[1].id, {call.begin(), call.end() - 1});
  SendRaw(clients[1].id, {kProtocolVersion + 1, 33});
  // The argument alone is as long as the whole message may be, so the rest of the call pushes it
  // over the limit.
  Send(clients[1], RpcMsg{0, 7, "M", RpcTarget::Others, 0, {Value(ByteArray(kDefaultClientMessageBytes))}});
  Send(clients[1], PongMsg{});  // only the server sends those
  EXPECT_EQ(server->stats().malformed, 4);
  EXPECT_TRUE(Take(clients[0]).empty());
  EXPECT_FALSE(link.closed.count(clients[1].id));
  // A few bad messages do not cost the connection; a good one sent afterwards still gets through.
  Send(clients[1], RpcMsg{0, 7, "Still", RpcTarget::Others, 0, {}});
  EXPECT_EQ(TakeOf<RpcMsg>(clients[0]).size(), 1u);

  // Keeping it up is abuse: the sender is disconnected and its seat given up.
  for (int i = 0; i < DefaultConfig().limits.strikesBeforeKick; ++i) SendRaw(clients[1].id, {kProtocolVersion, 250});
  // The loop alone sends as many bad messages as the limit allows strikes, so it reaches the kick
  // whether or not the first four are still counted.
  EXPECT_TRUE(link.closed.count(clients[1].id));
  EXPECT_EQ(TakeOf<KickedMsg>(clients[1]).at(0).code, ErrorCode::MalformedMessage);
  EXPECT_EQ(server->Rooms().at(0).activePlayers, 1);
}

TEST_F(RoomSafety, PingIsAnsweredWithTheClientsOwnTime) {
  const Client early{nextId++, "", 0};
  server->OnConnected(early.id, "test");
  clock.Advance(2.5);
  Send(early, PingMsg{41.25});
  auto pong = TakeOf<PongMsg>(early);
  ASSERT_EQ(pong.size(), 1u);
  // The client's time comes back unchanged, so the client can work out the round trip from its own
  // clock alone. This is answered even before sign-in.
  EXPECT_EQ(pong[0].clientTime, 41.25);
  EXPECT_EQ(pong[0].serverTime, clock.RealtimeSeconds());
}

TEST_F(RoomSafety, FloodsPastTheRateAreDroppedThenDisconnected) {
  auto config = DefaultConfig();
  config.limits.messagesPerSecond = 10;
  config.limits.messageBurst = 20;
  config.limits.strikesBeforeKick = 30;
  Start(config);
  RoomOptions keepSeat;
  // Without a seat time, the kicked player leaves the room at once and the others are told right
  // away.
  keepSeat.playerTtlMs = 0;
  auto clients = RoomOf(2, keepSeat);
  Advance(5.0);  // both buckets full again after the handshake

  for (int i = 0; i < 40; ++i) Send(clients[1], RpcMsg{0, 7, "Spam", RpcTarget::Others, 0, {}});
  // No time passes during the loop, so just the burst of 20 gets through. The other 20 are dropped
  // and count as strikes, still fewer than the 30 that disconnect.
  EXPECT_EQ(TakeOf<RpcMsg>(clients[0]).size(), 20u);
  EXPECT_EQ(server->stats().rateLimited, 20);
  EXPECT_FALSE(link.closed.count(clients[1].id));

  Advance(1.0);  // ten more tokens
  // Ten of the 25 use up the new tokens. The remaining 15 would bring the strikes from 20 to 35,
  // so the limit of 30 is passed on the way.
  for (int i = 0; i < 25; ++i) Send(clients[1], RpcMsg{0, 7, "Spam", RpcTarget::Others, 0, {}});
  EXPECT_TRUE(link.closed.count(clients[1].id));
  EXPECT_EQ(TakeOf<KickedMsg>(clients[1]).at(0).code, ErrorCode::RateLimited);
  // The flooder is gone and the room stays consistent for the others.
  auto left = TakeOf<PlayerLeftMsg>(clients[0]);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].actorNumber, 2);
  EXPECT_EQ(server->Rooms().at(0).activePlayers, 1);
}

TEST_F(RoomSafety, ServerRefusesConnectionsPastItsLimit) {
  auto config = DefaultConfig();
  config.limits.maxConnections = 1;
  Start(config);
  Connect("first");
  const Client second{nextId++, "second", 0};
  server->OnConnected(second.id, "test");
  // The connection is accepted just long enough to be told why, then closed. It need not sign in
  // to get the answer.
  EXPECT_EQ(TakeOf<KickedMsg>(second).at(0).code, ErrorCode::ServerFull);
  EXPECT_TRUE(link.closed.count(second.id));
}

TEST_F(RoomSafety, BadSettingsAreExplained) {
  RoomServerConfig config;
  config.regions = {};
  config.limits.maxPlayersPerRoom = 0;
  config.limits.messagesPerSecond = 0;
  const auto problems = RoomServer::ValidateConfig(config);
  // Three settings are spoilt and four problems expected: the check goes through the whole
  // configuration instead of stopping at the first, and it needs no running server.
  EXPECT_EQ(problems.size(), 4u);
}

}  // namespace
}  // namespace hw::net::test
