#pragma once
// The game as a player meets it, in one World: the start-up scene "MainLoad",
// the menu, the loading screen and a local match on a map, then the menu again
// after the match. `hedgewatch play` steps it in the window; the window tests
// step it the same way, in-process.
//
// On every map scene the player gets a hero at the map's entry points (the
// stand-in for the hero picker, as in `sim`) and the map's death screen leads
// back to a new one; the menu and the screens around it have no hero. Each map
// also gets the match's way out ("LeaveMatch", a ButtonTransit to the menu).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

namespace hw {
class BotHeroSpawner;
class GameObject;
class World;
}  // namespace hw

namespace hw::app {

struct PlayFlowOptions {
  std::uint64_t seed = 1;
  int waves = 10;             ///< Waves of a match before its evacuation. [Limit: >= 1]
  bool desktop = true;        ///< Desktop controls; false: touch.
  bool playerHero = true;     ///< Give the player a hero on each map (off when a bot plays it).
  std::string dataDir;        ///< The World's persistent data folder; empty: memory only.
  std::string startScene = "MainLoad";
};

class PlayFlow {
 public:
  explicit PlayFlow(PlayFlowOptions options);
  ~PlayFlow();
  PlayFlow(const PlayFlow&) = delete;
  PlayFlow& operator=(const PlayFlow&) = delete;

  /// The World, with every scene and template registered; panels of other parts are added to it before Begin.
  World& world() { return *world_; }
  /// Loads the start scene; false with `error` set when there is none.
  bool Begin(std::string& error);
  /// Before a simulation step: the player's hero on a map.
  void BeforeStep();
  /// One 1/60 s step.
  void Step();

  /// On a map: the way back to the menu is there (the pause menu's "В меню").
  bool CanLeaveMatch() const;
  /// Back to the menu, as a match's leave button does: out of the room if in one, else through the loading screen.
  void LeaveMatch();

  /// The player's hero on the current map, or null.
  GameObject* hero() const;
  /// Map scenes loaded so far, in order.
  const std::vector<std::string>& mapsPlayed() const { return mapsPlayed_; }

 private:
  void OnSceneLoaded(const std::string& name);
  /// Every map of the catalog the match content did not bring.
  void RegisterEveryMap(int waves);
  void AddLeaveMatch();

  PlayFlowOptions options_;
  std::unique_ptr<World> world_;
  std::unique_ptr<BotHeroSpawner> heroes_;
  std::string heroTemplate_;
  std::function<std::vector<Vector3>(World&)> spawnPoints_;
  std::vector<std::string> mapsPlayed_;
};

}  // namespace hw::app
