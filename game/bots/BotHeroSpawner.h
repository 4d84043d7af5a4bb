#pragma once
// Gives a bot's player a hero: at once when the match scene is there, and
// again after the hero has gone, at one of the map's hero spawn points in
// turn: when the death screen is closed (LeadBack), or, on a map without one,
// a few seconds after the hero went. It stands in for the hero picker that
// the death screen leads a person back to, so it is the one part of a bot
// that makes something: the hero, the way the picker would.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"

namespace hw {

class World;

class BotHeroSpawner {
 public:
  explicit BotHeroSpawner(World& world) : world_(world) {}

  std::string heroTemplate = "Pipwick";
  std::vector<Vector3> spawnPoints;  ///< Used in turn; none: the origin.
  int firstSpawnPoint = 0;           ///< Where the first hero appears (players start apart).
  float respawnDelay = 5.0f;         ///< Seconds between the hero's end and the next one. [Limit: >= 0]

  /// Call once a frame: gives the player a hero when it has none and either the
  /// death screen has led back or, with `onItsOwn`, the wait is over. Returns
  /// the hero, or null while there is none.
  GameObject* Update(bool onItsOwn = true);
  /// The death screen was closed: the next Update brings a new hero.
  void LeadBack() { leadBack_ = true; }

  GameObject* hero() const { return hero_.get(); }
  int heroesSpawned() const { return spawned_; }

 private:
  bool MaySpawn() const;
  GameObject* Spawn();
  Vector3 NextSpawnPoint() const;

  World& world_;
  Ref<GameObject> hero_;
  bool hadHero_ = false;
  bool leadBack_ = false;
  double goneAt_ = 0.0;
  int spawned_ = 0;
};

}  // namespace hw
