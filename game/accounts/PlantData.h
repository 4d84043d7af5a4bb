#pragma once
// The seed inventory: how many seeds of each potted-plant kind (and zombie
// kind) the player owns. One scene-independent instance per World (the first
// one wins, later ones destroy themselves), reached as PlantData::Instance(w).
// It starts with the starter set, loads the signed-in player's counts from
// users/<uid>/seeds once the cloud is there (the World's backend client unless
// a SeedCloudLink names another), and saves them when asked. The index into
// the arrays is the plant kind everywhere.
//
// The counts held belong to one account: a save goes only to the user whose
// stored counts were read (or found absent), so a failed or refused read never
// leads to the stored seeds being overwritten, and when another user signs in
// the counts go back to the starter set and that user's own are loaded.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace hw {

class SeedCloud;

class PlantData : public Component {
 public:
  /// The id used while nobody is signed in; nothing is read or written for it.
  static constexpr const char* kTestPlayerId = "test_player_id";
  /// Seconds between looks for the backend at start.
  static constexpr float kCloudPollSeconds = 0.1f;

  std::vector<std::string> plantPrefabs;  ///< Plant template names, one per plant kind.
  std::vector<int> plantCounts;           ///< Seeds per plant kind.
  std::vector<std::string> zombiePrefabs; ///< One per zombie kind.
  std::vector<int> zombieCounts;          ///< Seeds per zombie kind.
  bool isCloudReady = false;
  std::string userId;

  static PlantData* Instance(const World& world);

  void Awake() override;
  void Start() override;
  /// Watches the signed-in user: another account gets its own counts, never the last one's.
  void Update() override;

  void LoadFromCloud();
  void SaveToCloud();
  std::string GetCurrentUserId() const;

  /// The counts after the starter rule for `templateCount` plant templates.
  static std::vector<int> StarterCounts(std::vector<int> counts, size_t templateCount);
  /// The {"values": [...]} text the database stores.
  static std::string WrapValues(const std::vector<int>& values);
  /// Reads {"values": [...]}; false (with `error`) for anything else, counts below 0 included.
  static bool UnwrapValues(const std::string& json, std::vector<int>& values, std::string& error);

 private:
  Routine WaitForCloud();
  SeedCloud* cloud() const;
  bool CanUseCloud(const std::string& id) const;
  /// True when every stored branch was read in its shape.
  bool ApplyLoaded(const std::string& seedsJson);
  void LinkBackendIfThere();
  void ResetToStarter();

  bool isDuplicate_ = false;
  std::vector<int> starterPlants_, starterZombies_;
  std::string watchedUid_;  ///< The user the last automatic load was for.
  std::string loadedFor_;   ///< The user whose stored counts are held; saves go only to them.
};

}  // namespace hw
