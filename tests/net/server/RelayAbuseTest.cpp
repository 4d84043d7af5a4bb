// Attacks on the real hedgewatch-relay over loopback that stay within every
// per-message check but would hold the whole server: each is refused or
// absorbed within its cap, says so in the log, and a probe client in another
// room keeps being answered. Bounded: a few hundred datagrams, a few seconds.
#include <enet/enet.h>

#include <fstream>

#include "net/server/RelaySettings.h"
#include "tests/net/server/RelayProcessKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::net::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> RelayArgs(std::vector<std::string> extra) {
  std::vector<std::string> args = {"--port", "0", "--app-id", "hw-test", "--game-version", "1.0"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

/// A probe in a room of its own; answers every ping it is sent.
void ExpectProbeAnswered(UdpTestClient& probe, int pings) {
  int answered = 0;
  for (int i = 0; i < pings; ++i) answered += probe.PingMs().has_value() ? 1 : 0;
  EXPECT_EQ(answered, pings);
}

TEST(RelayAbuse, AFloodOfHalfOpenHandshakesHoldsAFewSlotsBrieflyAndIsLogged) {
  RelayProcess relay(RelayArgs({"--max-handshakes-per-address", "8", "--handshake-timeout-ms", "500"}));
  const std::uint16_t port = relay.WaitForPort();
  ASSERT_NE(port, 0) << relay.RestOfOutput();
  UdpTestClient probe(port, "probe");
  ASSERT_TRUE(probe.Connect());
  ASSERT_EQ(probe.JoinOrCreate("probe-room"), 1);

  // One socket sends CONNECTs and never acknowledges the answers.
  ASSERT_EQ(enet_initialize(), 0);
  constexpr int kFlood = 1000;
  ENetHost* flood = enet_host_create(nullptr, kFlood, 2, 0, 0);
  ASSERT_NE(flood, nullptr);
  ENetAddress relayAddress{};
  enet_address_set_host_ip(&relayAddress, "127.0.0.1");
  relayAddress.port = port;
  for (int i = 0; i < kFlood; ++i) enet_host_connect(flood, &relayAddress, 2, 0);
  enet_host_flush(flood);

  ExpectProbeAnswered(probe, 20);
  // Once the few half-open handshakes expire, the same address connects again.
  UdpTestClient late(port, "late");
  EXPECT_TRUE(late.Connect());
  enet_host_destroy(flood);
  enet_deinitialize();

  EXPECT_EQ(relay.Stop(SIGTERM), 0);
  const std::string log = relay.RestOfOutput();
  EXPECT_NE(log.find("handshakes (last from 127.0.0.1): at most 8 handshakes"), std::string::npos) << log;
  EXPECT_NE(log.find("handshakes did not complete within 500 ms"), std::string::npos) << log;
}

TEST(RelayAbuse, ConnectionsPastTheAddressOrServerLimitAreToldWhy) {
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    int admitted;           ///< Clients that connect before the refused one.
    const char* reason;     ///< In the refused client's disconnect reason, or empty for a ServerFull answer.
    const char* logLine;
  };
  const std::vector<Case> cases = {
      {"per address", {"--max-connections-per-address", "3"}, 3, "too many connections from this address",
       "connections (last from 127.0.0.1): at most 3 per address"},
      {"server full", {"--max-connections", "2"}, 2, "", "the server is full (2 connections)"},
  };
  for (const Case& c : cases) {
    RelayProcess relay(RelayArgs(c.flags));
    const std::uint16_t port = relay.WaitForPort();
    ASSERT_NE(port, 0) << relay.RestOfOutput();
    std::vector<std::unique_ptr<UdpTestClient>> clients;
    for (int i = 0; i < c.admitted; ++i) {
      clients.push_back(std::make_unique<UdpTestClient>(port, "u" + std::to_string(i)));
      ASSERT_TRUE(clients.back()->Connect()) << c.name << " " << i;
    }
    UdpTestClient refused(port, "refused");
    if (std::string(c.reason).empty()) {
      // The relay answers a connection past its limit and closes the link at once, so the link may already
      // be down when the client first looks: the answer it kept is what counts.
      refused.Open();
      EXPECT_EQ(refused.SignIn(), ErrorCode::ServerFull) << c.name << ": " << refused.disconnectReason();
    } else {
      EXPECT_FALSE(refused.Open() && refused.SignIn() == ErrorCode::Ok) << c.name;
      refused.WaitForDisconnect(2000ms);
      EXPECT_EQ(refused.disconnectReason(), std::string("the server refused: ") + c.reason) << c.name;
    }
    EXPECT_EQ(relay.Stop(SIGTERM), 0);
    const std::string log = relay.RestOfOutput();
    EXPECT_NE(log.find(c.logLine), std::string::npos) << c.name << "\n" << log;
  }
}

