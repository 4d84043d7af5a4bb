// Relay scale run: rooms of 4, every player sends a 64-byte call to the 3
// others of its room at 30 Hz, on loopback. The same load goes, in one run,
// through three servers, each its own process pinned to the given cores:
//   relay  the real hedgewatch-relay (ENet, the room protocol, batched datagrams);
//   enet   a bare ENet forwarder: no protocol, each packet to the room's other peers;
//   udp    a plain-UDP forwarder with recvmmsg/sendmmsg: the floor for one datagram in, three out.
// Each point runs --repeat times; a summary gives the min and median of the
// deliveries per server CPU-second and of p50/p99 latency, with the load average.
//
//   relay_bench [--players 400,800,1600] [--servers relay,enet,udp] [--server-cpus 2] [--workers 1]
//               [--seconds 5] [--warmup 1] [--repeat 3] [--rate 30] [--relay PATH] [--relay-arg ARG]...
//               [--server-nice N] [--players-per-thread 400]
//
// --server-cpus takes a list or ranges ("2" or "2-5"); the load threads run on
// the other cores. --workers is given to the relay (--workers N) and to the UDP
// forwarder (N sockets on one port with SO_REUSEPORT); the ENet forwarder has one.
// On a shared machine --server-nice -5 keeps other work from queueing in front
// of the server on its core (latency); CPU per delivery is the server's own either way.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ServerChild.h"
#include "net/protocol/MessageCodec.h"
#include "net/transport/DatagramBatch.h"
#include "net/transport/EnetSupport.h"

namespace {

using namespace hw::net;
using Steady = std::chrono::steady_clock;

constexpr int kRoomSize = 4;
// The receiving side also uses this size to tell a call from other traffic, so both call builders
// must produce exactly this many bytes.
constexpr std::size_t kCallBytes = 64;
// A forwarder call starts with a zero byte, so the first byte together with the length of 9
// separates the two message kinds.
constexpr std::uint8_t kHello = 0xFE;         ///< Forwarders: "player p is in room r".
constexpr std::size_t kPlayersPerSocket = 50;  ///< Load sockets (ENet hosts): many source ports for SO_REUSEPORT.
// A load thread looks at its sockets once per tick, so a measured latency can include up to about
// 0.25 ms of waiting for the next look.
constexpr auto kLoadTick = std::chrono::microseconds(250);

enum class Kind { Relay, Enet, Udp };
const char* NameOf(Kind k) { return k == Kind::Relay ? "relay" : k == Kind::Enet ? "enet" : "udp"; }

struct Options {
  std::vector<int> players = {400, 800, 1600};
  std::vector<Kind> servers = {Kind::Relay, Kind::Enet, Kind::Udp};
  std::string serverCpus = "2";
  int workers = 1;
  int serverNice = 0;  ///< Below 0 the server is favoured over the machine's other work (needs the right).
  double seconds = 5.0, warmup = 1.0, rate = 30.0;
  int repeat = 3;
  std::size_t playersPerLoadThread = 400;  ///< Fewer spread the clients' own work over more cores.
  std::string relay;
  std::vector<std::string> relayArgs;
};

// Sender and receiver are threads of one process reading the same monotonic clock, so two of these
// values can be subtracted directly.
std::int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now().time_since_epoch()).count(); }

// "2,4-6" gives 2, 4, 5, 6. atoi stops at the dash, so the low end needs no cutting out; a
// reversed range such as "5-2" adds nothing. ParseOptions uses this for player counts as well.
std::vector<int> CpuList(const std::string& text) {
  std::vector<int> cpus;
  std::stringstream in(text);
  for (std::string part; std::getline(in, part, ',');) {
    const auto dash = part.find('-');
    const int lo = std::atoi(part.c_str()), hi = dash == std::string::npos ? lo : std::atoi(part.c_str() + dash + 1);
    for (int c = lo; c <= hi; ++c) cpus.push_back(c);
  }
  return cpus;
}

/// `cpus`, or (others) the cores this process was allowed that are not in
/// `cpus`: run under taskset, the load stays within what taskset gave.
cpu_set_t CpuSet(const std::vector<int>& cpus, bool others) {
  // Read once, on the first call, and kept for later ones.
  static const cpu_set_t allowed = [] {
    cpu_set_t a;
    if (sched_getaffinity(0, sizeof a, &a) != 0) {
      CPU_ZERO(&a);
      for (unsigned c = 0; c < std::thread::hardware_concurrency(); ++c) CPU_SET(c, &a);
    }
    return a;
  }();
  cpu_set_t set;
  CPU_ZERO(&set);
  const int n = static_cast<int>(std::thread::hardware_concurrency());
  for (int c = 0; c < n; ++c) {
    const bool listed = std::find(cpus.begin(), cpus.end(), c) != cpus.end();
    // On four allowed cores with `cpus` = {2}, the server's set is {2} and the others' set is {0,
    // 1, 3}. Only the second form is held against the allowed mask; the listed cores are taken as
    // given.
    if (listed != others && (!others || CPU_ISSET(c, &allowed))) CPU_SET(c, &set);
  }
  return set;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five;
  in >> one >> five;
  return one + " " + five;
}

