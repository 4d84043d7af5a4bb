/*
 * Drives a simulated network and relay by hand: nothing moves until Advance is called, so a test
 * decides how much time passes and can check exactly when something arrives. Advance passes what
 * reaches the server to a handler, here a Recorder that stamps it with the network's time, while a
 * client's events wait until they are polled. Most tests open a client, advance until it connects,
 * send or cut the link, advance again, then compare the server's log with the client's events.
 * Random delay and loss come from the network's seed, which makes whole logs comparable between
 * runs.
 */
#include <gtest/gtest.h>

#include "net/protocol/MessageCodec.h"
#include "net/transport/InProcessNetwork.h"
#include "net/transport/InProcessRelay.h"

namespace hw::net {
namespace {

/// What the server end saw, with the network time of each event.
struct Recorder final : ServerEventHandler {
  // Keeps a reference, so the network has to outlive the recorder; the tests declare the network
  // first.
  explicit Recorder(const InProcessNetwork& n) : network(n) {}
  void OnConnected(ConnectionId c, std::string_view) override { log.push_back({network.now(), c, "connect", {}}); }
  void OnReceived(ConnectionId c, std::span<const std::uint8_t> m, Delivery d) override {
    log.push_back({network.now(), c, d == Delivery::Reliable ? "reliable" : "unreliable", {m.begin(), m.end()}});
  }
  void OnDisconnected(ConnectionId c, std::string_view reason) override {
    log.push_back({network.now(), c, "gone:" + std::string(reason), {}});
  }
  struct Entry {
    double time;
    ConnectionId link;
    std::string what;
    std::vector<std::uint8_t> bytes;
    // Compares times as exact doubles, so two logs are equal only if their deliveries happened at
    // identical moments.
    bool operator==(const Entry&) const = default;
  };
  const InProcessNetwork& network;
  std::vector<Entry> log;
};

// Low byte first: 300 becomes {44, 1}, and NumberOf gives back 44 | (1 << 8) = 300. Numbers from 0
// to 65535 survive the round trip; NumberOf needs at least two bytes.
std::vector<std::uint8_t> Numbered(int i) { return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)}; }
int NumberOf(const std::vector<std::uint8_t>& b) { return b[0] | (b[1] << 8); }

std::vector<TransportEvent> Poll(ClientTransport& t) {
  std::vector<TransportEvent> events;
  t.Poll(events);
  return events;
}

// Loops until the client is connected, with no limit, so a link that cannot connect would hang the
// test. The events polled here are thrown away, which is why a later Poll starts after the
// Connected event.
void OpenAndConnect(InProcessNetwork& net, ClientTransport& client, ServerEventHandler& server, double step) {
  client.Open();
  while (!client.isConnected()) {
    net.Advance(step, server);
    Poll(client);
  }
}

TEST(InProcessNetwork, LatencyDelaysEachDirectionExactly) {
  InProcessNetwork net;
  Recorder server(net);
  auto client = net.CreateClient({0.05, 0.0, 0.0});
  client->Open();
  // Just short of the 0.05 s latency nothing may have arrived; the next 0.001 s completes it. The
  // client stays unconnected because the answer needs another 0.05 s to travel back.
  net.Advance(0.049, server);
  EXPECT_TRUE(server.log.empty());
  net.Advance(0.001, server);
  ASSERT_EQ(server.log.size(), 1u);
  EXPECT_FALSE(client->isConnected());
  net.Advance(0.05, server);
  EXPECT_EQ(Poll(*client).at(0).type, TransportEvent::Type::Connected);

  const double sentAt = net.now();
  ASSERT_TRUE(client->Send(Numbered(1), Delivery::Reliable));
  net.Send(net.lastLink(), Numbered(2), Delivery::Reliable);
  // Advances past the arrival time in one go. The recorded time must still be sentAt + 0.05, not
  // sentAt + 0.1, so the clock has to stand at the delivery's own time while the handler runs.
  net.Advance(0.1, server);
  EXPECT_DOUBLE_EQ(server.log.back().time, sentAt + 0.05);
  auto events = Poll(*client);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(NumberOf(events[0].bytes), 2);
}

