// Relay scale run: 4-player rooms, every player sends a 64-byte call to the
// others of its room at 30 Hz over ENet on loopback. The same load goes once
// through a bare ENet forwarder (no protocol: forwards each packet to the
// room's other peers) and once through the real relay server core. Prints
// deliveries per second, latency percentiles and server CPU, and the ratio.
//
//   relay_bench [--players 400,1600,3200] [--seconds 5] [--warmup 1] [--rate 30] [--servers bare,relay]
#include <enet/enet.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/protocol/MessageCodec.h"
#include "net/server/RelayServer.h"
#include "net/transport/EnetSupport.h"

namespace {

using namespace hw::net;
using Steady = std::chrono::steady_clock;

constexpr int kRoomSize = 4;
constexpr std::size_t kCallBytes = 64;
constexpr std::uint8_t kHello = 0xFE;  ///< Bare forwarder: "I am in room n".
constexpr std::size_t kPlayersPerLoadThread = 400;
constexpr std::size_t kMaxLoadThreads = 8;
constexpr auto kLoadTick = std::chrono::microseconds(250);

struct Options {
  std::vector<int> players = {400, 1600, 3200};
  double seconds = 5.0;
  double warmup = 1.0;
  double rate = 30.0;
  bool bare = true, relay = true;
};

std::int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch()).count(); }

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

/// Phases every thread follows, set by the main thread.
struct Run {
  std::atomic<int> readyThreads{0};
  std::atomic<bool> sending{false};
  std::atomic<bool> measuring{false};
  std::atomic<bool> stop{false};
  std::atomic<std::uint16_t> port{0};
  double serverCpuSeconds = 0.0;  ///< Server thread CPU during the measured window.
};

// ------------------------------------------------------------------ payloads

/// A relay call whose whole encoding is 64 bytes; the timestamp sits in its byte-array argument.
std::vector<std::uint8_t> RelayCall(std::int64_t sentNs) {
  ByteArray payload(27, 0x5A);
  std::memcpy(payload.data(), &sentNs, sizeof sentNs);  // our own bytes, read back by the same process
  return Encode(RpcMsg{0, 1, "Shoot_RPC", RpcTarget::Others, 0, {Value(std::move(payload))}});
}

std::int64_t RelayCallTime(const std::uint8_t* data, std::size_t size) {
  std::int64_t t = 0;
  if (size == kCallBytes) std::memcpy(&t, data + size - 27, sizeof t);
  return t;
}

std::vector<std::uint8_t> BareCall(std::int64_t sentNs) {
  std::vector<std::uint8_t> bytes(kCallBytes, 0x5A);
  bytes[0] = 0;
  std::memcpy(bytes.data() + 1, &sentNs, sizeof sentNs);
  return bytes;
}

std::int64_t BareCallTime(const std::uint8_t* data, std::size_t size) {
  std::int64_t t = 0;
  if (size == kCallBytes && data[0] == 0) std::memcpy(&t, data + 1, sizeof t);
  return t;
}

// ------------------------------------------------------------------ servers

void WaitForMeasureWindow(Run& run, double& cpuAtStart, bool& started, bool& ended) {
  if (!started && run.measuring) {
    started = true;
    cpuAtStart = ThreadCpuSeconds();
  } else if (started && !ended && !run.measuring) {
    ended = true;
    run.serverCpuSeconds = ThreadCpuSeconds() - cpuAtStart;
  }
}

