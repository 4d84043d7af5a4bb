// Relay soak and abuse scale run against the real hedgewatch-relay (a child
// process on a free loopback port). 200 players in rooms of four stream their
// views at 10 Hz, send a call a second and churn (leave and join again, now
// and then reconnect); a probe in a room of its own pings every 20 ms. With
// --attacks, the middle third of the run adds the attacks the relay must
// absorb: four clients filling their rooms' caches with 15 kB buffered calls,
// a slow reader (it reads five times a second) under a flood of 15 kB calls, a CONNECT flood from one socket, and
// random joins with 200 expected properties at 180 a second. Prints, every
// --report seconds, the relay's resident memory and the probe's round trips,
// then a summary per phase (before, during and after the attacks).
//
//   relay_soak [--seconds 30] [--players 200] [--attacks] [--report 2] [--relay PATH]
#include <enet/enet.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/ServerChild.h"
#include "net/protocol/MessageCodec.h"
#include "net/protocol/ViewIds.h"
#include "net/transport/EnetClientTransport.h"

namespace {

using namespace hw::net;
using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Options {
  double seconds = 30;
  int players = 200;
  bool attacks = false;
  double report = 2;
  std::string relay;
};

double Since(Steady::time_point t) { return std::chrono::duration<double>(Steady::now() - t).count(); }

/// The relay as a child; its stderr is read for the port and then drained by a thread.
class Relay {
 public:
  explicit Relay(const std::string& binary)
      // Every client of this run comes from 127.0.0.1, so the per-address caps are raised to hold them all.
      : child_({binary, "--port", "0", "--app-id", "soak", "--game-version", "1", "--metrics-interval", "1",
                "--max-connections-per-address", "1000", "--max-handshakes-per-address", "64"},
               [this](const char* l) {
                 if (std::strstr(l, "[warning]") || std::strstr(l, "(slow) gone")) {
                   std::lock_guard lock(mutex_);
                   if (warnings_.size() < 2000) warnings_.emplace_back(l);
                 }
               },
               SIGTERM),
        pid_(child_.pid()),
        port_(child_.port()) {}
  std::uint16_t port() const { return port_; }
  double RssMb() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    }
    return 0;
  }
  std::vector<std::string> TakeWarnings() {
    std::lock_guard lock(mutex_);
    return std::move(warnings_);
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> warnings_;
  hw::bench::ServerChild child_;  ///< After what its drain thread writes to, so it stops first.
  pid_t pid_;
  std::uint16_t port_;
};

/// One player: signs in, joins its room, makes an object, streams it, calls, churns.
class Player {
 public:
  Player(std::uint16_t port, std::string user, std::string room, std::uint32_t seed)
      : port_(port), user_(std::move(user)), room_(std::move(room)), random_(seed) {}

  void Step(double now) {
    if (!transport_) Open();
    std::vector<TransportEvent> events;
    transport_->Poll(events);
    for (auto& e : events) Handle(e, now);
    if (actor_ == 0) return;
    if (now >= nextStream_) {
      nextStream_ = now + 0.1;
      ViewStreamMsg s{0, {ViewStreamEntry{view_, ByteArray(32, static_cast<std::uint8_t>(now))}}};
      transport_->Send(Encode(s), Delivery::UnreliableSequenced);
    }
    if (now >= nextCall_) {
      nextCall_ = now + 1.0;
      transport_->Send(Encode(RpcMsg{0, view_, "Tick", RpcTarget::Others, 0, {Value(now)}}), Delivery::Reliable);
    }
    if (now >= nextChurn_) {
      nextChurn_ = now + std::uniform_real_distribution<double>(5, 25)(random_);
      actor_ = 0;
      if (std::uniform_int_distribution<int>(0, 4)(random_) == 0) {
        transport_->Close();  // reconnect from scratch
        transport_.reset();
        ++reconnects;
      } else {
        transport_->Send(Encode(LeaveRoomMsg{}), Delivery::Reliable);
        awaitingLeft_ = true;
      }
      ++churns;
    }
  }
  int churns = 0, reconnects = 0, joins = 0;