TEST(RelayAbuse, IdleSignedInConnectionsAreClosedWhilePingingOnesStay) {
  // Long enough that a test process descheduled for a moment does not leave the pinging client silent.
  RelayProcess relay(RelayArgs({"--idle-timeout", "3"}));
  const std::uint16_t port = relay.WaitForPort();
  ASSERT_NE(port, 0) << relay.RestOfOutput();
  UdpTestClient idle(port, "idle"), busy(port, "busy");
  ASSERT_TRUE(idle.Connect());
  ASSERT_TRUE(busy.Connect());
  for (int i = 0; i < 60 && idle.disconnectReason().empty(); ++i) {
    EXPECT_TRUE(busy.PingMs().has_value());
    idle.WaitForDisconnect(300ms);  // polls only: ENet's own keep-alives go on, no message does
  }
  EXPECT_FALSE(idle.disconnectReason().empty()) << "closed within 18 s of a 3 s idle limit";
  EXPECT_TRUE(busy.disconnectReason().empty());
  EXPECT_TRUE(busy.PingMs().has_value());
  EXPECT_EQ(relay.Stop(SIGTERM), 0);
  const std::string log = relay.RestOfOutput();
  EXPECT_NE(log.find("(idle): idle: nothing received for 3 s"), std::string::npos) << log;
}

TEST(RelayAbuse, ASlowReaderIsDroppedAndToldWhileOtherRoomsGoOn) {
  hw::test::TempDir dir;
  const std::string config = dir.path() + "/relay.json";
  std::ofstream(config) << R"({"limits": {"maxCachedBytesPerRoom": 65536}})";
  RelayProcess relay(RelayArgs({"--config", config, "--max-queued-bytes", "400000"}));
  const std::uint16_t port = relay.WaitForPort();
  ASSERT_NE(port, 0) << relay.RestOfOutput();
  UdpTestClient probe(port, "probe"), flooder(port, "flooder"), slow(port, "slow");
  for (UdpTestClient* c : {&probe, &flooder, &slow}) ASSERT_TRUE(c->Connect());
  ASSERT_EQ(probe.JoinOrCreate("probe-room"), 1);
  ASSERT_EQ(flooder.JoinOrCreate("flood-room"), 1);
  ASSERT_EQ(slow.JoinOrCreate("flood-room"), 2);

  // The slow reader stops reading; the flooder stays within its rate burst (400) with calls of 8 kB.
  const RpcMsg call{0, 5, "Bulk", RpcTarget::Others, 0, {Value(ByteArray(8000))}};
  for (int i = 0; i < 150; ++i) flooder.Send(call);
  const auto until = Clock::now() + 2s;
  for (int round = 0; Clock::now() < until; ++round) {
    flooder.Poll();  // as a client does each frame; ENet's window follows how promptly it acknowledges
    if (round % 50 == 0) {
      EXPECT_TRUE(probe.PingMs().has_value());
    }
    std::this_thread::sleep_for(1ms);
  }
  // Reading again, it learns why it was dropped.
  EXPECT_TRUE(slow.WaitForDisconnect());
  EXPECT_EQ(slow.disconnectReason(), "the server dropped the connection: it was not reading fast enough");
  ExpectProbeAnswered(probe, 10);
  EXPECT_EQ(relay.Stop(SIGTERM), 0);
  const std::string log = relay.RestOfOutput();
  EXPECT_NE(log.find("(slow) gone: dropped: not reading: more than 400000 bytes queued for it"), std::string::npos)
      << log;
}

TEST(RelayProcessSettings, NoFlagsServesTheGameAndBadFlagsAreExplained) {
  {
    RelayProcess relay({"--port", "0"});
    const std::uint16_t port = relay.WaitForPort();
    ASSERT_NE(port, 0) << relay.RestOfOutput();
    for (std::string_view appId : kGameAppIds) {
      UdpTestClient player(port, "player-" + std::string(appId), std::string(appId), kGameVersion);
      EXPECT_TRUE(player.Connect()) << appId;
    }
    UdpTestClient older(port, "older", "hedgewatch", "0.0.1");
    ASSERT_TRUE(older.Open());
    EXPECT_EQ(older.SignIn(), ErrorCode::GameVersionRefused);
    EXPECT_EQ(relay.Stop(SIGINT), 0);
  }
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {{"--port", "true"}, "--port"},
      {{"--port", "5055.9"}, "--port"},
      {{"--port", "99999"}, "--port 99999 is too large (at most 65535)"},
      {{"--peer-timeout-ms", "-5"}, "--peer-timeout-ms must not be negative"},
      {{"--max-rooms", "99999999999"}, "--max-rooms 99999999999 is too large (at most 2147483647)"},
      {{"--peer-timeout-ms", "50"}, "the peer timeout must be at least 100 ms"},
      {{"--message-rate", "inf"}, "message rate must be finite"},
      {{"--metrics-interval", "0.001"}, "the metrics interval must be at least 0.1 seconds"},
      {{"--bind", "::1"}, "is IPv6: the relay listens on IPv4 only"},
      {{"--bind", "[::1]"}, "is IPv6: the relay listens on IPv4 only"},
      {{"--bind", "relay.example"}, "is not an IPv4 address"},
      {{"--max-rooms", "0"}, "max rooms must be at least 1"},
      {{"--app-id", ""}, "an application id is empty"},
  };
  for (const Case& c : cases) {
    RelayProcess bad(c.args);  // refused before anything is bound
    EXPECT_EQ(bad.WaitExit(), 2) << c.args.back();
    const std::string output = bad.RestOfOutput();
    EXPECT_NE(output.find(c.reason), std::string::npos) << c.args.back() << ": " << output;
  }
  RelayProcess local({"--port", "0", "--bind", "localhost"});
  EXPECT_NE(local.WaitForPort(), 0) << "localhost is loopback: 127.0.0.1";
  EXPECT_EQ(local.Stop(SIGTERM), 0);
}

}  // namespace
}  // namespace hw::net::test
