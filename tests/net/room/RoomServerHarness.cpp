/*
 * Feeds encoded client messages straight into a RoomServer and keeps what it sends back, decoded,
 * in one queue per connection. The helpers send a request and read the answer from that queue at
 * once, so they rely on the server replying before OnReceived returns; nothing here waits. Start
 * has to build the server before a client connects.
 */
#include "tests/net/room/RoomServerHarness.h"

namespace hw::net::test {

void RecordingLink::Send(ConnectionId to, std::span<const std::uint8_t> message, Delivery delivery) {
  auto decoded = Decode(message);
  // A failed ASSERT returns from here, so an unreadable message adds to neither list and inbox and
  // deliveries stay matched index by index.
  ASSERT_TRUE(decoded.ok()) << "the server sent what a client cannot read: " << decoded.error();
  inbox[to].push_back(std::move(*decoded));
  deliveries[to].push_back(delivery);
}

void RecordingLink::Close(ConnectionId connection, std::string_view) { closed.insert(connection); }

RoomServerConfig RoomServerHarness::DefaultConfig() {
  RoomServerConfig config;
  config.regions = {"eu", "us"};
  config.applications = {ApplicationSettings{"app", {"1.0"}, {}}};
  // Tests step minutes of virtual time without the pings a real client sends.
  config.idleTimeoutSeconds = 3600;
  return config;
}

void RoomServerHarness::Start(RoomServerConfig config) {
  ASSERT_TRUE(RoomServer::ValidateConfig(config).empty());
  server = std::make_unique<RoomServer>(std::move(config), link, clock);
}

void RoomServerHarness::TearDown() {
  // The server is still null when the first Start refused its config.
  if (!server) return;
  for (const std::string& problem : server->CheckConsistency()) ADD_FAILURE() << problem;
}

Client RoomServerHarness::Connect(const std::string& userId) {
  Client c{nextId++, userId, 0};
  server->OnConnected(c.id, "test#" + std::to_string(c.id));
  Send(c, ConnectMsg{"app", "1.0", "", userId, "", userId + "-nick"});
  auto results = TakeOf<ConnectResultMsg>(c);
  EXPECT_EQ(results.size(), 1u);
  if (!results.empty()) {
    EXPECT_EQ(results[0].code, ErrorCode::Ok) << results[0].message;
  }
  return c;
}

void RoomServerHarness::Send(const Client& c, const Message& m, Delivery d) {
  server->OnReceived(c.id, Encode(m), d);
}

void RoomServerHarness::SendRaw(ConnectionId id, std::vector<std::uint8_t> bytes) {
  server->OnReceived(id, bytes, Delivery::Reliable);
}

std::vector<Message> RoomServerHarness::Take(const Client& c) {
  std::vector<Message> out = std::move(link.inbox[c.id]);
  // A moved-from vector has no guaranteed contents, so it is cleared explicitly.
  link.inbox[c.id].clear();
  link.deliveries[c.id].clear();
  return out;
}

JoinRoomResultMsg RoomServerHarness::Create(Client& c, const std::string& room, RoomOptions options) {
  Send(c, CreateRoomMsg{room, std::move(options), {}});
  auto results = TakeOf<JoinRoomResultMsg>(c);
  EXPECT_EQ(results.size(), 1u);
  if (results.empty()) return {};
  EXPECT_EQ(results[0].code, ErrorCode::Ok) << results[0].message;
  c.actor = results[0].localActor;
  return results[0];
}

JoinRoomResultMsg RoomServerHarness::Join(Client& c, const std::string& room, bool rejoin) {
  Send(c, JoinRoomMsg{room, rejoin, {}});
  // Searched from the back, since an earlier join may have left its result. Nothing is removed,
  // unlike in Create, so the test can still Take what came with the join.
  auto& inbox = link.inbox[c.id];
  for (auto it = inbox.rbegin(); it != inbox.rend(); ++it) {
    if (auto* r = std::get_if<JoinRoomResultMsg>(&*it)) {
      if (r->code == ErrorCode::Ok) c.actor = r->localActor;
      return *r;
    }
  }
  ADD_FAILURE() << "no join result";
  return {};
}

std::vector<Client> RoomServerHarness::RoomOf(int n, RoomOptions options, const std::string& room) {
  std::vector<Client> clients;
  for (int i = 1; i <= n; ++i) clients.push_back(Connect("p" + std::to_string(i)));
  // Needs n of at least 1. With n = 3, p1 creates and the loop below joins p2 and p3.
  Create(clients[0], room, options);
  for (int i = 1; i < n; ++i) EXPECT_EQ(Join(clients[static_cast<std::size_t>(i)], room).code, ErrorCode::Ok);
  // Drained after the last join, so that what later joins sent to earlier clients goes too.
  for (const Client& c : clients) Take(c);
  return clients;
}

void RoomServerHarness::Advance(double seconds) {
  clock.Advance(seconds);
  // One tick for the whole step: Advance(60) ticks once, at the new time.
  server->Tick();
}

}  // namespace hw::net::test