void BareForwarder(Run& run, std::size_t players) {
  enet_initialize();
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = 0;
  ENetHost* host = enet_host_create(&address, players + 16, 2, 0, 0);
  enet::EnlargeSocketBuffers(host, enet::kServerSocketBufferBytes);
  run.port = host->address.port;
  std::vector<std::vector<ENetPeer*>> rooms(players / kRoomSize + 1);
  double cpuAtStart = 0;
  bool started = false, ended = false;
  ENetEvent e;
  while (!run.stop) {
    WaitForMeasureWindow(run, cpuAtStart, started, ended);
    if (enet_host_service(host, &e, 1) <= 0) continue;
    // The same batching pause as the relay's loop, so both face the same rounds.
    const auto pauseAfterRound = std::chrono::microseconds(RelaySettings{}.batchMicros);
    std::size_t handled = 0;
    do {
      ++handled;
      if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
      if (e.packet->dataLength == 5 && e.packet->data[0] == kHello) {
        std::uint32_t room = 0;
        std::memcpy(&room, e.packet->data + 1, sizeof room);
        rooms.at(room).push_back(e.peer);
        e.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(room) + 1);
      } else if (e.peer->data) {
        const auto room = reinterpret_cast<std::uintptr_t>(e.peer->data) - 1;
        for (ENetPeer* other : rooms[room]) {
          if (other != e.peer) enet_peer_send(other, e.channelID, e.packet);
        }
      }
      if (e.packet->referenceCount == 0) enet_packet_destroy(e.packet);
    } while (enet_host_check_events(host, &e) > 0);
    if (handled < 64) std::this_thread::sleep_for(pauseAfterRound);
  }
  enet_host_destroy(host);
  enet_deinitialize();
}

void RelayCore(Run& run, std::size_t players) {
  RelaySettings settings;
  settings.port = 0;
  settings.room.applications = {ApplicationSettings{"bench", {}, {}}};
  settings.room.limits.maxConnections = static_cast<int>(players + 16);
  settings.room.limits.maxRooms = static_cast<int>(players);
  settings.room.limits.messagesPerSecond = 1000;
  settings.room.limits.messageBurst = 2000;
  settings.metricsIntervalSeconds = 1e9;
  auto server = RelayServer::Start(settings);
  if (!server.ok()) {
    std::fprintf(stderr, "relay_bench: %s\n", server.error().c_str());
    run.stop = true;
    return;
  }
  (*server)->log().EchoToStderr(false);
  run.port = (*server)->port();
  double cpuAtStart = 0;
  bool started = false, ended = false;
  while (!run.stop) {
    WaitForMeasureWindow(run, cpuAtStart, started, ended);
    (*server)->RunOnce(1);
  }
}

// ------------------------------------------------------------------ load

struct LoadThreadResult {
  std::int64_t sent = 0;
  std::int64_t delivered = 0;
  std::vector<std::int64_t> latencyNs;
  bool setupFailed = false;
  std::int64_t disconnects = 0;
};

struct Player {
  ENetPeer* peer = nullptr;
  std::uint32_t room = 0;
  bool leader = false;
  int stage = 0;  ///< Relay: 0 connecting, 1 signing in, 2 signed in, 3 in the room.
  bool joinSent = false;
  double nextSendAt = 0;
};

class LoadThread {
 public:
  LoadThread(Run& run, bool relay, std::size_t firstPlayer, std::size_t count, const Options& o)
      : run_(run), relay_(relay), first_(firstPlayer), count_(count), interval_(1.0 / o.rate) {}

  LoadThreadResult Go() {
    host_ = enet_host_create(nullptr, count_, 2, 0, 0);
    enet::EnlargeSocketBuffers(host_, enet::kServerSocketBufferBytes);
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = run_.port;
    players_.resize(count_);
    for (std::size_t i = 0; i < count_; ++i) {
      Player& p = players_[i];
      const std::size_t global = first_ + i;
      p.room = static_cast<std::uint32_t>(global / kRoomSize);
      p.leader = global % kRoomSize == 0;
      p.peer = enet_host_connect(host_, &address, 2, 0);
      p.peer->data = &p;
      // Spread the players over the send interval so the load is even.
      p.nextSendAt = interval_ * static_cast<double>((global * 7919) % 1000) / 1000.0;
    }
    if (!SetUp()) result_.setupFailed = true;
    ++run_.readyThreads;
    Drive();
    enet_host_destroy(host_);
    return std::move(result_);
  }

