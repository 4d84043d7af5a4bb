#pragma once
// Creates the map's pots once the garden has been placed: alone locally, in a
// room by the master only, as room objects everybody shares. It is called by
// the planting hero and also hears the garden's planting fact on every client,
// so the master makes the pots whichever client planted the garden; each set
// of points is made once.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/common/PotSpawner.h"

namespace hw {

struct PotPoint {
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
};

class SpawnPots : public Component, public PotSpawner {
 public:
  std::vector<PotPoint> potsSpawnPositins1;
  std::vector<PotPoint> potsSpawnPositins2;
  std::vector<PotPoint> potsSpawnPositins3;
  std::string potPrefab;

  void Awake() override;
  void OnDestroy() override;

  void SpawnPots1Void();
  void SpawnPots2Void() override;
  void SpawnPots3Void();

  /// The index of the point of any of the three sets nearest to `at` (within half a metre), or -1.
  int PointIndexAt(Vector3 at) const;

 private:
  void Spawn(const std::vector<PotPoint>& points, bool& done);
  bool done1_ = false, done2_ = false, done3_ = false;
  int plantedListener_ = 0;
};

}  // namespace hw