/// User plus system CPU seconds of a whole process (every thread).
double ProcessCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The second field is the program name in parentheses, which may itself contain spaces or
  // brackets, so the fields are counted from the last bracket instead of from the start of the
  // line.
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::stringstream fields(text.substr(close + 2));
  std::string f;
  double utime = 0, stime = 0;
  // Skipping the bracket and a space lands on field 3, the process state, hence the start at 3.
  // Fields 14 and 15 are user and system time.
  for (int i = 3; fields >> f; ++i) {
    if (i == 14) utime = std::atof(f.c_str());
    if (i == 15) {
      stime = std::atof(f.c_str());
      break;
    }
  }
  // The kernel counts in clock ticks: at 100 ticks a second, 250 ticks are 2.5 s, and differences
  // finer than 10 ms are lost.
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// ------------------------------------------------------------------ payloads

/// A relay call whose whole encoding is 64 bytes; the timestamp sits in its byte-array argument.
std::vector<std::uint8_t> RelayCall(std::int64_t sentNs) {
  // The 27 bytes bring the whole encoding to kCallBytes. A change to the method name or the other
  // arguments changes the size, and RelayCallTime would then no longer recognise the call.
  ByteArray payload(27, 0x5A);
  std::memcpy(payload.data(), &sentNs, sizeof sentNs);  // our own bytes, read back by the same process
  return Encode(RpcMsg{0, 1, "Shoot_RPC", RpcTarget::Others, 0, {Value(std::move(payload))}});
}

// Returns 0 for anything that is not a call. The byte array is the last thing encoded, so its 27
// bytes are the tail of the message and the time starts at byte 64 - 27 = 37.
std::int64_t RelayCallTime(const std::uint8_t* data, std::size_t size) {
  std::int64_t t = 0;
  if (size == kCallBytes) std::memcpy(&t, data + size - 27, sizeof t);
  return t;
}

/// Forwarders' call: a zero byte, the sender's player number, the time, padding.
std::vector<std::uint8_t> BareCall(std::uint32_t player, std::int64_t sentNs) {
  // Layout: byte 0 is zero, 1 to 4 the player, 5 to 12 the time, and the rest stays 0x5A.
  // BareCallTime and the UDP worker read at these same offsets.
  std::vector<std::uint8_t> bytes(kCallBytes, 0x5A);
  bytes[0] = 0;
  std::memcpy(bytes.data() + 1, &player, sizeof player);
  std::memcpy(bytes.data() + 5, &sentNs, sizeof sentNs);
  return bytes;
}

// As with RelayCallTime, 0 means "not a call", which lets OnReceived treat both formats alike.
std::int64_t BareCallTime(const std::uint8_t* data, std::size_t size) {
  std::int64_t t = 0;
  if (size == kCallBytes && data[0] == 0) std::memcpy(&t, data + 5, sizeof t);
  return t;
}

// The player sits at byte 1 and the room at byte 5, in the machine's own byte order, since both
// ends run on one machine.
std::vector<std::uint8_t> Hello(std::uint32_t player, std::uint32_t room) {
  std::vector<std::uint8_t> bytes(9, kHello);
  std::memcpy(bytes.data() + 1, &player, sizeof player);
  std::memcpy(bytes.data() + 5, &room, sizeof room);
  return bytes;
}

// ------------------------------------------------------------------ forwarders (child processes)

void BareEnetForwarder(std::size_t players) {
  // The port is left at 0, so the system picks a free one, and the line printed below tells the
  // parent which. If the host cannot be made the function returns and main exits with 1.
  enet_initialize();
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  ENetHost* host = enet_host_create(&address, players + 16, enet::kChannelCount, 0, 0);
  if (!host) return;
  enet::EnlargeSocketBuffers(host, enet::kServerSocketBufferBytes);
  std::fprintf(stderr, "%s%u\n", hw::bench::kListeningOn, host->address.port);
  std::vector<std::vector<ENetPeer*>> rooms(players / kRoomSize + 1);
  ENetEvent e;
  for (;;) {
    // Waits up to 5 ms for a first event; the inner loop then takes those already queued without
    // touching the socket. Packets forwarded meanwhile are queued in ENet and leave with the next
    // service call.
    if (enet_host_service(host, &e, 5) <= 0) continue;
    do {
      // In a do-while, continue jumps to the condition, so this moves on to the next queued event.
      if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
      if (e.packet->dataLength == 9 && e.packet->data[0] == kHello) {
        std::uint32_t room = 0;
        std::memcpy(&room, e.packet->data + 5, sizeof room);
        rooms.at(room).push_back(e.peer);
        // The room is stored plus one, because room 0 would otherwise look like the null of a peer
        // that has not said hello.
        e.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(room) + 1);
      } else if (e.peer->data) {
        const auto room = reinterpret_cast<std::uintptr_t>(e.peer->data) - 1;
        for (ENetPeer* other : rooms[room]) {
          // The same packet is queued for each of the others. ENet counts the references, so the
          // payload is not copied per receiver.
          if (other != e.peer) enet_peer_send(other, e.channelID, e.packet);
        }
      }
      // A packet nobody took, such as a hello, has no references and must be freed here. Otherwise
      // ENet frees it after the last send, and destroying it now would leave the queued sends with
      // a dangling packet.
      if (e.packet->referenceCount == 0) enet_packet_destroy(e.packet);
    } while (enet_host_check_events(host, &e) > 0);
  }
}

