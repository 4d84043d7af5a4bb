/*
 * Runs a match of bots in one process, with one World per client, all stepped together frame by
 * frame. Begin builds the worlds, joins them in a room where a relay is used, loads the map and
 * starts the bots; from then on the caller drives everything through Step or StepUntil and reads
 * the outcome with State, MatchEnded or EvacuationReached. The lists worlds_, directors_ and
 * mapScenes_ share one index, the client number. The scene handle kept in mapScenes_ tells a
 * client still on its map from one that has left it or had it loaded again.
 */
#include "game/bots/BotMatch.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/bots/BotHeroDriver.h"
#include "engine/ui/Dropdown.h"
#include "game/online/MatchmakingManager.h"
#include "net/protocol/GameApplications.h"
#include "game/garden/GardenHealth.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/transport/InProcessRelay.h"

namespace hw {

namespace {

constexpr const char* kRoomName = "sim";
// Limits each single wait while joining, not the whole join, and counts frames: 600 steps of
// kFrame.
constexpr int kJoinFrames = 60 * 10;

}  // namespace

BotMatch::BotMatch(BotMatchSettings settings) : settings_(std::move(settings)) {}

BotMatch::~BotMatch() {
  // Worlds go before the relay their transports lead to.
  worlds_.clear();
  relay_.reset();
}

// Each stage builds on the one before, and the bots start last so that none plays before its map
// is there. On failure `error` says why, and the worlds made so far stay until the destructor.
bool BotMatch::Begin(std::string& error) {
  if (settings_.clients < 1 || settings_.clients > BotMatchSettings::kMaxClients) {
    error = "the number of clients must be 1 to " + std::to_string(BotMatchSettings::kMaxClients);
    return false;
  }
  if (!settings_.registerContent) {
    error = "no content to play";
    return false;
  }
  if (!MakeWorlds(error) || !MeetInRoom(error) || !LoadMap(error)) return false;
  StartBots();
  return true;
}

bool BotMatch::MakeWorlds(std::string& error) {
  // Stays null for a single client without a relay of its own; the later stages read that as
  // playing offline and skip the room.
  if (settings_.clients > 1 && !settings_.relay) relay_ = std::make_unique<net::InProcessRelay>(settings_.seed);
  for (int i = 0; i < settings_.clients; ++i) {
    WorldConfig config;
    // Neighbouring seeds keep the clients apart yet repeatable: seed 7 with three clients gives 7,
    // 8 and 9.
    config.seed = settings_.seed + static_cast<std::uint64_t>(i);
    config.name = "client" + std::to_string(i);
    worlds_.push_back(std::make_unique<World>(config));
    World& w = *worlds_.back();
    MatchTrace& trace = w.Local<MatchTrace>();
    trace.SetClient(i);
    if (settings_.traceSink) trace.SetSink(settings_.traceSink);
    settings_.registerContent(w);
    if (!w.HasScene(settings_.scene)) {
      error = "the scene \"" + settings_.scene + "\" is not part of the content";
      return false;
    }
    if (settings_.relay) {
      RelayClient& c = w.Local<RelayClient>();
      c.SetTransportFactory(settings_.relay);
      // The game's id for a region without an id of its own.
      c.settings.AppIdRealtime = std::string(net::kGameAppIds[std::size(net::kGameAppIds) - 1]);
      c.GameVersion = net::kGameVersion;
      c.AuthValues = AuthenticationValues{settings_.userIdPrefix + std::to_string(i), ""};
      c.SetNickName("Bot" + std::to_string(i));
      // Runs after the connection values above are set, so the hook can still replace them.
      if (settings_.prepareOnline) settings_.prepareOnline(w);
      continue;
    }
    if (!relay_) continue;
    RelayClient& c = w.Local<RelayClient>();
    c.SetTransportFactory(relay_->ClientFactory());
    c.settings.AppIdRealtime = "hedgewatch-sim";
    c.AuthValues = AuthenticationValues{"bot" + std::to_string(i), ""};
    c.SetNickName("Bot" + std::to_string(i));
  }
  return true;
}

// Steps every world, also those that are done already, because the clients need each other and the
// relay to keep moving. The condition is checked before the first step, so one that already holds
// costs no frame.
bool BotMatch::StepUntilAll(const std::function<bool(World&)>& done, int maxFrames) {
  for (int f = 0; f <= maxFrames; ++f) {
    if (std::all_of(worlds_.begin(), worlds_.end(), [&](const auto& w) { return done(*w); })) return true;
    Step();
  }
  return false;
}

bool BotMatch::MatchmakeOverRelay(std::string& error) {
  // One after the other, so the first makes the room and the others find it.
  for (size_t i = 0; i < worlds_.size(); ++i) {
    World& w = *worlds_[i];
    RelayClient& c = w.Local<RelayClient>();
    c.ConnectUsingSettings();
    // The condition is true for every other world, which makes this a wait for one client while
    // all of them keep running.
    if (!StepUntilAll([&](World& other) { return &other != &w || c.IsConnectedAndReady(); }, kJoinFrames)) {
      error = "client " + std::to_string(i) + " could not connect to the relay";
      return false;
    }
    GameObject* panel = w.CreateGameObject("Matchmaking");
    auto* maps = panel->AddComponent<Dropdown>();
    auto* matchmaking = panel->AddComponent<MatchmakingManager>();
    matchmaking->availableMaps = {settings_.scene};
    matchmaking->mapDropdown = maps;
    matchmaking->FillDropdown();
    maps->SetValueWithoutNotify(1);
    Step();  // Its Start turns the synchronised level loads on.
    matchmaking->StartMatchmaking();
    // Being in the room is not enough: the map must be up as well before the next client begins
    // its search.
    if (!StepUntilAll([&](World& other) { return &other != &w || (c.InRoom() && w.activeSceneName() == settings_.scene); },
                      kJoinFrames)) {
      error = "client " + std::to_string(i) + " found no room on \"" + settings_.scene + "\" and made none";
      return false;
    }
    w.log().Info("BotMatch: in room " + c.CurrentRoom()->Name() + (c.IsMasterClient() ? " as its master" : ""));
  }
  return true;
}

bool BotMatch::MeetInRoom(std::string& error) {
  if (settings_.relay) return MatchmakeOverRelay(error);
  if (!relay_) return true;
  for (auto& w : worlds_) w->Local<RelayClient>().ConnectUsingSettings();
  if (!StepUntilAll([](World& w) { return w.Local<RelayClient>().IsConnectedAndReady(); }, kJoinFrames)) {
    error = "the clients could not connect to the in-process relay";
    return false;
  }
  // The first client makes the room and stays its master; the others join in turn.
  for (size_t i = 0; i < worlds_.size(); ++i) {
    RelayClient& c = worlds_[i]->Local<RelayClient>();
    const bool asked = i == 0 ? c.CreateRoom(kRoomName) : c.JoinRoom(kRoomName);
    // A request refused on the spot fails here at once, without waiting out the frames.
    if (!asked || !StepUntilAll([&](World& w) { return &w != worlds_[i].get() || c.InRoom(); }, kJoinFrames)) {
      error = "client " + std::to_string(i) + " could not get into the room";
      return false;
    }
  }
  const size_t everybody = worlds_.size();
  // Being in the room oneself does not mean having heard of the others. With three clients, each
  // of the three player lists must hold three entries.
  if (!StepUntilAll([&](World& w) { return w.Local<RelayClient>().PlayerList().size() == everybody; }, kJoinFrames)) {
    error = "the clients do not all see each other in the room";
    return false;
  }
  return true;
}

bool BotMatch::LoadMap(std::string& error) {
  for (auto& w : worlds_) {
    // Over a relay the room's master has loaded the map for everybody already.
    if (w->activeSceneName() != settings_.scene && !w->LoadSceneNow(settings_.scene)) {
      error = w->name() + " could not load \"" + settings_.scene + "\"";
      return false;
    }
    if (settings_.prepareScene) settings_.prepareScene(*w);
    // Pushed once per world in the order of worlds_, which keeps the indexes matched. Until this
    // loop runs mapScenes_ is empty, so Step does no scene checks while the clients are still
    // joining.
    directors_.emplace_back(w->FindObjectOfType<ShambletZombieSpawn>(true));
    mapScenes_.push_back(w->sceneHandle());
  }
  return true;
}

// Repeats for one client what LoadMap and StartBots did with the scene: the hook, the director,
// the handle and the spawn points all belong to the new copy. The guard slot, the hero template
// and the first spawn point live in the bot and are kept.
void BotMatch::TakeUpReloadedMap(size_t i) {
  World& w = *worlds_[i];
  if (settings_.prepareScene) settings_.prepareScene(w);
  directors_[i] = Ref<ShambletZombieSpawn>(w.FindObjectOfType<ShambletZombieSpawn>(true));
  // Without the new handle Step would see a changed scene on every frame and restart the bot each
  // time.
  mapScenes_[i] = w.sceneHandle();
  BotHeroDriver& bot = w.Local<BotHeroDriver>();
  if (bot.running()) bot.Stop();
  if (settings_.heroSpawnPoints) bot.spawner.spawnPoints = settings_.heroSpawnPoints(w);
  bot.Start();
}

void BotMatch::StartBots() {
  for (size_t i = 0; i < worlds_.size(); ++i) {
    World& w = *worlds_[i];
    BotHeroDriver& bot = w.Local<BotHeroDriver>();
    bot.guardSlot = static_cast<int>(i);
    bot.spawner.heroTemplate =
        i < settings_.heroTemplates.size() ? settings_.heroTemplates[i] : settings_.heroTemplate;
    bot.spawner.firstSpawnPoint = static_cast<int>(i);
    if (settings_.heroSpawnPoints) bot.spawner.spawnPoints = settings_.heroSpawnPoints(w);
    // Comes after the defaults and before Start, so it can override any of them before the bot
    // plays its first frame.
    if (settings_.configureBot) settings_.configureBot(bot);
    bot.Start();
  }
}

// All worlds take their frame before the relay advances by the same time, so no client is a frame
// ahead of another. The afterFrame hook then sees every world at the same moment; it also runs
// during joining, since those waits step through here.
void BotMatch::Step() {
  for (auto& w : worlds_) w->Step(kFrame);
  if (relay_) relay_->Advance(kFrame);
  if (settings_.afterFrame) {
    for (auto& w : worlds_) settings_.afterFrame(*w);
  }
  for (size_t i = 0; i < worlds_.size() && i < mapScenes_.size(); ++i) {
    // A different handle means another scene or a fresh copy of the same one; the name check below
    // tells the two apart. When the client has left, the old handle is kept, so it goes on
    // counting as gone.
    if (worlds_[i]->sceneHandle() == mapScenes_[i]) continue;
    if (worlds_[i]->activeSceneName() == settings_.scene) {
      // The map was loaded again (back in the room after a lost connection): play on in the new copy.
      TakeUpReloadedMap(i);
      continue;
    }
    // The match is over for this client: there is no hero to play any more.
    if (auto* bot = worlds_[i]->TryLocal<BotHeroDriver>(); bot && bot->running()) bot->Stop();
  }
}

bool BotMatch::MatchEnded() const {
  // The sizes differ while the worlds exist but their maps are not loaded yet; that is no ended
  // match.
  if (mapScenes_.size() != worlds_.size()) return false;
  for (size_t i = 0; i < worlds_.size(); ++i) {
    if (worlds_[i]->sceneHandle() == mapScenes_[i]) return false;
  }
  return true;
}

// Measures game time, not real time. The condition is asked before the clock, so success on the
// last allowed frame still counts, and a limit of 0 only checks without stepping.
bool BotMatch::StepUntil(const std::function<bool()>& done, double maxSeconds) {
  const double end = gameSeconds() + maxSeconds;
  while (!done()) {
    if (gameSeconds() >= end) return false;
    Step();
  }
  return true;
}

double BotMatch::gameSeconds() const { return worlds_.empty() ? 0.0 : worlds_.front()->time().timeAsDouble; }

BotHeroDriver& BotMatch::bot(int client) const { return world(client).Local<BotHeroDriver>(); }

ShambletZombieSpawn* BotMatch::director(int client) const {
  // A negative client turns into a huge index here and so gets null like any other number out of
  // range.
  const size_t i = static_cast<size_t>(client);
  return i < directors_.size() ? directors_[i].get() : nullptr;
}

// Uses the client's own copy of the zones, so the answer is what that client sees. A zone of -1,
// which State passes when none is open, gives false.
bool BotMatch::HeroStandsIn(int client, int zone) const {
  const ShambletZombieSpawn* d = director(client);
  const BotHeroDriver* bot = world(client).TryLocal<BotHeroDriver>();
  const GameObject* hero = bot ? bot->hero() : nullptr;
  if (!d || !hero || zone < 0 || zone >= static_cast<int>(d->evoZones.size())) return false;
  const GameObject* pad = d->evoZones[static_cast<size_t>(zone)].get();
  const Collider* volume = pad ? pad->GetComponent<Collider>() : nullptr;
  // Tests the hero's position, a single point, against the bounds of the volume, not against its
  // exact shape.
  return volume && pad->activeInHierarchy() && volume->bounds().Contains(hero->transform()->position());
}

// Every client must show the same open zone, but one hero inside is enough. Zones 1, 1, 1 with one
// hero in place give true; 1, 1, 2 give false wherever the heroes stand.
bool BotMatch::EvacuationReached() const {
  const ShambletZombieSpawn* first = director(0);
  if (!first || !first->isEvoState) return false;
  const int zone = first->currentEvo;
  bool someoneInside = false;
  for (int i = 0; i < clients(); ++i) {
    const ShambletZombieSpawn* d = director(i);
    if (!d || !d->isEvoState || d->currentEvo != zone) return false;
    // No early return on the first hero found, as the remaining clients must still agree on the
    // zone.
    someoneInside = someoneInside || HeroStandsIn(i, zone);
  }
  return someoneInside;
}

// Reads the live director and garden while the client is on its map, and falls back on the trace
// once it has left. The counts of waves, spawns and kills come from the trace in both cases.
BotClientState BotMatch::State(int client) const {
  BotClientState s;
  World& w = world(client);
  if (const ShambletZombieSpawn* d = director(client)) {
    s.wave = d->currentWave;
    s.zombiesOnScene = d->zombieOnSceneCount;
    s.evacuationZone = d->isEvoState ? d->currentEvo : -1;
    s.heroInEvacuation = HeroStandsIn(client, s.evacuationZone);
  }
  const MatchTrace& trace = w.Local<MatchTrace>();
  const size_t i = static_cast<size_t>(client);
  s.leftMap = i < mapScenes_.size() && w.sceneHandle() != mapScenes_[i];
  if (s.leftMap) {
    // The map and its director are gone; what it showed last is in the trace.
    s.wave = static_cast<int>(trace.Named("wave_start").size());
    if (const auto opened = trace.Named("evac_open"); !opened.empty()) s.evacuationZone = opened.back().value("zone", -1);
    s.gardenPlanted = trace.Count("garden_planted") > 0;
    // The last hit holds the final health; a garden that was never hit leaves the field at its
    // default.
    if (const auto hits = trace.Named("garden_damage"); !hits.empty()) s.gardenHealth = hits.back().value("health", 0.0f);
  }
  if (const auto coins = trace.Named("match_coins"); !coins.empty()) s.coinsShown = coins.back().value("shown", -1);
  s.wavesCleared = trace.Count("wave_end");
  s.zombiesSpawned = trace.Count("spawn");
  s.zombiesKilled = trace.Count("death");
  // Not searched for after leaving, so the values taken from the trace above stand.
  if (const GardenHealth* garden = s.leftMap ? nullptr : w.FindObjectOfType<GardenHealth>()) {
    s.gardenPlanted = true;
    s.gardenHealth = garden->health();
  }
  const BotHeroDriver& bot = w.Local<BotHeroDriver>();
  s.heroesSpawned = bot.spawner.heroesSpawned();
  // Every hero made except the one standing now: three made with one alive is 2, three made with
  // none is 3.
  s.heroDeaths = std::max(0, s.heroesSpawned - (bot.hero() ? 1 : 0));
  return s;
}

}  // namespace hw