// Sends 0..count-1 a few milliseconds apart over a rough link; returns what reached the server, in order.
std::vector<int> SendOverRoughLink(InProcessNetwork& net, Delivery delivery, int count) {
  Recorder server(net);
  // Reliable traffic gets the far harsher loss, 0.9 against 0.3, since it has to arrive in spite
  // of it.
  auto client = net.CreateClient({0.02, 0.08, delivery == Delivery::Reliable ? 0.9 : 0.3});
  OpenAndConnect(net, *client, server, 0.01);
  for (int i = 0; i < count; ++i) {
    client->Send(Numbered(i), delivery);
    // Sends are 3 ms apart while the delay varies by far more, so a later message can overtake an
    // earlier one unless the network keeps the order.
    net.Advance(0.003, server);
  }
  // Lets the last messages land before the log is read. The filter below also skips the connect
  // entry, which carries no bytes for NumberOf to read.
  net.Advance(1.0, server);
  std::vector<int> got;
  for (const auto& e : server.log) {
    if (e.what == (delivery == Delivery::Reliable ? "reliable" : "unreliable")) got.push_back(NumberOf(e.bytes));
  }
  return got;
}

TEST(InProcessNetwork, ReliableMessagesAreDelayedButNeverLostOrReordered) {
  InProcessNetwork net(7);
  const auto got = SendOverRoughLink(net, Delivery::Reliable, 300);
  ASSERT_EQ(got.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i);
}

TEST(InProcessNetwork, UnreliableMessagesMayBeLostAndNeverGoBackwards) {
  InProcessNetwork net(3);
  const auto got = SendOverRoughLink(net, Delivery::UnreliableSequenced, 300);
  // The network belongs to the test, so the link's counts can still be read after the helper's
  // client is gone.
  const LinkStats stats = net.stats(net.lastLink());
  EXPECT_GT(stats.lost, 50);
  EXPECT_GT(stats.superseded, 0);
  // A message that did not arrive was either lost or superseded, that is, overtaken by a newer one
  // and dropped. With 90 lost and 40 superseded, 170 would arrive.
  EXPECT_EQ(got.size(), 300u - static_cast<std::size_t>(stats.lost + stats.superseded));
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
  // is_sorted accepts equal neighbours, so this also rules out a message delivered twice.
  EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());
}

// The same seed and the same sends give the same deliveries at the same times.
std::vector<Recorder::Entry> JitteryRun(std::uint64_t seed) {
  InProcessNetwork net(seed);
  Recorder server(net);
  auto a = net.CreateClient({0.03, 0.05, 0.2});
  auto b = net.CreateClient({0.01, 0.02, 0.5});
  a->Open();
  b->Open();
  for (int i = 0; i < 100; ++i) {
    net.Advance(0.01, server);
    Poll(*a);
    Poll(*b);
    // The results of Send are ignored because the links may still be connecting in the first
    // turns. The second client's numbers start at 1000, which keeps them apart from the first's 0
    // to 99.
    a->Send(Numbered(i), i % 2 ? Delivery::Reliable : Delivery::UnreliableSequenced);
    b->Send(Numbered(1000 + i), Delivery::UnreliableSequenced);
  }
  // The 0.25 s server timeout ends well within the final second, so the severing is part of the
  // compared log too.
  net.Sever(2, 0.25);
  net.Advance(1.0, server);
  return server.log;
}

TEST(InProcessNetwork, JitterLossAndSeveringAreDeterministicForASeed) {
  const auto first = JitteryRun(11);
  EXPECT_EQ(first, JitteryRun(11));
  // Guards against a network that ignores its seed, which would pass the equality check above.
  EXPECT_NE(first, JitteryRun(12));
}

TEST(InProcessNetwork, SeverTellsTheClientAtOnceAndTheServerAfterItsTimeout) {
  InProcessNetwork net;
  Recorder server(net);
  auto client = net.CreateClient({0.05, 0.0, 0.0});
  OpenAndConnect(net, *client, server, 0.01);
  client->Send(Numbered(1), Delivery::Reliable);  // still in flight when the link goes
  const double severedAt = net.now();
  net.Sever(net.lastLink(), 2.0);
  // Polled without advancing, so the client learns of the cut with no latency.
  auto events = Poll(*client);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, TransportEvent::Type::Disconnected);
  EXPECT_FALSE(client->Send(Numbered(2), Delivery::Reliable));

  net.Advance(5.0, server);
  ASSERT_EQ(server.log.size(), 2u);  // connect, then the timeout; the in-flight message is lost
  EXPECT_EQ(server.log[1].what, "gone:timed out");
  EXPECT_DOUBLE_EQ(server.log[1].time, severedAt + 2.0);
}

