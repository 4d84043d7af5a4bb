// Several relay workers on one port: the kernel spreads clients over them,
// while rooms, names and calls behave as with one.
#include <atomic>
#include <map>
#include <numeric>
#include <set>
#include <thread>

#include "net/server/RelayServer.h"
#include "net/server/RelayWorkers.h"
#include "tests/net/server/RelayProcessKit.h"

namespace hw::net::test {
namespace {

std::vector<std::uint8_t> Numbered(int n) { return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)}; }

/// Any free port, and room for every test client on loopback.
EnetServerOptions ManyClientsFromOneAddress() {
  EnetServerOptions options;
  options.port = 0;
  options.maxConnectionsPerAddress = 100;
  options.maxHandshakesPerAddress = 100;
  return options;
}

// Connections of a group, each told to the member that serves it; then a
// message to each sent from member 0's section, reaching every client only
// once its own member has sent its outbox.
TEST(RelayWorkers, AGroupSharesThePortNumbersConnectionsPerMemberAndHandsOverSends) {
  const EnetServerOptions options = ManyClientsFromOneAddress();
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

struct Recorder final : ServerEventHandler {
  std::vector<ConnectionId> connected, gone;
  std::vector<std::pair<ConnectionId, std::vector<std::uint8_t>>> received;
  void OnConnected(ConnectionId c, std::string_view) override { connected.push_back(c); }
  void OnReceived(ConnectionId c, std::span<const std::uint8_t> m, Delivery) override {
    received.emplace_back(c, std::vector<std::uint8_t>(m.begin(), m.end()));
  }
  void OnDisconnected(ConnectionId c, std::string_view) override { gone.push_back(c); }
};

// A connection moved to another member of the group takes along what was
// queued for it (here a packet shared with a client that stays), then is
// served by its new member both ways: sends from there reach it after the
// queued ones, its datagrams (still landing on the member its address hashes
// to) reach the new member's handler, and so does its leaving.
TEST(RelayWorkers, AMovedConnectionKeepsWhatWasQueuedForItAndIsServedByItsNewMember) {
  const EnetServerOptions options = ManyClientsFromOneAddress();
  auto made = EnetServerTransport::ListenGroup(options, 2);
  ASSERT_TRUE(made.ok()) << made.error();
  auto& group = *made;
  std::vector<Recorder> members(2);
  constexpr int kClients = 3;  // two of them share a member
  std::vector<std::unique_ptr<EnetClientTransport>> clients;
  std::vector<std::vector<std::vector<std::uint8_t>>> got(kClients);
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<EnetClientTransport>(EnetClientOptions{"127.0.0.1", group[0]->port(), 5000}));
    clients.back()->Open();
  }
  auto serviceAll = [&] {
    for (std::size_t m = 0; m < 2; ++m) group[m]->Service(members[m], 1);
    for (int i = 0; i < kClients; ++i) {
      std::vector<TransportEvent> events;
      clients[i]->Poll(events);
      for (auto& e : events) {
        if (e.type == TransportEvent::Type::Received) got[i].push_back(e.bytes);
      }
    }
  };
  auto waitFor = [&](auto done) {
    const auto deadline = Clock::now() + kPatience;
    while (!done() && Clock::now() < deadline) serviceAll();
    return done();
  };
  ASSERT_TRUE(waitFor([&] { return members[0].connected.size() + members[1].connected.size() == kClients; }));
  const std::size_t from = members[0].connected.size() >= 2 ? 0 : 1, to = 1 - from;
  const ConnectionId moving = members[from].connected[0], staying = members[from].connected[1];
  // Which client is which: each says its number, and the member hears it with the connection id.
  for (int i = 0; i < kClients; ++i) clients[i]->Send(Numbered(100 + i), Delivery::Reliable);
  auto heard = [&](std::size_t m, ConnectionId c) -> int {  // the first byte of its last message, -1 for none
    int last = -1;
    for (auto& [id, bytes] : members[m].received) {
      if (id == c) last = bytes[0];
    }
    return last;
  };
  ASSERT_TRUE(waitFor([&] { return heard(from, moving) >= 0 && heard(from, staying) >= 0; }));
  const int movingClient = heard(from, moving) - 100, stayingClient = heard(from, staying) - 100;
  members[from].received.clear();

  const ConnectionId both[] = {moving, staying};
  group[from]->SendToMany(both, Numbered(1), Delivery::Reliable);  // queued, not yet sent
  EXPECT_FALSE(group[from]->MoveTo(moving, *group[from])) << "not to itself";
  EXPECT_FALSE(group[from]->MoveTo(9999, *group[to])) << "not a connection it does not serve";
  ASSERT_TRUE(group[from]->MoveTo(moving, *group[to]));
  group[to]->TakeOverArrivals();
  EXPECT_EQ(group[to]->connectionCount(), members[to].connected.size() + 1);
  group[to]->Send(moving, Numbered(2), Delivery::Reliable);
  group[from]->Send(moving, Numbered(3), Delivery::Reliable);  // no longer served there: not sent
  ASSERT_TRUE(waitFor([&] { return got[movingClient].size() >= 2 && !got[stayingClient].empty(); }));
  EXPECT_EQ(got[movingClient], (std::vector<std::vector<std::uint8_t>>{Numbered(1), Numbered(2)}));
  EXPECT_EQ(got[stayingClient], (std::vector<std::vector<std::uint8_t>>{Numbered(1)}));

  clients[movingClient]->Send(Numbered(4), Delivery::Reliable);
  ASSERT_TRUE(waitFor([&] { return heard(to, moving) == 4; }));
  EXPECT_TRUE(members[from].received.empty()) << "its datagrams are handed to the member serving it";
  clients[movingClient]->Close();
  ASSERT_TRUE(waitFor([&] { return !members[to].gone.empty(); }));
  EXPECT_EQ(members[to].gone, std::vector<ConnectionId>{moving});
  EXPECT_TRUE(members[from].gone.empty());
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