 private:
  void Open() {
    transport_ = std::make_unique<EnetClientTransport>(EnetClientOptions{"127.0.0.1", port_, 5000});
    transport_->Open();
    nextChurn_ = 1e300;
  }
  void Handle(TransportEvent& e, double now) {
    if (e.type == TransportEvent::Type::Connected) {
      transport_->Send(Encode(ConnectMsg{"soak", "1", "", user_, "", user_}), Delivery::Reliable);
    } else if (e.type == TransportEvent::Type::Disconnected) {
      transport_.reset();
      actor_ = 0;
    } else if (auto m = Decode(e.bytes); m.ok()) {
      if (auto* r = std::get_if<ConnectResultMsg>(&*m); r && r->code == ErrorCode::Ok) Join();
      if (std::holds_alternative<LeftRoomMsg>(*m) && awaitingLeft_) {
        awaitingLeft_ = false;
        Join();
      }
      if (auto* j = std::get_if<JoinRoomResultMsg>(&*m); j && j->code == ErrorCode::Ok) {
        actor_ = j->localActor;
        view_ = MakeViewId(actor_, ++objects_);
        transport_->Send(Encode(InstantiateMsg{0, 0, "Hero", {view_}, {}, {}, 0, {}, false}), Delivery::Reliable);
        nextChurn_ = now + std::uniform_real_distribution<double>(5, 25)(random_);
        ++joins;
      }
    }
  }
  void Join() {
    RoomOptions o;
    o.maxPlayers = 4;
    o.customProperties = {{"map", Value("Garden")}};
    transport_->Send(Encode(JoinOrCreateRoomMsg{room_, o, {}}), Delivery::Reliable);
  }

  std::uint16_t port_;
  std::string user_, room_;
  std::mt19937 random_;
  std::unique_ptr<EnetClientTransport> transport_;
  std::int32_t actor_ = 0, view_ = 0, objects_ = 0;
  double nextStream_ = 0, nextCall_ = 0, nextChurn_ = 1e300;
  bool awaitingLeft_ = false;
};

/// Round trips of the probe, kept per phase.
struct Samples {
  std::mutex mutex;
  std::vector<double> window, phase;
  void Add(double ms) {
    std::lock_guard lock(mutex);
    window.push_back(ms);
    phase.push_back(ms);
  }
  static std::string Describe(std::vector<double> v) {
    if (v.empty()) return "no answers";
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))]; };
    char buf[160];
    std::snprintf(buf, sizeof buf, "p50 %.2f ms, p99 %.2f ms, max %.2f ms (%zu pings)", at(0.5), at(0.99), v.back(),
                  v.size());
    return buf;
  }
};

/// A bare client for the probe and the attackers: signs in and joins, then the caller drives it.
class Bare {
 public:
  Bare(std::uint16_t port, std::string user) : user_(std::move(user)), t_({"127.0.0.1", port, 5000}) { t_.Open(); }
  bool SignInAndJoin(const std::string& room, Hashtable properties = {}) {
    if (!Until([&] { return t_.isConnected(); }, 2)) return false;
    Send(ConnectMsg{"soak", "1", "", user_, "", user_});
    if (!Until([&] { return Has<ConnectResultMsg>(); }, 2)) return false;
    RoomOptions o;
    o.customProperties = std::move(properties);
    Send(JoinOrCreateRoomMsg{room, o, {}});
    return Until([&] { return Has<JoinRoomResultMsg>(); }, 2);
  }
  void Send(const Message& m, Delivery d = Delivery::Reliable) { t_.Send(Encode(m), d); }
  void Poll() {
    std::vector<TransportEvent> events;
    t_.Poll(events);
    for (auto& e : events) {
      if (e.type == TransportEvent::Type::Disconnected) gone = e.reason;
      if (e.type != TransportEvent::Type::Received) continue;
      if (auto m = Decode(e.bytes); m.ok()) inbox_.push_back(std::move(*m));
    }
  }
  template <class T>
  bool Has() {
    for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
      if (std::holds_alternative<T>(*it)) {
        inbox_.erase(it);
        return true;
      }
    }
    return false;
  }
  void Forget() { inbox_.clear(); }
  /// Polls every 50 us, so a round trip is measured to well under a millisecond.
  template <class Pred>
  bool Until(Pred done, double seconds = 5) {
    const auto start = Steady::now();
    while (Since(start) < seconds) {
      Poll();
      if (done()) return true;
      std::this_thread::sleep_for(50us);
    }
    return false;
  }
  void Close() { t_.Close(); }
  std::string gone;  ///< Why the link went down; empty while it is up.

 private:
  std::string user_;
  EnetClientTransport t_;
  std::vector<Message> inbox_;
};

