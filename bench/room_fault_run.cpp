// Fault-injection scale run of the garden room: many seeded matches of 2 to 4
// clients over the in-process relay, each with faults drawn from its seed:
// clients that join at random moments, leave (the master too, so the master
// changes), links with 0-200 ms latency and 0-20 % loss, and now and then a
// forged call or room property write from a client that is not the master.
// After each match every client still present must agree on the wave, the
// open zone, the garden's health and the zombie count, the match must have
// reached the evacuation, and the garden must have lost exactly what the
// master's zombies dealt (a forged hit, death or write changed nothing).
//
//   room_fault_run [--matches N] [--first-seed S] [--waves W] [--verbose]
//
// Prints how many matches held and the seed and reason of each that did not;
// exits 1 when any did not. The map is the room's logic alone: the wave
// director, the garden and stand-in zombies that hit the garden once and die.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/common/MatchEvents.h"
#include "game/common/NetRole.h"
#include "game/common/RemoteOperation.h"
#include "game/garden/GardenHealth.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "net/client/RelayClient.h"
#include "net/client/Room.h"
#include "net/transport/InProcessRelay.h"
#include "net/views/NetworkView.h"

namespace hw {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kDirectorView = 1;
constexpr float kZombieHit = 5.0f;
constexpr int kMaxPresent = 4;
constexpr double kMatchLimitSeconds = 400.0;
constexpr const char* kGardenTemplate = "FaultGarden";
constexpr double kReplantAfter = 3.0;
/// A vanished client's messages of this last while may never have reached the relay.
constexpr double kInFlight = 1.0;
/// No forgery this close to a master change: a call sent by a client that is
/// master by the time the relay forwards it (or that has not yet heard it
/// became master) is the master's.
constexpr double kForgeClearOfHandOver = 1.5;
constexpr float kForgedDamage = 123.0f;  ///< Not a multiple of a zombie's hit.

/// The hits the master's zombies dealt in the running match, over every World: by whom and when.
struct Hit {
  const World* by;
  double at;
};
std::vector<Hit> gLegitHits;

std::string ZombieTemplate(int slot) { return "FaultZombie" + std::to_string(slot); }

/// A zombie that walks for a while, then hits the garden once and dies; only
/// the master's copy acts, as the master decides every zombie's deeds.
class FaultZombie : public RemoteReceiver {
 public:
  using DieOp = RemoteOperation<"Die_RPC", RemoteSender::Master, RpcTarget::All>;

  void Awake() override {
    lifetime_ = world().random().Range(0.3f, 3.0f);
    DieOp::Receive<&FaultZombie::Die_RPC>(GetComponent<NetworkView>(), this);
  }
  void Update() override {
    age_ += world().time().deltaTime;
    if (dead_ || age_ < lifetime_ || RoleOf(world()) != NetRole::Master) return;
    if (GardenHealth* garden = world().FindObjectOfType<GardenHealth>()) {
      garden->TakeDamage(kZombieHit);
      gLegitHits.push_back({&world(), world().time().timeAsDouble});
    }
    DieOp::Send(GetComponent<NetworkView>());
  }
  void Die_RPC() {
    if (dead_) return;
    dead_ = true;
    gameObject()->SetTag("Untagged");
    world().Local<MatchEvents>().ZombieDied.Invoke({.kind = "FaultZombie", .viewId = GetComponent<NetworkView>()->ViewID()});
    if (RoleOf(world()) == NetRole::Master) world().Local<RelayClient>().Destroy(gameObject());
  }

 private:
  float lifetime_ = 1.0f;
  float age_ = 0.0f;
  bool dead_ = false;
};

struct Client {
  std::unique_ptr<World> world;
  ShambletZombieSpawn* director = nullptr;
  GameObject* spawnZombies = nullptr;
  bool stepped = false;  ///< Its World runs: from its start until it leaves.
  bool present = false;  ///< In the room.
  std::string user;
};

enum class FaultKind { Join, Leave, Forge };
struct Fault {
  double at = 0.0;
  FaultKind kind = FaultKind::Join;
  int which = 0;  ///< A draw that picks the client and what it forges.
};

/// One seeded match; empty when it held, otherwise why not.
class FaultMatch {
 public:
  FaultMatch(std::uint64_t seed, int waves) : seed_(seed), waves_(waves), rng_(seed), relay_(seed) {}