/// Rooms of the UDP forwarder: who is where, shared by its worker threads.
struct UdpRooms {
  // Hellos change the tables under the exclusive lock; calls only read them under the shared one,
  // so workers can forward at the same time.
  std::shared_mutex mutex;
  std::vector<std::vector<std::pair<std::uint32_t, sockaddr_in>>> members;  ///< Players share sockets: known by number.
  // Indexed by player number; -1 until that player's hello has been taken.
  std::vector<std::int32_t> roomOf;
};

// SO_REUSEPORT has to be set before bind, and on every socket that shares the port, the first
// included. Returns -1 if the bind fails.
int ReusePortSocket(std::uint16_t port) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  const int on = 1, bytes = enet::kServerSocketBufferBytes;
  setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  return fd;
}

// Each round waits, takes in datagrams until none is left, and flushes the queued copies together.
// The kernel picks the receiving socket by a hash of the addresses, so players of one room can
// arrive at different workers, which is why the rooms are shared.
void UdpForwarderWorker(int fd, UdpRooms& rooms) {
  DatagramBatch batch(fd, 64);
  std::uint8_t buffer[DatagramBatch::kSlotBytes];
  for (;;) {
    batch.Wait(5);
    sockaddr_in from{};
    for (int n; (n = batch.Receive(from, buffer)) > 0;) {
      std::uint32_t player = 0;
      if (n >= 5) std::memcpy(&player, buffer + 1, sizeof player);
      if (n == 9 && buffer[0] == kHello) {
        std::uint32_t room = 0;
        std::memcpy(&room, buffer + 5, sizeof room);
        std::unique_lock lock(rooms.mutex);
        // Each player says hello twice, and the second must be ignored: a player listed twice
        // would get every call of its room twice. Numbers beyond the tables are dropped too.
        if (room >= rooms.members.size() || player >= rooms.roomOf.size() || rooms.roomOf[player] >= 0) continue;
        rooms.members[room].emplace_back(player, from);
        rooms.roomOf[player] = static_cast<std::int32_t>(room);
        continue;
      }
      std::shared_lock lock(rooms.mutex);
      // A call from a player whose hello has not been taken has no room to go to and is dropped.
      if (player >= rooms.roomOf.size() || rooms.roomOf[player] < 0) continue;
      iovec part{buffer, static_cast<std::size_t>(n)};
      // The sender is left out by number, not by address: up to 50 players share a socket, so a
      // whole room can have one address. That address then gets three copies, one for each other
      // player.
      for (const auto& [other, to] : rooms.members[static_cast<std::size_t>(rooms.roomOf[player])]) {
        if (other != player) batch.Queue(to, {&part, 1});
      }
    }
    batch.Flush();
  }
}

void UdpForwarder(std::size_t players, int workers) {
  UdpRooms rooms;
  rooms.members.resize(players / kRoomSize + 1);
  rooms.roomOf.assign(players, -1);
  // The first socket binds to port 0 and getsockname tells which port it got; the remaining
  // workers bind to that one. All are bound before the port is announced, so early datagrams wait
  // in a socket buffer until the threads run.
  std::vector<int> fds{ReusePortSocket(0)};
  sockaddr_in a{};
  socklen_t length = sizeof a;
  getsockname(fds[0], reinterpret_cast<sockaddr*>(&a), &length);
  for (int i = 1; i < workers; ++i) fds.push_back(ReusePortSocket(ntohs(a.sin_port)));
  std::fprintf(stderr, "%s%u\n", hw::bench::kListeningOn, ntohs(a.sin_port));
  std::vector<std::thread> threads;
  for (int fd : fds) threads.emplace_back([fd, &rooms] { UdpForwarderWorker(fd, rooms); });
  // The workers loop for ever, so this keeps `rooms` and the process alive until the parent kills
  // it.
  for (auto& t : threads) t.join();
}

// ------------------------------------------------------------------ the server process

/// Warnings, errors and, when asked for, the relay's metrics lines.
void PrintNotable(const char* line) {
  if (std::strstr(line, "[warning]") || std::strstr(line, "[error]") || std::strstr(line, "datagrams in")) {
    std::fputs(line, stderr);
  }
}