TEST(InProcessNetwork, ServerCloseDeliversWhatWasQueuedFirst) {
  InProcessNetwork net;
  Recorder server(net);
  auto client = net.CreateClient({0.01, 0.0, 0.0});
  OpenAndConnect(net, *client, server, 0.01);
  net.Send(net.lastLink(), Numbered(5), Delivery::Reliable);
  // Closed before any time passes, so the message is still queued. The client must get it first
  // and the reason for the close after it.
  net.Close(net.lastLink(), "kicked");
  net.Advance(0.1, server);
  auto events = Poll(*client);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, TransportEvent::Type::Received);
  EXPECT_EQ(events[1].type, TransportEvent::Type::Disconnected);
  EXPECT_EQ(events[1].reason, "kicked");
  EXPECT_EQ(server.log.size(), 1u);  // no disconnect event for the server's own close
}

TEST(InProcessNetwork, ClientCloseReachesTheServerAfterItsQueuedMessages) {
  InProcessNetwork net;
  Recorder server(net);
  auto client = net.CreateClient({0.01, 0.0, 0.0});
  OpenAndConnect(net, *client, server, 0.01);
  client->Send(Numbered(9), Delivery::Reliable);
  client->Close();
  // The closing client has its Disconnected event without any Advance, while the server hears of
  // the close later, behind the message sent before it.
  EXPECT_EQ(Poll(*client).at(0).type, TransportEvent::Type::Disconnected);
  net.Advance(0.1, server);
  ASSERT_EQ(server.log.size(), 3u);
  EXPECT_EQ(server.log[1].what, "reliable");
  EXPECT_EQ(server.log[2].what, "gone:client closed");
}

TEST(InProcessRelay, ClientsMeetInARoomThroughTheRelay) {
  InProcessRelay relay;
  auto factory = relay.ClientFactory({0.02, 0.0, 0.0});
  auto a = factory(), b = factory();
  auto connect = [&](ClientTransport& t, const char* user) {
    t.Open();
    while (!t.isConnected()) {
      relay.Advance(0.01);
      Poll(t);
    }
    // Only queues the message; the relay receives it during a later Advance.
    t.Send(Encode(ConnectMsg{"any-app", "1", "", user, "", ""}), Delivery::Reliable);
  };
  connect(*a, "a");
  connect(*b, "b");
  a->Send(Encode(CreateRoomMsg{"r", {}, {}}), Delivery::Reliable);
  // The room must exist before the second client asks to join it. 0.1 s covers a round trip of
  // 0.04 s.
  relay.Advance(0.1);
  b->Send(Encode(JoinRoomMsg{"r", false, {}}), Delivery::Reliable);
  relay.Advance(0.1);
  b->Send(Encode(RpcMsg{0, 1, "Hello", RpcTarget::Others, 0, {}}), Delivery::Reliable);
  relay.Advance(0.1);

  std::vector<std::string> kinds;
  // This client has not been polled since it connected, so one Poll returns its whole conversation
  // in order.
  for (auto& e : Poll(*a)) {
    auto m = Decode(e.bytes);
    ASSERT_TRUE(m.ok());
    kinds.emplace_back(MessageKindName(KindOf(*m)));
  }
  EXPECT_EQ(kinds, (std::vector<std::string>{"ConnectResult", "JoinRoomResult", "PlayerJoined", "Rpc"}));
  EXPECT_TRUE(relay.SeverUser("b"));
  relay.Advance(0.1);
  EXPECT_EQ(relay.server().Rooms().at(0).activePlayers, 1);
}

}  // namespace
}  // namespace hw::net

namespace hw::net {
namespace {

// Transports and their factory may outlive the relay. One transport is opened while the relay
// lives and one is made after it is gone; both must report Disconnected and refuse to send.
TEST(InProcessNetwork, TransportsReportTheRelayGoneWhenItIs) {
  ClientTransportFactory factory;
  std::unique_ptr<ClientTransport> open;
  {
    InProcessRelay relay;
    factory = relay.ClientFactory();
    open = factory();
    open->Open();
    relay.Advance(0.01);
  }
  auto later = factory();
  for (ClientTransport* t : {open.get(), later.get()}) {
    t->Open();
    std::vector<TransportEvent> events;
    t->Poll(events);
    ASSERT_FALSE(events.empty());
    // Looks at the last event because the transport opened earlier may have others queued before
    // it.
    EXPECT_EQ(events.back().type, TransportEvent::Type::Disconnected);
    EXPECT_FALSE(t->Send(std::vector<std::uint8_t>{1}, Delivery::Reliable));
  }
}

}  // namespace
}  // namespace hw::net