  std::optional<std::string> Play() {
    gLegitHits.clear();
    const int initial = rng_.RangeInclusive(2, 4);
    for (int i = 0; i < initial; ++i) {
      if (!AddClient()) return "client " + std::to_string(i) + " could not join";
    }
    PlanFaults(initial);
    if (!MasterPlantsTheGarden()) return std::string("no garden");
    planted_ = true;
    std::size_t next = 0;
    while (!AllEvacuating()) {
      if (now_ > kMatchLimitSeconds) return "no evacuation after " + std::to_string(kMatchLimitSeconds) + " s (" + Describe() + ")";
      while (next < faults_.size() && faults_[next].at <= now_) Apply(faults_[next++]);
      ReplantWhenTheGardenWasLost();
      Step();
    }
    for (int f = 0; f < 90; ++f) Step();  // Every message in flight arrives.
    return Check();
  }

  std::string Summary() const { return summary_ + " | " + std::to_string(static_cast<int>(now_)) + " s, " + Describe(); }

 private:
  // ---- clients ----
  bool AddClient() {
    const int n = static_cast<int>(clients_.size());
    Client c;
    WorldConfig cfg;
    cfg.seed = seed_ * 16 + static_cast<std::uint64_t>(n);
    cfg.name = "client" + std::to_string(n);
    c.world = std::make_unique<World>(cfg);
    c.user = "user" + std::to_string(n);
    World& w = *c.world;
    RegisterTemplates(w);
    net::LinkConditions link{.latency = rng_.Range(0.0f, 0.2f), .jitter = rng_.Range(0.0f, 0.02f), .loss = rng_.Range(0.0f, 0.2f)};
    RelayClient& relay = w.Local<RelayClient>();
    relay.SetTransportFactory([this, link] { return relay_.CreateClient(link); });
    relay.settings.AppIdRealtime = "hedgewatch-test";
    relay.AuthValues = AuthenticationValues{c.user, ""};
    relay.SetNickName("Player" + std::to_string(n));
    c.stepped = true;
    clients_.push_back(std::move(c));
    Client& added = clients_.back();
    if (!relay.ConnectUsingSettings() || !StepUntil([&] { return relay.IsConnectedAndReady(); })) return false;
    const bool first = n == 0;
    if (first ? !relay.CreateRoom("room", RoomOptions{.PlayerTtl = 0}) : !relay.JoinRoom("room")) return false;
    if (!StepUntil([&] { return relay.InRoom(); })) return false;
    added.present = true;
    BuildScene(added);
    summary_ += (first ? "" : " ") + std::string(planted_ ? "join@" + std::to_string(static_cast<int>(now_)) : "in");
    return true;
  }

  void RegisterTemplates(World& w) {
    for (int slot = 0; slot < 5; ++slot) {
      w.RegisterTemplate(ZombieTemplate(slot), [](GameObject& root) {
        root.SetTag("Zombie");
        root.AddComponent<NetworkView>();
        root.AddComponent<FaultZombie>();
      });
    }
    w.RegisterTemplate(kGardenTemplate, [](GameObject& root) {
      root.SetTag("Garden");
      root.AddComponent<NetworkView>();
      root.AddComponent<GardenHealth>();
    });
  }