std::vector<std::string> ServerCommand(Kind kind, std::size_t players, const Options& o) {
  if (kind == Kind::Relay) {
    // A caller's own --metrics-interval replaces the default, so the flag must not be given twice.
    const bool ownMetrics = std::find(o.relayArgs.begin(), o.relayArgs.end(), "--metrics-interval") != o.relayArgs.end();
    std::vector<std::string> args = {o.relay, "--port", "0", "--app-id", "bench", "--game-version", "1",
                                     "--metrics-interval", ownMetrics ? "" : "3600", "--message-rate", "1000",
                                     "--max-connections-per-address", "4000", "--max-handshakes-per-address", "4000",
                                     "--max-connections", std::to_string(players + 16)};
    // Items 7 and 8 are the flag and its placeholder value. The positions are counted by hand: an
    // argument added ahead of them in the list above has to move this range.
    if (ownMetrics) args.erase(args.begin() + 7, args.begin() + 9);
    // Rooms past the defaults (1,000 a server, 500 an application) have no flag: a config file holds them.
    const std::string config = "/tmp/relay_bench_" + std::to_string(getpid()) + ".json";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the server starts. The limits are given in players, four times the rooms that are
    // needed.
    std::ofstream(config) << R"({"limits": {"maxRooms": )" << players << R"(, "maxRoomsPerApplication": )" << players
                          << "}}";
    args.insert(args.end(), {"--config", config});
    if (o.workers > 1) args.insert(args.end(), {"--workers", std::to_string(o.workers)});
    args.insert(args.end(), o.relayArgs.begin(), o.relayArgs.end());
    return args;
  }
  // The forwarders are this same program started again. main reads the kind, players and workers
  // by position (arguments 2, 4 and 6), so this order must stay as it is.
  return {"/proc/self/exe", "--serve", NameOf(kind), "--players", std::to_string(players), "--workers",
          std::to_string(o.workers)};
}

// ------------------------------------------------------------------ load

struct Run {
  // Measure drives the load threads through these in a fixed order: it waits until all are ready,
  // then sets sending, then measuring, clears measuring, and sets stop. `port` is written before
  // the threads start.
  std::atomic<int> readyThreads{0};
  std::atomic<bool> sending{false}, measuring{false}, stop{false};
  std::uint16_t port = 0;
};

// Each load thread fills its own, without locks; Measure adds them up after joining the threads.
struct LoadResult {
  std::int64_t sent = 0, delivered = 0, disconnects = 0;
  std::vector<std::int64_t> latencyNs;
  bool setupFailed = false;
};

struct Player {
  std::uint32_t number = 0, room = 0;
  bool leader = false;
  ENetPeer* peer = nullptr;  ///< relay, enet
  int socket = -1;           ///< udp: the socket it shares
  // Forwarder players jump straight to 3, since nothing answers their hello; relay players pass
  // through every stage.
  int stage = 0;             ///< 0 connecting, 1 signing in, 2 signed in, 3 in the room
  bool joinSent = false;
  double nextSendAt = 0;
};

// One thread's share of the players. Go opens the connections, seats the players, reports ready
// and then drives the load until told to stop. Only the Run is shared with other threads.
class LoadThread {
 public:
  LoadThread(Run& run, Kind kind, std::size_t first, std::size_t count, const Options& o)
      : run_(run), kind_(kind), first_(first), count_(count), interval_(1.0 / o.rate) {}

  LoadResult Go() {
    players_.resize(count_);
    for (std::size_t i = 0; i < count_; ++i) {
      Player& p = players_[i];
      // Numbers are unique across all threads, and `first_` is a multiple of the room size, so the
      // players of a room are neighbours in `players_`.
      p.number = static_cast<std::uint32_t>(first_ + i);
      p.room = p.number / kRoomSize;
      p.leader = p.number % kRoomSize == 0;
      // At 30 Hz player 0 gets 0 ms, player 1 919/1000 of 33.3 ms = 30.6 ms, player 2 838/1000 =
      // 27.9 ms. 7919 shares no factor with 1000, so a thousand consecutive players get a thousand
      // different offsets.
      p.nextSendAt = interval_ * static_cast<double>((p.number * 7919) % 1000) / 1000.0;  // spread over the interval
    }
    kind_ == Kind::Udp ? OpenUdp() : OpenEnet();
    if (!SetUp()) result_.setupFailed = true;
    // A thread whose setup failed reports ready as well, or Measure would wait for it for ever. It
    // sends nothing, and its failure marks the run as incomplete.
    ++run_.readyThreads;
    Drive();
    for (ENetHost* h : hosts_) enet_host_destroy(h);
    for (int fd : sockets_) close(fd);
    return std::move(result_);
  }

 private:
  void OpenEnet() {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = run_.port;
    for (std::size_t i = 0; i < count_; ++i) {
      if (i % kPlayersPerSocket == 0) {
        hosts_.push_back(enet_host_create(nullptr, kPlayersPerSocket, enet::kChannelCount, 0, 0));
        enet::EnlargeSocketBuffers(hosts_.back(), 1 << 20);
      }
      players_[i].peer = enet_host_connect(hosts_.back(), &address, enet::kChannelCount, 0);
      // Handle finds the player through this pointer. It stays valid because `players_` got its
      // final size in Go and is not resized afterwards.
      players_[i].peer->data = &players_[i];
    }
  }