 private:
  bool SetUp() {
    const auto deadline = Steady::now() + std::chrono::seconds(30);
    while (Steady::now() < deadline) {
      Service();
      if (relay_) JoinRoomsThatExist();
      if (std::all_of(players_.begin(), players_.end(), [](const Player& p) { return p.stage == 3; })) return true;
    }
    return false;
  }

  // A member may join only once it is signed in and its leader has made the room.
  void JoinRoomsThatExist() {
    for (std::size_t i = 0; i < players_.size(); ++i) {
      Player& p = players_[i];
      if (p.leader || p.stage != 2 || p.joinSent) continue;
      const Player& leader = players_[i - i % kRoomSize];
      if (leader.stage != 3) continue;
      SendTo(p, Encode(JoinRoomMsg{"bench-" + std::to_string(p.room), false, {}}));
      p.joinSent = true;
    }
  }

  void SendTo(Player& p, std::span<const std::uint8_t> bytes) {
    enet_peer_send(p.peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
  }

  void OnConnected(Player& p) {
    if (!relay_) {
      std::uint8_t hello[5] = {kHello};
      std::memcpy(hello + 1, &p.room, sizeof p.room);
      SendTo(p, hello);
      p.stage = 3;
      return;
    }
    SendTo(p, Encode(ConnectMsg{"bench", "1", "", "u" + std::to_string(&p - players_.data() + first_), "", ""}));
    p.stage = 1;
  }

  void OnSetupMessage(Player& p, const Message& m) {
    const std::string room = "bench-" + std::to_string(p.room);
    if (p.stage == 1 && std::holds_alternative<ConnectResultMsg>(m)) {
      p.stage = 2;
      if (p.leader) {
        RoomOptions options;
        options.maxPlayers = kRoomSize;
        SendTo(p, Encode(CreateRoomMsg{room, options, {}}));
      }
    } else if (p.stage == 2 && std::holds_alternative<JoinRoomResultMsg>(m)) {
      if (std::get<JoinRoomResultMsg>(m).code == ErrorCode::Ok) p.stage = 3;
    }
  }

  void OnReceived(Player& p, const ENetPacket* packet) {
    const std::int64_t sent = relay_ ? RelayCallTime(packet->data, packet->dataLength)
                                     : BareCallTime(packet->data, packet->dataLength);
    if (sent != 0) {
      if (run_.measuring) {
        ++result_.delivered;
        result_.latencyNs.push_back(NowNs() - sent);
      }
      return;
    }
    if (relay_ && p.stage < 3) {
      if (auto m = Decode({packet->data, packet->dataLength}); m.ok()) OnSetupMessage(p, *m);
    }
  }

  void Handle(ENetEvent& e) {
    Player& p = *static_cast<Player*>(e.peer->data);
    if (e.type == ENET_EVENT_TYPE_CONNECT) OnConnected(p);
    if (e.type == ENET_EVENT_TYPE_DISCONNECT) ++result_.disconnects;
    if (e.type == ENET_EVENT_TYPE_RECEIVE) {
      OnReceived(p, e.packet);
      enet_packet_destroy(e.packet);
    }
  }

  // One pass of socket I/O, then whatever it brought; every extra service call walks every peer.
  void Service() {
    ENetEvent e;
    if (enet_host_service(host_, &e, 0) > 0) {
      Handle(e);
      while (enet_host_check_events(host_, &e) > 0) Handle(e);
    }
    enet_host_flush(host_);
  }

  // Paced in short ticks: each ENet service walks every peer of the host, so a
  // spinning load thread would cost more than the server it measures.
  void Drive() {
    const auto start = Steady::now();
    auto tick = start;
    while (!run_.stop) {
      const double t = std::chrono::duration<double>(Steady::now() - start).count();
      if (run_.sending && !result_.setupFailed) SendDue(t);
      Service();
      tick += kLoadTick;
      std::this_thread::sleep_until(tick);
      if (Steady::now() > tick + 10 * kLoadTick) tick = Steady::now();  // fell far behind: do not race to catch up
    }
  }

  void SendDue(double t) {
    for (Player& p : players_) {
      if (t < p.nextSendAt) continue;
      p.nextSendAt += interval_;
      if (p.nextSendAt < t) p.nextSendAt = t + interval_;  // fell behind: do not burst
      SendTo(p, relay_ ? RelayCall(NowNs()) : BareCall(NowNs()));
      if (run_.measuring) ++result_.sent;
    }
  }

  Run& run_;
  bool relay_;
  std::size_t first_, count_;
  double interval_;
  ENetHost* host_ = nullptr;
  std::vector<Player> players_;
  LoadThreadResult result_;
};

// ------------------------------------------------------------------ one run

struct Figures {
  bool ok = false;
  double sentPerSecond = 0, deliveredPerSecond = 0, p50Ms = 0, p99Ms = 0, serverCpuPercent = 0;
  std::int64_t disconnects = 0;
};

double Percentile(std::vector<std::int64_t>& v, double q) {
  if (v.empty()) return 0;
  const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return static_cast<double>(v[k]) / 1e6;
}

Figures Measure(bool relay, std::size_t players, const Options& o) {
  Run run;
  std::thread server([&] { relay ? RelayCore(run, players) : BareForwarder(run, players); });
  while (run.port == 0 && !run.stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const std::size_t rooms = players / kRoomSize;
  const std::size_t threads = std::clamp<std::size_t>(players / kPlayersPerLoadThread, 1, kMaxLoadThreads);
  std::vector<LoadThreadResult> results(threads);
  std::vector<std::thread> load;
  std::size_t first = 0;
  for (std::size_t i = 0; i < threads; ++i) {
    // Whole rooms per thread, so a thread can seat its own rooms.
    const std::size_t count = (rooms * (i + 1) / threads - rooms * i / threads) * kRoomSize;
    load.emplace_back([&, i, first, count] { results[i] = LoadThread(run, relay, first, count, o).Go(); });
    first += count;
  }
  while (run.readyThreads < static_cast<int>(threads)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  run.sending = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.warmup));
  run.measuring = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  run.measuring = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  run.stop = true;
  for (auto& t : load) t.join();
  server.join();

  Figures f;
  std::vector<std::int64_t> latencies;
  std::int64_t sent = 0, delivered = 0;
  f.ok = true;
  for (auto& r : results) {
    f.ok = f.ok && !r.setupFailed;
    f.disconnects += r.disconnects;
    sent += r.sent;
    delivered += r.delivered;
    latencies.insert(latencies.end(), r.latencyNs.begin(), r.latencyNs.end());
  }
  f.sentPerSecond = static_cast<double>(sent) / o.seconds;
  f.deliveredPerSecond = static_cast<double>(delivered) / o.seconds;
  f.p50Ms = Percentile(latencies, 0.50);
  f.p99Ms = Percentile(latencies, 0.99);
  f.serverCpuPercent = 100.0 * run.serverCpuSeconds / o.seconds;
  return f;
}

// ------------------------------------------------------------------ core alone

/// Counts what the room logic hands to the transport, and nothing more.
struct CountingLink final : ServerLink {
  std::int64_t sends = 0;
  void Send(ConnectionId, std::span<const std::uint8_t>, Delivery) override { ++sends; }
  void SendToMany(std::span<const ConnectionId> to, std::span<const std::uint8_t>, Delivery) override {
    sends += static_cast<std::int64_t>(to.size());
  }
  void Close(ConnectionId, std::string_view) override {}
};

/// Calls per second through decode, checks, stamping, re-encode and routing, without sockets.
double CoreCallsPerSecond() {
  RoomServerConfig config;
  config.applications = {ApplicationSettings{"bench", {}, {}}};
  config.limits.messagesPerSecond = 1e9;
  config.limits.messageBurst = 1e9;
  hw::SteppedClock clock;
  CountingLink link;
  RoomServer server(config, link, clock);
  for (ConnectionId id = 1; id <= kRoomSize; ++id) {
    server.OnConnected(id, "bench");
    server.OnReceived(id, Encode(ConnectMsg{"bench", "1", "", "u" + std::to_string(id), "", ""}), Delivery::Reliable);
    server.OnReceived(id, Encode(JoinOrCreateRoomMsg{"r", {}, {}}), Delivery::Reliable);
  }
  const auto call = RelayCall(1);
  constexpr int kCalls = 2000000;
  const auto start = Steady::now();
  for (int i = 0; i < kCalls; ++i) server.OnReceived(static_cast<ConnectionId>(1 + i % kRoomSize), call, Delivery::Reliable);
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  return kCalls / seconds;
}

// ------------------------------------------------------------------ main

std::vector<int> ParseList(const char* text) {
  std::vector<int> out;
  for (const char* p = text; *p;) {
    out.push_back(std::atoi(p));
    while (*p && *p != ',') ++p;
    if (*p == ',') ++p;
  }
  return out;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (flag == "--players") {
      o.players = ParseList(value);
    } else if (flag == "--seconds") {
      o.seconds = std::atof(value);
    } else if (flag == "--warmup") {
      o.warmup = std::atof(value);
    } else if (flag == "--rate") {
      o.rate = std::atof(value);
    } else if (flag == "--servers") {
      const std::string v = value;
      o.bare = v.find("bare") != std::string::npos;
      o.relay = v.find("relay") != std::string::npos;
    } else {
      return false;
    }
  }
  const bool playersOk = !o.players.empty() && std::all_of(o.players.begin(), o.players.end(), [](int n) {
    return n >= kRoomSize && n <= 4000;
  });
  return playersOk && o.seconds > 0 && o.warmup >= 0 && o.rate > 0 && (o.bare || o.relay);
}