  void BuildScene(Client& c) {
    World& w = *c.world;
    World::ConstructionScope scope(w);
    c.spawnZombies = w.CreateGameObject("SpawnZombies");
    c.spawnZombies->SetActive(false);
    GameObject* holder = w.CreateGameObject("ShambletZombieSpawnManager", c.spawnZombies->transform());
    holder->AddComponent<NetworkView>()->sceneViewId = kDirectorView;
    ShambletZombieSpawn* d = holder->AddComponent<ShambletZombieSpawn>();
    d->maxWave = waves_;
    d->initialWaveCooldown = 4.0f;
    d->minWaveCooldown = 2.0f;
    d->minDelay = 0.1f;
    d->maxDelay = 0.4f;
    for (int slot = 0; slot < 5; ++slot) d->zombiePrefabs.push_back(ZombieTemplate(slot));
    for (int i = 0; i < 3; ++i) {
      GameObject* p = w.CreateGameObject("ZombieSpawn" + std::to_string(i));
      p->transform()->SetPosition({10.0f * static_cast<float>(i), 0.0f, 40.0f});
      d->spawnPositions.push_back(p->transform());
    }
    for (int i = 0; i < 2; ++i) {
      GameObject* z = w.CreateGameObject("EvacuationZone" + std::to_string(i));
      z->SetActive(false);
      d->evoZones.push_back(z);
    }
    c.director = d;
  }

  /// A master that vanished right after planting may take its garden with it
  /// (its message never reached the relay): the planting is done again, as
  /// the game's planter does when no garden comes.
  void ReplantWhenTheGardenWasLost() {
    if (now_ - plantedAt_ < kReplantAfter) return;
    for (int i : Present()) {
      if (clients_[static_cast<size_t>(i)].world->FindObjectOfType<GardenHealth>(true)) return;
    }
    for (int i : Present()) {
      if (clients_[static_cast<size_t>(i)].world->Local<RelayClient>().IsMasterClient()) {
        MasterPlantsTheGarden(i);
        summary_ += " replant@" + std::to_string(static_cast<int>(now_));
        return;
      }
    }
  }

  bool MasterPlantsTheGarden(int client = 0) {
    plantedAt_ = now_;
    RelayClient& master = clients_[static_cast<size_t>(client)].world->Local<RelayClient>();
    GardenHealth::ClaimRoomState(*master.CurrentRoom());
    ShambletZombieSpawn::ClaimRoomState(*master.CurrentRoom());
    return master.InstantiateRoomObject(kGardenTemplate, {}, Quaternion::identity()) != nullptr;
  }

  // ---- faults ----
  void PlanFaults(int initial) {
    const int joins = rng_.RangeInclusive(0, kMaxPresent + 1 - initial);
    const int leaves = rng_.RangeInclusive(0, 2);
    const int forges = rng_.RangeInclusive(0, 3);
    const double last = 6.0 + 9.0 * waves_;  // Well within the match.
    auto plan = [&](int count, FaultKind kind) {
      for (int i = 0; i < count; ++i) faults_.push_back({rng_.Range(0.5f, static_cast<float>(last)), kind, rng_.Range(0, 1000)});
    };
    plan(joins, FaultKind::Join);
    plan(leaves, FaultKind::Leave);
    plan(forges, FaultKind::Forge);
    std::stable_sort(faults_.begin(), faults_.end(), [](const Fault& a, const Fault& b) { return a.at < b.at; });
  }

  /// Whether a leave planned within `window` of `at` may move the master role then.
  bool HandOverPlannedWithin(double at, double window) const {
    for (const Fault& f : faults_) {
      if (f.kind == FaultKind::Leave && std::fabs(f.at - at) <= window) return true;
    }
    return false;
  }

  std::vector<int> Present() const {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(clients_.size()); ++i) {
      if (clients_[static_cast<size_t>(i)].present) out.push_back(i);
    }
    return out;
  }

  void Apply(const Fault& f) {
    const std::vector<int> present = Present();
    switch (f.kind) {
      case FaultKind::Join:
        if (static_cast<int>(present.size()) < kMaxPresent && !AddClient()) summary_ += " join-failed";
        break;
      case FaultKind::Leave: {
        if (present.size() < 2) break;
        Client& c = clients_[static_cast<size_t>(present[static_cast<size_t>(f.which) % present.size()])];
        const bool wasMaster = c.world->Local<RelayClient>().IsMasterClient();
        // Half leave as a player does, half vanish as a lost connection.
        if (f.which % 2 == 0) {
          c.world->Local<RelayClient>().LeaveRoom(false);
        } else {
          relay_.SeverUser(c.user);
          for (const Hit& h : gLegitHits) maybeLostHits_ += h.by == c.world.get() && h.at > c.world->time().timeAsDouble - kInFlight;
        }
        c.present = c.stepped = false;
        summary_ += std::string(wasMaster ? " master-" : " ") + (f.which % 2 == 0 ? "leave@" : "drop@") +
                    std::to_string(static_cast<int>(now_));
        break;
      }
      case FaultKind::Forge:
        if (!HandOverPlannedWithin(f.at, kForgeClearOfHandOver)) Forge(f.which);
        break;
    }
  }