  void OpenUdp() {
    server_.sin_family = AF_INET;
    server_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server_.sin_port = htons(run_.port);
    for (std::size_t i = 0; i < count_; ++i) {
      if (i % kPlayersPerSocket == 0) {
        // The socket is not bound here: the first sendto gives it a port, and that is the address
        // the forwarder stores from the hello.
        sockets_.push_back(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0));
        const int bytes = 1 << 20;
        setsockopt(sockets_.back(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
      }
      players_[i].socket = sockets_.back();
    }
  }

  bool SetUp() {
    const auto deadline = Steady::now() + std::chrono::seconds(60);
    // Lies in the past so that the first pass sends a hello at once; the second goes out after a
    // little over 500 ms.
    auto lastHello = Steady::now() - std::chrono::seconds(1);
    while (Steady::now() < deadline) {
      if (kind_ == Kind::Udp) {
        // Plain UDP has no handshake: say hello twice, a second apart, and trust the loopback.
        if (Steady::now() - lastHello > std::chrono::milliseconds(500)) {
          for (Player& p : players_) SendUdp(p, Hello(p.number, p.room));
          lastHello = Steady::now();
          if (++hellos_ == 2) {
            for (Player& p : players_) p.stage = 3;
          }
        }
        ServiceUdp();
      } else {
        ServiceEnet();
        if (kind_ == Kind::Relay) JoinRoomsThatExist();
      }
      // Every player has to be seated. One that is refused or loses its connection stays below 3,
      // and the setup then fails at the 60 s deadline.
      if (std::all_of(players_.begin(), players_.end(), [](const Player& p) { return p.stage == 3; })) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // A member may join only once it is signed in and its leader has made the room.
  void JoinRoomsThatExist() {
    for (std::size_t i = 0; i < players_.size(); ++i) {
      Player& p = players_[i];
      // This runs about every millisecond, so joinSent keeps a member from asking again while the
      // answer is on its way.
      if (p.leader || p.stage != 2 || p.joinSent) continue;
      // Rounds down to the leader's index: for i = 6 that is 6 - 2 = 4. It works on indexes
      // because a thread holds whole rooms only.
      if (players_[i - i % kRoomSize].stage != 3) continue;
      SendReliable(p, Encode(JoinRoomMsg{"bench-" + std::to_string(p.room), false, {}}));
      p.joinSent = true;
    }
  }

  void SendReliable(Player& p, std::span<const std::uint8_t> bytes) {
    // ENet copies the bytes, so callers can pass a temporary. The packet is only queued here; it
    // leaves with the next service or flush.
    enet_peer_send(p.peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
  }
  void SendUdp(Player& p, std::span<const std::uint8_t> bytes) {
    // The result is not looked at: a datagram the socket does not take counts as sent and lowers
    // the delivered share.
    sendto(p.socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&server_), sizeof server_);
  }

  void OnConnected(Player& p) {
    enet::KeepWholeWindow(*p.peer);  // as the game's client transport does
    if (kind_ == Kind::Enet) {
      // The hello travels reliably on channel 0, as the calls do, so ENet delivers it ahead of
      // this player's first call and no answer is needed.
      SendReliable(p, Hello(p.number, p.room));
      p.stage = 3;
      return;
    }
    SendReliable(p, Encode(ConnectMsg{"bench", "1", "", "u" + std::to_string(p.number), "", ""}));
    p.stage = 1;
  }

  // Leaders and members both finish on a JoinRoomResultMsg: for a leader it answers the
  // CreateRoomMsg sent here, for a member the join sent by JoinRoomsThatExist.
  void OnSetupMessage(Player& p, const Message& m) {
    if (p.stage == 1 && std::holds_alternative<ConnectResultMsg>(m)) {
      p.stage = 2;
      if (p.leader) {
        RoomOptions options;
        options.maxPlayers = kRoomSize;
        SendReliable(p, Encode(CreateRoomMsg{"bench-" + std::to_string(p.room), options, {}}));
      }
    } else if (p.stage == 2 && std::holds_alternative<JoinRoomResultMsg>(m)) {
      if (std::get<JoinRoomResultMsg>(m).code == ErrorCode::Ok) p.stage = 3;
    }
  }

  void Delivered(std::int64_t sentNs) {
    // Deliveries are counted by arrival and sends by departure. Calls in flight at either edge of
    // the window land on one side only, so the share can differ slightly from 1 even without loss.
    if (!run_.measuring) return;
    ++result_.delivered;
    result_.latencyNs.push_back(NowNs() - sentNs);
  }

  void OnReceived(Player& p, const ENetPacket* packet) {
    const std::int64_t sent = kind_ == Kind::Relay ? RelayCallTime(packet->data, packet->dataLength)
                                                   : BareCallTime(packet->data, packet->dataLength);
    // Calls are recognised by size and handled first, so the load phase pays for no decoding.
    // Other messages are decoded only until the player is seated.
    if (sent != 0) return Delivered(sent);
    if (kind_ == Kind::Relay && p.stage < 3) {
      if (auto m = Decode({packet->data, packet->dataLength}); m.ok()) OnSetupMessage(p, *m);
    }
  }

  void Handle(ENetEvent& e) {
    Player& p = *static_cast<Player*>(e.peer->data);
    if (e.type == ENET_EVENT_TYPE_CONNECT) OnConnected(p);
    // ENet also reports a connection attempt that timed out as a disconnect, so those are counted
    // here too.
    if (e.type == ENET_EVENT_TYPE_DISCONNECT) ++result_.disconnects;
    if (e.type == ENET_EVENT_TYPE_RECEIVE) {
      OnReceived(p, e.packet);
      // A received packet belongs to the receiver, so it is freed once the handlers have read it.
      enet_packet_destroy(e.packet);
    }
  }

  void ServiceEnet() {
    for (ENetHost* host : hosts_) {
      ENetEvent e;
      if (enet_host_service(host, &e, 0) > 0) {
        Handle(e);
        while (enet_host_check_events(host, &e) > 0) Handle(e);
      }
      // Sends out what the handlers have just queued, instead of holding it until the next tick.
      enet_host_flush(host);
    }
  }

  void ServiceUdp() {
    std::uint8_t buffer[2048];
    for (int fd : sockets_) {
      // The sockets do not block, so recv returns -1 once one is empty and the loop goes on to the
      // next.
      for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) {
        if (const std::int64_t sent = BareCallTime(buffer, static_cast<std::size_t>(n))) Delivered(sent);
      }
    }
  }

  // Paced in short ticks: a spinning load thread would cost more than the server it measures.
  void Drive() {
    const auto start = Steady::now();
    auto tick = start;
    // The hosts are serviced even before sending starts, so ENet connections stay alive while
    // slower threads finish their setup.
    while (!run_.stop) {
      const double t = std::chrono::duration<double>(Steady::now() - start).count();
      if (run_.sending && !result_.setupFailed) SendDue(t);
      kind_ == Kind::Udp ? ServiceUdp() : ServiceEnet();
      // The next wake-up is counted from the planned time, not from now, so the work done in a
      // tick does not stretch the period. More than ten ticks (2.5 ms) late, the schedule restarts
      // from the present.
      tick += kLoadTick;
      std::this_thread::sleep_until(tick);
      if (Steady::now() > tick + 10 * kLoadTick) tick = Steady::now();  // fell far behind: do not race to catch up
    }
  }

  void SendDue(double t) {
    for (Player& p : players_) {
      if (t < p.nextSendAt) continue;
      p.nextSendAt += interval_;
      // With 33.3 ms between sends, a call due at 100 and sent at 100.2 is next due at 133.3. Sent
      // at 150, that time has passed, so the next is 183.3 and the missed call is skipped, not
      // made up.
      if (p.nextSendAt < t) p.nextSendAt = t + interval_;  // fell behind: do not burst
      // The time is taken before the packet is queued, so latency includes the wait until
      // ServiceEnet flushes it later in the same tick.
      if (kind_ == Kind::Relay) SendReliable(p, RelayCall(NowNs()));
      if (kind_ == Kind::Enet) SendReliable(p, BareCall(p.number, NowNs()));
      if (kind_ == Kind::Udp) SendUdp(p, BareCall(p.number, NowNs()));
      if (run_.measuring) ++result_.sent;
    }
  }

  Run& run_;
  Kind kind_;
  std::size_t first_, count_;
  double interval_;
  std::vector<ENetHost*> hosts_;
  std::vector<int> sockets_;
  sockaddr_in server_{};
  int hellos_ = 0;
  std::vector<Player> players_;
  LoadResult result_;
};

// ------------------------------------------------------------------ one run

struct Figures {
  // Stays false, with all figures 0, when the server did not start.
  bool ok = false;
  double deliveredPerSecond = 0, deliveredShare = 0, perCpuSecond = 0, p50Ms = 0, p99Ms = 0, serverCpuPercent = 0;
  std::int64_t disconnects = 0;
};

double Percentile(std::vector<std::int64_t>& v, double q) {
  if (v.empty()) return 0;
  // For 1000 samples and q = 0.99 this is index 990; the min keeps q = 1 inside the vector.
  // nth_element puts only that element in its sorted place and reorders the rest, which is why `v`
  // is not const. Nanoseconds come back as milliseconds.
  const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return static_cast<double>(v[k]) / 1e6;
}

// One point of the table: starts a server, seats all players, warms up, measures for `seconds` and
// merges what the threads counted.
Figures Measure(Kind kind, std::size_t players, const Options& o) {
  const std::vector<int> serverCpus = CpuList(o.serverCpus);
  const cpu_set_t cpus = CpuSet(serverCpus, false);
  // SIGKILL suits the forwarders, whose loops have no way out. The 0 in both calls of the setup
  // function means the calling process, so it has to run in the child, not here.
  hw::bench::ServerChild server(ServerCommand(kind, players, o), PrintNotable, SIGKILL, [&] {
    sched_setaffinity(0, sizeof cpus, &cpus);
    if (o.serverNice != 0) setpriority(PRIO_PROCESS, 0, o.serverNice);
  });
  if (server.port() == 0) {
    std::fprintf(stderr, "relay_bench: the %s server did not start\n", NameOf(kind));
    return {};
  }
  Run run;
  run.port = server.port();
  const std::size_t rooms = players / kRoomSize;
  // Rounded up: 1000 players at 400 a thread need 3 threads.
  const std::size_t threads = std::max<std::size_t>(1, (players + o.playersPerLoadThread - 1) / o.playersPerLoadThread);
  // Sized before any thread starts, so each writes to its own element and none moves.
  std::vector<LoadResult> results(threads);
  std::vector<std::thread> load;
  const cpu_set_t loadCpus = CpuSet(serverCpus, true);
  std::size_t first = 0;
  // The difference of two rounded-down shares hands out every room exactly once: 250 rooms on 3
  // threads split into 83, 83 and 84, so 332, 332 and 336 players.
  for (std::size_t i = 0; i < threads; ++i) {
    // Whole rooms per thread, so a thread can seat its own rooms.
    const std::size_t count = (rooms * (i + 1) / threads - rooms * i / threads) * kRoomSize;
    // `first` and `count` are captured by value because `first` moves on for the next thread while
    // this one may not have read it yet.
    load.emplace_back([&, i, first, count] {
      pthread_setaffinity_np(pthread_self(), sizeof loadCpus, &loadCpus);
      results[i] = LoadThread(run, kind, first, count, o).Go();
    });
    first += count;
  }
  while (run.readyThreads < static_cast<int>(threads)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  run.sending = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.warmup));
  // Server CPU is read right before and right after the measuring window, so setup and warm-up are
  // not charged to the deliveries.
  const double cpuBefore = ProcessCpuSeconds(server.pid());
  run.measuring = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(o.seconds));
  run.measuring = false;
  const double cpu = ProcessCpuSeconds(server.pid()) - cpuBefore;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  run.stop = true;
  for (auto& t : load) t.join();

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
  f.deliveredPerSecond = static_cast<double>(delivered) / o.seconds;
  // Each call should reach the three others: 1000 sent and 2970 delivered is a share of 0.99.
  f.deliveredShare = sent > 0 ? static_cast<double>(delivered) / static_cast<double>(sent * (kRoomSize - 1)) : 0;
  // A short window can show no CPU ticks at all; 0 then stands for "not measurable" and avoids
  // dividing by zero.
  f.perCpuSecond = cpu > 0 ? static_cast<double>(delivered) / cpu : 0;
  f.p50Ms = Percentile(latencies, 0.50);
  f.p99Ms = Percentile(latencies, 0.99);
  // 2.5 s of CPU in a 5 s window is 50; with several workers the figure can pass 100.
  f.serverCpuPercent = 100.0 * cpu / o.seconds;
  return f;
}

