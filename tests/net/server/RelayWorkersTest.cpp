// Several relay workers on one port: the kernel spreads clients over them,
// while rooms, names and calls behave as with one.
#include <map>
#include <numeric>
#include <set>

#include "net/server/RelayServer.h"
#include "net/server/RelayWorkers.h"
#include "tests/net/server/RelayProcessKit.h"

namespace hw::net::test {
namespace {

std::vector<std::uint8_t> Numbered(int n) { return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)}; }

// Connections of a group, each told to the member that serves it; then a
// message to each sent from member 0's section, reaching every client only
// once its own member has sent its outbox.
TEST(RelayWorkers, AGroupSharesThePortNumbersConnectionsPerMemberAndHandsOverSends) {
  EnetServerOptions options;
  options.port = 0;
  options.maxConnectionsPerAddress = 100;
  options.maxHandshakesPerAddress = 100;
  auto group = EnetServerTransport::ListenGroup(options, 3);
  ASSERT_TRUE(group.ok()) << group.error();
  for (const auto& member : *group) EXPECT_EQ(member->port(), (*group)[0]->port());

  struct Member final : ServerEventHandler {
    std::vector<ConnectionId> ids;
    void OnConnected(ConnectionId c, std::string_view) override { ids.push_back(c); }
    void OnReceived(ConnectionId, std::span<const std::uint8_t>, Delivery) override {}
    void OnDisconnected(ConnectionId, std::string_view) override {}
  };
  std::vector<Member> members(3);
  constexpr int kClients = 24;  // spread over three members, none is left empty but by a 1e-4 chance
  std::vector<std::unique_ptr<EnetClientTransport>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<EnetClientTransport>(EnetClientOptions{"127.0.0.1", (*group)[0]->port(), 5000}));
    clients.back()->Open();
  }
  std::vector<std::vector<std::uint8_t>> got(kClients);
  auto serviceAll = [&] {
    for (std::size_t m = 0; m < 3; ++m) (*group)[m]->Service(members[m], 1);
    for (int i = 0; i < kClients; ++i) {
      std::vector<TransportEvent> events;
      clients[i]->Poll(events);
      for (auto& e : events) {
        if (e.type == TransportEvent::Type::Received) got[i] = e.bytes;
      }
    }
  };
  auto connected = [&] { return members[0].ids.size() + members[1].ids.size() + members[2].ids.size(); };
  const auto deadline = Clock::now() + kPatience;
  while (connected() < kClients && Clock::now() < deadline) serviceAll();
  ASSERT_EQ(connected(), static_cast<std::size_t>(kClients));
  std::set<ConnectionId> unique;
  for (std::size_t m = 0; m < 3; ++m) {
    for (ConnectionId id : members[m].ids) {
      EXPECT_EQ(EnetServerTransport::GroupMemberOf(id, 3), m) << "id " << id;
      unique.insert(id);
    }
  }
  EXPECT_EQ(unique.size(), static_cast<std::size_t>(kClients));

  std::vector<EnetServerTransport*> transports;
  for (auto& member : *group) transports.push_back(member.get());
  WorkerLink link(transports);
  std::vector<ConnectionId> everyone(unique.begin(), unique.end());
  {
    const WorkerLink::Section section(link, 0);
    link.SendToMany(everyone, Numbered(7), Delivery::Reliable);
  }
  for (std::size_t m = 0; m < 3; ++m) link.DrainOutbox(m);
  // Each client's message carries the same bytes; that every one arrives shows no share was lost.
  const auto sentBy = Clock::now() + kPatience;
  auto allGot = [&] { return std::all_of(got.begin(), got.end(), [](const auto& g) { return !g.empty(); }); };
  while (!allGot() && Clock::now() < sentBy) serviceAll();
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(got[i], Numbered(7)) << "client " << i;
}