  /// A client that is not the master sends something only the master may.
  void Forge(int which) {
    std::vector<int> liars;
    for (int i : Present()) {
      if (!clients_[static_cast<size_t>(i)].world->Local<RelayClient>().IsMasterClient()) liars.push_back(i);
    }
    if (liars.empty()) return;
    Client& liar = clients_[static_cast<size_t>(liars[static_cast<size_t>(which) % liars.size()])];
    World& w = *liar.world;
    NetworkView* director = liar.director->GetComponent<NetworkView>();
    GardenHealth* garden = w.FindObjectOfType<GardenHealth>(true);
    NetworkView* gardenView = garden ? garden->GetComponent<NetworkView>() : nullptr;
    Room* room = w.Local<RelayClient>().CurrentRoom();
    const int kind = (which / 7) % 9;
    switch (kind) {
      case 0: director->RPC("RPC_StartNextWave", RpcTarget::Others); break;
      case 1: director->RPC("StartEvocuation_RPC", RpcTarget::Others, 1); break;
      case 2: director->RPC("RPCSyncZombiesOnScene", RpcTarget::Others, 50); break;
      case 3: director->RPC("RPCSyncWaveTimer", RpcTarget::Others, 0.0f); break;
      case 4: if (gardenView) gardenView->RPC("TakeDamage_Rpc", RpcTarget::All, kForgedDamage); break;
      case 5: if (gardenView) gardenView->RPC("Die_RPC", RpcTarget::All); break;
      case 6: if (room) room->SetCustomProperties({{GardenHealth::kHealthKey, NetValue(0.0f)}}); break;
      case 7:
        if (room) room->SetCustomProperties({{ShambletZombieSpawn::kStateKey, NetValue(net::IntArray{waves_ + 1, 3, 0, 0, 1})}});
        break;
      case 8: director->RPC("RPC_StartWaveCooldown", RpcTarget::Others); break;
    }
    summary_ += " forge" + std::to_string(kind) + "@" + std::to_string(static_cast<int>(now_));
  }