// ------------------------------------------------------------------ main

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // Every flag takes a value, so a flag at the very end is refused and main prints the usage.
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    if (flag == "--players") {
      o.players.clear();
      for (int c : CpuList(value)) o.players.push_back(c);  // a comma list of numbers
    } else if (flag == "--servers") {
      o.servers.clear();
      for (Kind k : {Kind::Relay, Kind::Enet, Kind::Udp}) {
        // The servers run in this fixed order, whatever order they were typed in. Unknown names
        // are skipped, and a list with no known name is refused below.
        if (value.find(NameOf(k)) != std::string::npos) o.servers.push_back(k);
      }
    } else if (flag == "--server-cpus") {
      o.serverCpus = value;
    } else if (flag == "--server-nice") {
      o.serverNice = std::atoi(value.c_str());
    } else if (flag == "--workers") {
      o.workers = std::atoi(value.c_str());
    } else if (flag == "--seconds") {
      o.seconds = std::atof(value.c_str());
    } else if (flag == "--warmup") {
      o.warmup = std::atof(value.c_str());
    } else if (flag == "--repeat") {
      o.repeat = std::atoi(value.c_str());
    } else if (flag == "--rate") {
      o.rate = std::atof(value.c_str());
    } else if (flag == "--players-per-thread") {
      o.playersPerLoadThread = std::strtoul(value.c_str(), nullptr, 10);
    } else if (flag == "--relay") {
      o.relay = value;
    } else if (flag == "--relay-arg") {
      o.relayArgs.push_back(value);
    } else {
      return false;
    }
  }
  const bool playersOk = !o.players.empty() && std::all_of(o.players.begin(), o.players.end(), [](int n) {
    return n >= kRoomSize && n <= 8000;
  });
  // At least a room's worth of players per thread keeps the thread count from exceeding the rooms,
  // so no load thread is left without players; it also rules out dividing by zero in Measure.
  return playersOk && o.playersPerLoadThread >= kRoomSize && o.seconds > 0 && o.warmup >= 0 && o.rate > 0 && o.repeat >= 1 && o.workers >= 1 &&
         !o.servers.empty() && !CpuList(o.serverCpus).empty();
}