void ProbeLoop(std::uint16_t port, Samples& samples, std::atomic<bool>& stop) {
  Bare probe(port, "probe");
  if (!probe.SignInAndJoin("probe-room")) {
    std::fprintf(stderr, "relay_soak: the probe could not join\n");
    return;
  }
  while (!stop) {
    const auto sent = Steady::now();
    probe.Send(PingMsg{1.0});
    if (probe.Until([&] { return probe.Has<PongMsg>(); }, 2.0)) {
      samples.Add(std::chrono::duration<double, std::milli>(Steady::now() - sent).count());
    }
    std::this_thread::sleep_for(20ms);
  }
}

void PlayersLoop(std::uint16_t port, int first, int count, std::atomic<bool>& stop, std::atomic<int>& churns) {
  std::vector<std::unique_ptr<Player>> players;
  for (int i = first; i < first + count; ++i) {
    players.push_back(std::make_unique<Player>(port, "p" + std::to_string(i), "soak-" + std::to_string(i / 4),
                                               static_cast<std::uint32_t>(i)));
  }
  const auto start = Steady::now();
  while (!stop) {
    const double now = Since(start);
    for (auto& p : players) p->Step(now);
    std::this_thread::sleep_for(1ms);
  }
  int n = 0;
  for (auto& p : players) n += p->churns;
  churns += n;
}