  // ---- stepping ----
  void Step() {
    for (Client& c : clients_) {
      if (!c.stepped) continue;
      c.world->Step(kFrame);
      // The garden's arrival starts the director, as planting does in the game.
      if (c.spawnZombies && !c.spawnZombies->activeSelf() && c.world->FindObjectOfType<GardenHealth>(true)) c.spawnZombies->SetActive(true);
    }
    relay_.Advance(kFrame);
    now_ += kFrame;
  }
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int f = 0; f < maxFrames; ++f) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  bool AllEvacuating() const {
    for (int i : Present()) {
      if (!clients_[static_cast<size_t>(i)].director->isEvoState) return false;
    }
    return true;
  }

  std::string Describe() const {
    std::string out;
    for (int i : Present()) {
      const ShambletZombieSpawn& d = *clients_[static_cast<size_t>(i)].director;
      out += "client " + std::to_string(i) + (clients_[static_cast<size_t>(i)].world->Local<RelayClient>().IsMasterClient() ? "*" : "") +
             ": wave " + std::to_string(d.currentWave) + (d.isInCooldown ? " countdown" : "") + (d.isSpawning ? " spawning" : "") +
             " zombies " + std::to_string(d.zombieOnSceneCount) +
             (clients_[static_cast<size_t>(i)].world->FindObjectOfType<GardenHealth>(true) ? "" : " no garden") +
             (d.isActiveAndEnabled() ? "" : " director off") + "; ";
    }
    return out + "events" + summary_;
  }

  std::optional<std::string> Check() const {
    const std::vector<int> present = Present();
    const Client& first = clients_[static_cast<size_t>(present.front())];
    const int dealt = static_cast<int>(gLegitHits.size());
    for (int i : present) {
      const Client& c = clients_[static_cast<size_t>(i)];
      const ShambletZombieSpawn& d = *c.director;
      const GardenHealth* garden = c.world->FindObjectOfType<GardenHealth>(true);
      const std::string who = "client " + std::to_string(i) + ": ";
      if (d.currentWave != waves_ + 1) return who + "wave " + std::to_string(d.currentWave) + " at the end (" + Describe() + ")";
      if (d.currentEvo != first.director->currentEvo) return who + "another zone (" + Describe() + ")";
      if (d.zombieOnSceneCount != first.director->zombieOnSceneCount) return who + "another zombie count (" + Describe() + ")";
      if (!garden) return who + "no garden";
      // Every hit the master's zombies dealt, less those a vanished master may have taken with it.
      const float lost = 1000.0f - garden->health();
      const int hits = static_cast<int>(std::lround(lost / kZombieHit));
      if (std::fabs(lost - kZombieHit * static_cast<float>(hits)) > 1e-3f || hits > dealt || hits < dealt - maybeLostHits_ ||
          garden->isDie) {
        return who + "garden at " + std::to_string(garden->health()) + (garden->isDie ? " and dead" : "") + " after " +
               std::to_string(dealt) + " hits (" + std::to_string(maybeLostHits_) + " maybe lost; " + Describe() + ")";
      }
      if (std::fabs(garden->health() - first.world->FindObjectOfType<GardenHealth>(true)->health()) > 1e-3f) {
        return who + "another garden health (" + Describe() + ")";
      }
    }
    return std::nullopt;
  }

  std::uint64_t seed_;
  int waves_;
  Random rng_;
  net::InProcessRelay relay_;
  std::vector<Client> clients_;
  std::vector<Fault> faults_;
  double now_ = 0.0;
  double plantedAt_ = 0.0;
  int maybeLostHits_ = 0;  ///< Hits a client made just before its connection was cut.
  bool planted_ = false;
  std::string summary_;
};

int Run(int argc, char** argv) {
  int matches = 1000;
  std::uint64_t firstSeed = 1;
  int waves = 3;
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--matches" && hasValue) matches = std::atoi(argv[++i]);
    else if (a == "--first-seed" && hasValue) firstSeed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--waves" && hasValue) waves = std::atoi(argv[++i]);
    else if (a == "--verbose") verbose = true;
    else {
      std::fprintf(stderr, "usage: room_fault_run [--matches N] [--first-seed S] [--waves W] [--verbose]\n");
      return 2;
    }
  }
  if (matches < 1 || waves < 1) {
    std::fprintf(stderr, "room_fault_run: --matches and --waves take a number of at least 1\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  int held = 0;
  std::vector<std::string> failed;
  for (int m = 0; m < matches; ++m) {
    const std::uint64_t seed = firstSeed + static_cast<std::uint64_t>(m);
    FaultMatch match(seed, waves);
    const std::optional<std::string> fault = match.Play();
    if (!fault) ++held;
    else failed.push_back("seed " + std::to_string(seed) + ": " + *fault);
    if (verbose) std::printf("seed %llu %s:%s\n", static_cast<unsigned long long>(seed), fault ? "FAIL" : "held", match.Summary().c_str());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("room fault run: %d of %d matches held (%d waves, seeds %llu..%llu, %.1f s)\n", held, matches, waves,
              static_cast<unsigned long long>(firstSeed), static_cast<unsigned long long>(firstSeed + matches - 1), seconds);
  for (const std::string& f : failed) std::printf("  %s\n", f.c_str());
  return failed.empty() ? 0 : 1;
}

}  // namespace
}  // namespace hw

int main(int argc, char** argv) { return hw::Run(argc, argv); }