std::string DefaultRelayPath() {
  char self[4096] = {};
  // readlink writes no terminator, so the length comes from its result.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? static_cast<std::size_t>(n) : 0);
  // /b/bench/relay_bench becomes /b/apps/hedgewatch-relay/hedgewatch-relay. The last "/bench/"
  // counts, so an earlier directory of that name does no harm.
  return path.substr(0, path.rfind("/bench/")) + "/apps/hedgewatch-relay/hedgewatch-relay";
}

void PrintRun(int players, Kind kind, int round, const Figures& f) {
  std::printf("%-7d %-6s %-3d %12.0f %8.3f %13.0f %8.3f %8.3f %8.1f%s", players, NameOf(kind), round,
              f.deliveredPerSecond, f.deliveredShare, f.perCpuSecond, f.p50Ms, f.p99Ms, f.serverCpuPercent,
              f.ok ? "" : "  (setup incomplete)");
  if (f.disconnects > 0) std::printf("  (%lld connections lost)", static_cast<long long>(f.disconnects));
  std::printf("\n");
  // Shows each row as it is finished, even when the output goes to a pipe or file.
  std::fflush(stdout);
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values:
// 3 for {1, 2, 3, 4}.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double Min(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  // The child mode is tested before the normal options, which do not know --serve.
  if (argc >= 3 && std::string(argv[1]) == "--serve") {
    const std::string kind = argv[2];
    const std::size_t players = argc >= 5 ? std::strtoul(argv[4], nullptr, 10) : 4000;
    const int workers = argc >= 7 ? std::atoi(argv[6]) : 1;
    if (kind == "enet") BareEnetForwarder(players);
    if (kind == "udp") UdpForwarder(players, workers);
    // The forwarders loop for ever once they run, so this is reached only if the ENet host could
    // not be made or the kind is unknown.
    return 1;
  }
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: relay_bench [--players 400,800,1600] [--servers relay,enet,udp] [--server-cpus 2] [--workers 1]\n"
                 "                   [--seconds 5] [--warmup 1] [--repeat 3] [--rate 30] [--relay PATH] [--relay-arg ARG]...\n"
                 "                   [--server-nice N] [--players-per-thread 400]\n"
                 "  players: 4 to 8000 each, in rooms of 4\n");
    return 2;
  }
  if (o.relay.empty()) o.relay = DefaultRelayPath();
  enet_initialize();
  std::printf("rooms of %d, %zu-byte calls to the %d others at %.0f Hz, %.1f s measured after %.1f s warm-up, x%d\n",
              kRoomSize, kCallBytes, kRoomSize - 1, o.rate, o.seconds, o.warmup, o.repeat);
  std::printf("server on cores %s, %d worker(s), nice %d; load average %s at the start\n", o.serverCpus.c_str(),
              o.workers, o.serverNice, LoadAverage().c_str());
  std::printf("%-7s %-6s %-3s %12s %8s %13s %8s %8s %8s\n", "players", "server", "run", "delivered/s", "share",
              "per CPU-s", "p50 ms", "p99 ms", "server%");
  struct Summary {
    std::vector<double> perCpu, p50, p99;
  };
  // The key sorts the summary by player count, then by the order of Kind.
  std::map<std::pair<int, Kind>, Summary> summary;
  for (int players : o.players) {
    // Rounded down to whole rooms: 402 players run, and are reported, as 400.
    const auto n = static_cast<std::size_t>(players / kRoomSize * kRoomSize);
    for (int round = 1; round <= o.repeat; ++round) {
      // The servers take turns inside each round instead of running all repeats in a row, so a
      // slow change in the machine's load touches all of them.
      for (Kind kind : o.servers) {
        const Figures f = Measure(kind, n, o);
        PrintRun(static_cast<int>(n), kind, round, f);
        Summary& s = summary[{static_cast<int>(n), kind}];
        s.perCpu.push_back(f.perCpuSecond);
        s.p50.push_back(f.p50Ms);
        s.p99.push_back(f.p99Ms);
      }
    }
  }
  std::printf("\nsummary (min / median of %d runs), load average %s at the end\n", o.repeat, LoadAverage().c_str());
  std::printf("%-7s %-6s %23s %17s %17s %s\n", "players", "server", "deliveries per CPU-s", "p50 ms", "p99 ms",
              "per CPU-s vs udp (median)");
  for (const auto& [key, s] : summary) {
    const auto udp = summary.find({key.first, Kind::Udp});
    std::printf("%-7d %-6s %11.0f / %9.0f %7.3f / %7.3f %7.3f / %7.3f", key.first, NameOf(key.second), Min(s.perCpu),
                Median(s.perCpu), Min(s.p50), Median(s.p50), Min(s.p99), Median(s.p99));
    // The ratio compares medians: 300,000 deliveries against the UDP forwarder's 600,000 prints
    // 0.50, and the udp row itself 1.00. Without a usable udp figure for the same player count the
    // column stays empty.
    if (udp != summary.end() && Median(udp->second.perCpu) > 0) {
      std::printf("   %.2f", Median(s.perCpu) / Median(udp->second.perCpu));
    }
    std::printf("\n");
  }
  enet_deinitialize();
  return 0;
}