/// The attacks of the middle phase, all within every per-client limit.
void AttackLoop(std::uint16_t port, std::atomic<bool>& stop) {
  std::vector<std::unique_ptr<Bare>> cachers;
  for (int i = 0; i < 4; ++i) {
    cachers.push_back(std::make_unique<Bare>(port, "cacher" + std::to_string(i)));
    cachers.back()->SignInAndJoin("cache-room-" + std::to_string(i));
  }
  Bare flooder(port, "flooder"), slow(port, "slow");
  flooder.SignInAndJoin("flood-room");
  slow.SignInAndJoin("flood-room");
  Bare seeker(port, "seeker");
  seeker.SignInAndJoin("seeker-room");
  seeker.Send(LeaveRoomMsg{});
  Hashtable many;
  for (int k = 0; k < 200; ++k) many["k" + std::to_string(k)] = Value(std::int32_t{k});
  std::vector<std::unique_ptr<Bare>> roomOwners;  // rooms for the random joins to look through
  for (int i = 0; i < 40; ++i) {
    roomOwners.push_back(std::make_unique<Bare>(port, "owner" + std::to_string(i)));
    roomOwners.back()->SignInAndJoin("many-" + std::to_string(i), many);
  }

  ENetHost* connectFlood = enet_host_create(nullptr, 2000, 2, 0, 0);
  ENetAddress relay{};
  enet_address_set_host_ip(&relay, "127.0.0.1");
  relay.port = port;
  for (int i = 0; i < 2000 && connectFlood; ++i) enet_host_connect(connectFlood, &relay, 2, 0);
  if (connectFlood) enet_host_flush(connectFlood);

  const RpcMsg bulk{0, 5, "Bulk", RpcTarget::AllBuffered, 0, {Value(ByteArray(15000))}};
  const RpcMsg flood{0, 5, "Flood", RpcTarget::Others, 0, {Value(ByteArray(15000))}};
  Hashtable wanted = many;
  wanted["k0"] = Value(std::int32_t{-1});  // matches none
  const auto start = Steady::now();
  double nextSend = 0;
  int asked = 0, answered = 0;
  double nextSlowRead = 0;
  while (!stop) {
    const double now = Since(start);
    if (now >= nextSend) {
      nextSend = now + 1.0 / 180;  // under the default 200 a second
      for (auto& c : cachers) c->Send(bulk);
      flooder.Send(flood);
      seeker.Send(JoinRandomRoomMsg{wanted, 0, {}});
      ++asked;
    }
    for (auto& c : cachers) c->Poll(), c->Forget();
    flooder.Poll();
    flooder.Forget();
    seeker.Poll();
    while (seeker.Has<JoinRoomResultMsg>()) ++answered;
    seeker.Forget();
    for (auto& o : roomOwners) o->Poll(), o->Forget();
    // The slow reader reads five times a second: alive to ENet's timeout, too slow for what it is sent.
    if (now >= nextSlowRead) {
      nextSlowRead = now + 0.2;
      slow.Poll();
      slow.Forget();
    }
    std::this_thread::sleep_for(1ms);
  }
  // The attackers leave: their rooms, caches and queues must go.
  for (auto& c : cachers) c->Close();
  for (auto& o : roomOwners) o->Close();
  flooder.Close();
  seeker.Close();
  slow.Poll();  // reading at last, it learns how it was dropped
  for (int i = 0; i < 50; ++i) {
    for (auto& c : cachers) c->Poll();
    for (auto& o : roomOwners) o->Poll();
    flooder.Poll();
    std::this_thread::sleep_for(2ms);
  }
  if (connectFlood) enet_host_destroy(connectFlood);
  std::printf("attacks: slow reader: %s; random joins against 40 rooms of 200 properties: %d of %d answered\n",
              slow.gone.empty() ? "still connected (its queue within the cap)" : slow.gone.c_str(), answered, asked);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&] { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--seconds") o.seconds = std::stod(next());
    else if (a == "--players") o.players = std::stoi(next());
    else if (a == "--attacks") o.attacks = true;
    else if (a == "--report") o.report = std::stod(next());
    else if (a == "--relay") o.relay = next();
    else {
      std::fprintf(stderr, "usage: relay_soak [--seconds S] [--players N] [--attacks] [--report S] [--relay PATH]\n");
      std::exit(2);
    }
  }
  if (o.relay.empty()) {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<std::size_t>(n)) : std::string(".");
    dir = dir.substr(0, dir.rfind('/'));
    o.relay = dir + "/../apps/hedgewatch-relay/hedgewatch-relay";
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  if (enet_initialize() != 0) return 1;
  Relay relay(options.relay);
  if (relay.port() == 0) {
    std::fprintf(stderr, "relay_soak: %s did not start\n", options.relay.c_str());
    return 1;
  }
  std::printf("relay on udp 127.0.0.1:%u, RSS %.1f MB; %d players for %.0f s%s\n", relay.port(), relay.RssMb(),
              options.players, options.seconds, options.attacks ? ", attacks in the middle third" : "");

  std::atomic<bool> stop{false}, stopAttacks{false};
  std::atomic<int> churns{0};
  Samples samples;
  std::thread probe(ProbeLoop, relay.port(), std::ref(samples), std::ref(stop));
  std::vector<std::thread> load;
  constexpr int kPerThread = 50;
  for (int first = 0; first < options.players; first += kPerThread) {
    load.emplace_back(PlayersLoop, relay.port(), first, std::min(kPerThread, options.players - first), std::ref(stop),
                      std::ref(churns));
  }
  std::thread attacks;
  const auto start = Steady::now();
  const double third = options.seconds / 3;
  int phase = 0;
  const char* kPhases[] = {"before", "during the attacks", "after"};
  auto endPhase = [&](const char* name) {
    std::vector<double> v;
    {
      std::lock_guard lock(samples.mutex);
      v = std::move(samples.phase);
      samples.phase.clear();
    }
    std::printf("phase %s: RSS %.1f MB, probe %s\n", name, relay.RssMb(), Samples::Describe(v).c_str());
  };
  double nextReport = options.report;
  while (Since(start) < options.seconds) {
    std::this_thread::sleep_for(50ms);
    const double t = Since(start);
    if (options.attacks && phase == 0 && t >= third) {
      endPhase(kPhases[0]);
      phase = 1;
      attacks = std::thread(AttackLoop, relay.port(), std::ref(stopAttacks));
    } else if (options.attacks && phase == 1 && t >= 2 * third) {
      stopAttacks = true;
      attacks.join();
      endPhase(kPhases[1]);
      phase = 2;
    }
    if (t >= nextReport) {
      nextReport += options.report;
      std::vector<double> v;
      {
        std::lock_guard lock(samples.mutex);
        v = std::move(samples.window);
        samples.window.clear();
      }
      std::printf("t=%5.1f s  RSS %6.1f MB  probe %s\n", t, relay.RssMb(), Samples::Describe(v).c_str());
      std::fflush(stdout);
    }
  }
  stop = true;
  stopAttacks = true;
  if (attacks.joinable()) attacks.join();
  probe.join();
  for (auto& t : load) t.join();
  endPhase(options.attacks ? kPhases[2] : "whole run");
  std::printf("churn: %d leaves or reconnects\n", churns.load());
  const auto warnings = relay.TakeWarnings();
  std::printf("relay warnings: %zu lines", warnings.size());
  std::printf(warnings.empty() ? "\n" : ", e.g.:\n");
  std::vector<std::string> shown;
  for (const auto& w : warnings) {
    const std::string kind = w.substr(0, std::min<std::size_t>(w.size(), 60));
    if (std::none_of(shown.begin(), shown.end(), [&](const std::string& s) { return s == kind; }) && shown.size() < 12) {
      shown.push_back(kind);
      std::printf("  %s", w.c_str());
    }
  }
  enet_deinitialize();
  return 0;
}