// The group's peer slots are dealt out to its members, but the kernel picks
// a member by the client's address: 128 clients on 130 slots over three
// members all connect only if a member out of slots hands a handshake to one with some.
TEST(RelayWorkers, AMemberOutOfPeerSlotsHandsNewHandshakesToOneWithSome) {
  EnetServerOptions options = ManyClientsFromOneAddress();
  options.maxConnectionsPerAddress = options.maxHandshakesPerAddress = 200;
  options.maxPeers = 1;  // with the slots for ServerFull answers, twice over: 130 over the group
  auto made = EnetServerTransport::ListenGroup(options, 3);
  ASSERT_TRUE(made.ok()) << made.error();
  auto& group = *made;
  std::vector<Recorder> members(3);
  constexpr std::size_t kClients = 128;
  std::vector<std::unique_ptr<EnetClientTransport>> clients;
  for (std::size_t i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<EnetClientTransport>(EnetClientOptions{"127.0.0.1", group[0]->port(), 8000}));
    clients.back()->Open();
  }
  auto connected = [&] { return members[0].connected.size() + members[1].connected.size() + members[2].connected.size(); };
  const auto deadline = Clock::now() + 2 * kPatience;
  while (connected() < kClients && Clock::now() < deadline) {
    for (std::size_t m = 0; m < 3; ++m) group[m]->Service(members[m], 1);
    for (auto& c : clients) {
      std::vector<TransportEvent> events;
      c->Poll(events);
    }
  }
  EXPECT_EQ(connected(), kClients);
  for (auto& c : clients) EXPECT_TRUE(c->isConnected());
}

/// A relay of several workers in this process, so a test can ask which worker serves whom.
class RunningRelay {
 public:
  explicit RunningRelay(std::size_t workers) {
    RelaySettings settings;
    settings.port = 0;
    settings.workers = workers;
    settings.maxConnectionsPerAddress = 100;
    settings.room.applications = {ApplicationSettings{"hw-test", {"1.0"}, {}}};
    auto started = RelayServer::Start(settings);
    EXPECT_TRUE(started.ok()) << started.error();
    if (!started.ok()) return;
    server_ = std::move(*started);
    server_->log().EchoToStderr(false, "");
    thread_ = std::thread([this] { server_->Run([this] { return stop_.load(); }); });
  }
  ~RunningRelay() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  RelayServer& server() { return *server_; }

