/*
 * Builds one World with its scenes and templates registered, then reacts to scene loads. The
 * constructor hooks OnSceneLoaded before Begin loads the first scene; when the loaded scene is a
 * map, that handler sets up controls, the leave object and, if wanted, a hero spawner. The caller
 * runs BeforeStep ahead of Step, so the spawner updates before the simulation advances. The leave
 * object is looked up by name on demand, so no pointer to it has to survive a scene change.
 */
#include "apps/hedgewatch/PlayFlow.h"

#include "apps/hedgewatch/SimCommand.h"
#include "content/garden/GardenContent.h"
#include "content/heroes/DeathScreen.h"
#include "content/heroes/HeroTemplates.h"
#include "content/loading/GameScenes.h"
#include "content/maps/MapCatalog.h"
#include "engine/core/World.h"
#include "game/bots/BotHeroSpawner.h"
#include "game/online/ButtonTransit.h"

namespace hw::app {

namespace {
constexpr const char* kLeaveMatchName = "LeaveMatch";
constexpr float kLeaveSeconds = 0.3f;
}  // namespace

PlayFlow::PlayFlow(PlayFlowOptions options) : options_(std::move(options)) {
  WorldConfig config;
  config.seed = options_.seed;
  config.name = "client0";
  config.dataDir = options_.dataDir;
  world_ = std::make_unique<World>(config);
  // The maps and heroes as `sim` plays them, and the scenes around them.
  SimOptions sim;
  // Just the seed and waves are carried over, so the match content brings the default SimOptions
  // scene, "Garden", and RegisterEveryMap adds the others.
  sim.seed = options_.seed;
  sim.waves = options_.waves;
  const BotMatchSettings match = GardenMatchSettings(sim);
  match.registerContent(*world_);
  RegisterEveryMap(options_.waves);
  heroTemplate_ = match.heroTemplate;
  spawnPoints_ = match.heroSpawnPoints;
  RegisterGameScenes(*world_);
  world_->sceneLoaded.Add([this](const std::string& name) { OnSceneLoaded(name); });
}

PlayFlow::~PlayFlow() = default;

void PlayFlow::RegisterEveryMap(int waves) {
  // The match content brings the map a run starts on; the menu offers every
  // map of the catalog, and matchmaking may land in any of them.
  GardenTunables tunables = LoadGardenTunables(DefaultGardenDataPath(), world_->log());
  tunables.director.maxWave = waves;
  for (const char* name : kMapNames)
    if (!world_->HasScene(name)) RegisterMapScene(*world_, name, tunables);
}

bool PlayFlow::Begin(std::string& error) {
  if (!world_->HasScene(options_.startScene)) {
    error = "there is no scene \"" + options_.startScene + "\"";
    return false;
  }
  return world_->LoadSceneNow(options_.startScene);
}

void PlayFlow::OnSceneLoaded(const std::string& name) {
  // Runs before the map check, so loading the menu also drops the last map's spawner and hero()
  // returns null there.
  heroes_.reset();
  if (!FindMap(name)) return;
  mapsPlayed_.push_back(name);
  EnsureControlScheme(*world_, options_.desktop);
  AddLeaveMatch();
  if (!options_.playerHero) return;
  heroes_ = std::make_unique<BotHeroSpawner>(*world_);
  heroes_->heroTemplate = heroTemplate_;
  if (spawnPoints_) heroes_->spawnPoints = spawnPoints_(*world_);
  // The callback holds a plain pointer; heroes_ keeps ownership until the next scene load resets
  // it.
  BotHeroSpawner* spawner = heroes_.get();
  AddDeathScreen(*world_, [spawner] { spawner->LeadBack(); });
}

void PlayFlow::AddLeaveMatch() {
  GameObject* leave = world_->CreateGameObject(kLeaveMatchName);
  auto* transit = leave->AddComponent<ButtonTransit>();
  transit->nameScene = kMenuSceneTarget;
  transit->isDefaultScn = true;
  transit->secondsForLoad = kLeaveSeconds;
}

bool PlayFlow::CanLeaveMatch() const {
  const GameObject* leave = world_->Find(kLeaveMatchName);
  const ButtonTransit* transit = leave ? leave->GetComponent<ButtonTransit>() : nullptr;
  // False once the transition is under way, so leaving is not offered twice.
  return transit && !transit->inTransit();
}

void PlayFlow::LeaveMatch() {
  GameObject* leave = world_->Find(kLeaveMatchName);
  if (ButtonTransit* transit = leave ? leave->GetComponent<ButtonTransit>() : nullptr) transit->ButtonTransition();
}

void PlayFlow::BeforeStep() {
  if (heroes_) heroes_->Update();
}

void PlayFlow::Step() { world_->Step(1.0f / 60.0f); }

GameObject* PlayFlow::hero() const { return heroes_ ? heroes_->hero() : nullptr; }

}  // namespace hw::app