// Twelve players in three rooms over three workers (so rooms mix workers):
// everyone in a room hears each sender's calls, in that sender's order.
TEST(RelayWorkers, RoomsSpanningWorkersCarryEachSendersCallsInOrder) {
  RelayProcess relay({"--port", "0", "--app-id", "hw-test", "--game-version", "1.0", "--workers", "3",
                      "--max-connections-per-address", "100"});
  const std::uint16_t port = relay.WaitForPort();
  ASSERT_NE(port, 0) << relay.RestOfOutput();

  constexpr int kRooms = 3, kPerRoom = 4, kCalls = 20;
  std::vector<std::unique_ptr<UdpTestClient>> players;
  for (int i = 0; i < kRooms * kPerRoom; ++i) {
    players.push_back(std::make_unique<UdpTestClient>(port, "p" + std::to_string(i)));
    ASSERT_TRUE(players.back()->Connect()) << i;
    ASSERT_EQ(players.back()->JoinOrCreate("room" + std::to_string(i / kPerRoom)), i % kPerRoom + 1) << i;
  }
  for (int n = 0; n < kCalls; ++n) {
    for (int i = 0; i < kRooms * kPerRoom; ++i) {
      players[i]->Send(RpcMsg{0, 1, "Hit", RpcTarget::Others, 0, {Value(std::int32_t{i * 1000 + n})}});
    }
  }
  for (int i = 0; i < kRooms * kPerRoom; ++i) {
    std::map<int, std::vector<int>> heard;  // sender's player number -> its call numbers, as they came
    for (int k = 0; k < kCalls * (kPerRoom - 1); ++k) {
      auto call = players[i]->WaitFor<RpcMsg>();
      ASSERT_TRUE(call) << "player " << i << " heard only " << k << " calls";
      const std::int32_t* number = call->args.at(0).get_if<std::int32_t>();
      ASSERT_TRUE(number);
      const std::int32_t v = *number;
      heard[v / 1000].push_back(v % 1000);
    }
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(kPerRoom - 1)) << "only its room's others, player " << i;
    for (const auto& [sender, numbers] : heard) {
      EXPECT_EQ(sender / kPerRoom, i / kPerRoom);
      std::vector<int> expected(kCalls);
      std::iota(expected.begin(), expected.end(), 0);
      EXPECT_EQ(numbers, expected) << "player " << i << " from " << sender;
    }
  }
  // A name is one room over all workers: a fifth joiner finds room0 full wherever it lands.
  UdpTestClient late(port, "late");
  ASSERT_TRUE(late.Connect());
  late.Send(JoinRoomMsg{"room0", false, {}});
  auto result = late.WaitFor<JoinRoomResultMsg>();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->code, ErrorCode::GameFull);

  EXPECT_EQ(relay.Stop(SIGTERM), 0);
  EXPECT_NE(relay.RestOfOutput().find("3 workers"), std::string::npos);
}

TEST(RelayWorkers, ASecondRelayOnATakenPortIsRefusedWhateverItsWorkers) {
  RelayProcess first({"--port", "0", "--app-id", "hw-test", "--game-version", "1.0", "--workers", "2"});
  const std::uint16_t port = first.WaitForPort();
  ASSERT_NE(port, 0) << first.RestOfOutput();
  for (const char* workers : {"2", "1"}) {
    RelayProcess second({"--port", std::to_string(port), "--app-id", "hw-test", "--workers", workers});
    EXPECT_EQ(second.WaitExit(), 1) << workers;
    EXPECT_NE(second.RestOfOutput().find("address in use"), std::string::npos);
  }
  UdpTestClient still(port, "still", "hw-test", "1.0");
  EXPECT_TRUE(still.Connect()) << "the first relay kept all of its port";
  EXPECT_EQ(first.Stop(SIGTERM), 0);
}

TEST(RelayWorkers, TheWorkerCountIsASettingWithItsRange) {
  RelaySettings settings;
  EXPECT_EQ(WorkerCountFor(settings), 1u);
  ASSERT_TRUE(ApplyRelayConfig(R"({"workers": 4})", settings));
  EXPECT_EQ(WorkerCountFor(settings), 4u);
  EXPECT_TRUE(ValidateRelaySettings(settings).empty());
  settings.workers = 0;
  EXPECT_GE(WorkerCountFor(settings), 1u) << "0 is one per usable core";
  settings.workers = kMaxGroupTransports + 1;
  ASSERT_EQ(ValidateRelaySettings(settings).size(), 1u);
  EXPECT_NE(ValidateRelaySettings(settings)[0].find("workers must be at most"), std::string::npos);
  EXPECT_FALSE(ApplyRelayConfig(R"({"workers": -1})", settings));
  EXPECT_FALSE(ApplyRelayConfig(R"({"workers": 2.5})", settings));
}

}  // namespace
}  // namespace hw::net::test
