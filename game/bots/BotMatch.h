#pragma once
// A whole match played by bots: one World per client, each with a
// BotHeroDriver; alone for one client, otherwise every client in one room of
// an in-process relay. Every World steps 1/60 s of game time per frame, then
// the relay's clock moves by the same, so a seed gives the same match every
// time. What the map is and which hero plays come from the caller, so this
// knows the game's rules but none of its content.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace hw {

class World;
class BotHeroDriver;
class ShambletZombieSpawn;
class TraceSink;
namespace net {
class InProcessRelay;
class ClientTransport;
}

struct BotMatchSettings {
  std::uint64_t seed = 1;
  int clients = 1;                 ///< [Limit: 1..kMaxClients]
  std::string scene;               ///< The map, registered by `registerContent`.
  std::string heroTemplate;        ///< Registered by `registerContent`.
  /// Client i plays heroTemplates[i] when there is one, else `heroTemplate`.
  std::vector<std::string> heroTemplates;
  /// Registers the map, its templates and the heroes on a new World.
  std::function<void(World&)> registerContent;
  /// Called on each World once the map is loaded, before any hero exists.
  std::function<void(World&)> prepareScene;
  /// Where heroes appear on the loaded map.
  std::function<std::vector<Vector3>(World&)> heroSpawnPoints;
  /// Set up each client's bot before it starts (names of map objects and the like).
  std::function<void(BotHeroDriver&)> configureBot;
  /// Every client's trace lines go here, in the order they happen; none: kept in memory only.
  std::shared_ptr<TraceSink> traceSink;
  /// Play over this relay (a running hedgewatch-relay) instead of an in-process one:
  /// every client connects with the game's own application id and finds the
  /// room of `scene` by matchmaking, as a player does; the room's master loads the
  /// map and the others follow. Several processes meet this way.
  std::function<std::unique_ptr<net::ClientTransport>()> relay;
  /// The relay user id of client i is userIdPrefix + i (unique per process over a shared relay).
  std::string userIdPrefix = "bot";
  /// Called on each World once before it connects to a relay.
  std::function<void(World&)> prepareOnline;
  /// Called after every frame with each World (the sim paces a match over a real relay here).
  std::function<void(World&)> afterFrame;

  static constexpr int kMaxClients = 16;
};

/// One client's view of the match at a moment.
struct BotClientState {
  int wave = 0;              ///< The director's current wave.
  int zombiesOnScene = 0;    ///< The director's count of live zombies.
  int evacuationZone = -1;   ///< The open zone's number, -1 while none is open.
  int wavesCleared = 0;
  int zombiesSpawned = 0;
  int zombiesKilled = 0;
  float gardenHealth = 0.0f; ///< 0 without a garden.
  bool gardenPlanted = false;
  int heroesSpawned = 0;
  int heroDeaths = 0;
  bool heroInEvacuation = false;
  bool leftMap = false;      ///< The match is over here: another scene has been loaded.
  int coinsShown = -1;       ///< The end-of-match summary's total; -1 before it shows.
};

class BotMatch {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit BotMatch(BotMatchSettings settings);
  ~BotMatch();
  BotMatch(const BotMatch&) = delete;
  BotMatch& operator=(const BotMatch&) = delete;

  /// Makes the Worlds, brings them into one room, loads the map and starts the
  /// bots; false with `error` set when any of it fails.
  bool Begin(std::string& error);
  /// One frame of every World, then the relay.
  void Step();
  /// Steps until `done` holds or `maxSeconds` of game time have passed; true when it held.
  bool StepUntil(const std::function<bool()>& done, double maxSeconds);

  /// Every client sees the same open evacuation zone and a bot's hero stands in it.
  bool EvacuationReached() const;
  /// Every client has left the map for the next scene (the end of the match).
  bool MatchEnded() const;
  BotClientState State(int client) const;
  double gameSeconds() const;
  int clients() const { return static_cast<int>(worlds_.size()); }
  World& world(int client) const { return *worlds_.at(static_cast<size_t>(client)); }
  BotHeroDriver& bot(int client) const;
  ShambletZombieSpawn* director(int client) const;

 private:
  bool MakeWorlds(std::string& error);
  bool MeetInRoom(std::string& error);
  bool MatchmakeOverRelay(std::string& error);
  bool StepUntilAll(const std::function<bool(World&)>& done, int maxFrames);
  bool LoadMap(std::string& error);
  void StartBots();
  void TakeUpReloadedMap(size_t client);
  bool HeroStandsIn(int client, int zone) const;

  BotMatchSettings settings_;
  std::unique_ptr<net::InProcessRelay> relay_;
  std::vector<std::unique_ptr<World>> worlds_;
  /// Each client's wave director, found once the map is loaded (checked every frame).
  std::vector<Ref<ShambletZombieSpawn>> directors_;
  /// Each client's map scene; a client whose World loads another one stops its bot.
  std::vector<int> mapScenes_;
};

}  // namespace hw