 private:
  std::unique_ptr<RelayServer> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Players joining rooms by name from whichever worker the kernel gave them
// end up served by their room's worker, and the rooms go on working there;
// names, fullness and the lobby's counts stay those of the whole relay.
TEST(RelayWorkers, ARoomsPlayersEndOnItsWorkerAndNamesAndLobbyCountsSpanEveryWorker) {
  RunningRelay relay(3);
  ASSERT_TRUE(&relay.server());
  const std::uint16_t port = relay.server().port();
  constexpr int kRooms = 3, kPerRoom = 4;
  std::vector<std::unique_ptr<UdpTestClient>> players;
  auto user = [](int i) { return "p" + std::to_string(i); };
  for (int i = 0; i < kRooms * kPerRoom; ++i) {
    players.push_back(std::make_unique<UdpTestClient>(port, user(i)));
    ASSERT_TRUE(players.back()->Connect()) << i;
    ASSERT_EQ(players.back()->JoinOrCreate("room" + std::to_string(i % kRooms)), i / kRooms + 1) << i;
  }
  auto workerOf = [&](const std::string& u) { return relay.server().WorkerServing(u).value_or(99); };
  for (int i = 0; i < kRooms * kPerRoom; ++i) {
    EXPECT_EQ(workerOf(user(i)), workerOf(user(i % kRooms))) << user(i) << " and the creator of its room";
  }
  for (int i = 0; i < kRooms * kPerRoom; ++i) {
    players[i]->Send(RpcMsg{0, 1, "Hit", RpcTarget::Others, 0, {Value(std::int32_t{i})}});
  }
  for (int i = 0; i < kRooms * kPerRoom; ++i) {
    std::set<int> senders;
    for (int k = 0; k < kPerRoom - 1; ++k) {
      auto call = players[i]->WaitFor<RpcMsg>();
      ASSERT_TRUE(call) << "player " << i << " heard " << k << " calls";
      senders.insert(*call->args.at(0).get_if<std::int32_t>());
    }
    for (int s : senders) EXPECT_EQ(s % kRooms, i % kRooms) << "player " << i << " heard only its room";
  }

  UdpTestClient late(port, "late");
  ASSERT_TRUE(late.Connect());
  struct Case {
    Message request;
    ErrorCode expected;
  };
  const Case cases[] = {
      {CreateRoomMsg{"room1", {}, {}}, ErrorCode::GameIdAlreadyExists},
      {JoinRoomMsg{"room2", false, {}}, ErrorCode::GameFull},
      {JoinRoomMsg{"nowhere", false, {}}, ErrorCode::GameDoesNotExist},
  };
  for (const Case& c : cases) {
    late.Send(c.request);
    auto result = late.WaitFor<JoinRoomResultMsg>();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code, c.expected) << MessageKindName(KindOf(c.request));
  }
  late.Send(JoinLobbyMsg{});
  const LobbyStatsMsg everyone{kRooms * kPerRoom + 1, kRooms * kPerRoom, kRooms};
  std::optional<LobbyStatsMsg> stats;
  for (const auto deadline = Clock::now() + kPatience; Clock::now() < deadline && stats != everyone;) {
    stats = late.WaitFor<LobbyStatsMsg>();
  }
  EXPECT_EQ(stats, everyone) << "counted over every worker";

  // A seat freed in room0; the late player takes it by name and moves to room0's worker.
  players[0]->Send(LeaveRoomMsg{});
  ASSERT_TRUE(players[0]->WaitFor<LeftRoomMsg>());
  late.Send(JoinRoomMsg{"room0", false, {}});
  auto joined = late.WaitFor<JoinRoomResultMsg>();
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->code, ErrorCode::Ok);
  EXPECT_EQ(workerOf("late"), workerOf(user(kRooms)));
  players[kRooms]->Send(RpcMsg{0, 1, "Hit", RpcTarget::Others, 0, {Value(std::int32_t{77})}});
  auto call = late.WaitFor<RpcMsg>();
  ASSERT_TRUE(call) << "the moved player hears its room";
  EXPECT_EQ(*call->args.at(0).get_if<std::int32_t>(), 77);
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