void Print(const char* name, int players, const Figures& f) {
  std::printf("%-7d %-6s %11.0f %13.0f %8.3f %8.3f %9.1f%s", players, name, f.sentPerSecond, f.deliveredPerSecond,
              f.p50Ms, f.p99Ms, f.serverCpuPercent, f.ok ? "" : "  (setup incomplete)");
  if (f.disconnects > 0) std::printf("  (%lld connections lost)", static_cast<long long>(f.disconnects));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr, "usage: relay_bench [--players 400,1600,3200] [--seconds 5] [--warmup 1] [--rate 30] [--servers bare,relay]\n"
                         "  players: 4 to 4000 each, in rooms of 4\n");
    return 2;
  }
  enet_initialize();
  std::printf("rooms of %d, %zu-byte calls to the others at %.0f Hz, %.1f s measured after %.1f s warm-up\n", kRoomSize,
              kCallBytes, o.rate, o.seconds, o.warmup);
  const double core = CoreCallsPerSecond();
  std::printf("room logic alone (no sockets): %.0f calls/s in, %.0f deliveries/s out, %.2f us a call\n", core,
              core * (kRoomSize - 1), 1e6 / core);
  std::printf("%-7s %-6s %11s %13s %8s %8s %9s\n", "players", "server", "sent/s", "delivered/s", "p50 ms", "p99 ms",
              "server %");
  for (int players : o.players) {
    const auto n = static_cast<std::size_t>(players / kRoomSize * kRoomSize);
    Figures bare, relay;
    if (o.bare) Print("bare", static_cast<int>(n), bare = Measure(false, n, o));
    if (o.relay) Print("relay", static_cast<int>(n), relay = Measure(true, n, o));
    if (!o.bare || !o.relay) continue;
    const double ratio = bare.deliveredPerSecond > 0 ? relay.deliveredPerSecond / bare.deliveredPerSecond : 0;
    std::printf("%-7d ratio  relay/bare deliveries %.3f, server CPU per delivery %.2f us vs %.2f us\n",
                static_cast<int>(n), ratio,
                relay.deliveredPerSecond > 0 ? relay.serverCpuPercent * 1e4 / relay.deliveredPerSecond : 0,
                bare.deliveredPerSecond > 0 ? bare.serverCpuPercent * 1e4 / bare.deliveredPerSecond : 0);
    std::fflush(stdout);
  }
  enet_deinitialize();
  return 0;
}
