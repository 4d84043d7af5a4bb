#pragma once
// The older, purely local copy of plant counts in the preference store
// ("plantCounts_Length" and "plantCount_" + index). Nothing in the match flow
// calls it; its two operations are free for buttons.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace hw {

class PlantDatafirst : public Component {
 public:
  static constexpr const char* kLengthKey = "plantCounts_Length";
  static constexpr const char* kCountKeyPrefix = "plantCount_";

  std::vector<std::string> plantNames;
  std::vector<std::string> plantPrefabs;
  std::vector<int> plantCounts;

  void Save();
  void Load();
};

}  // namespace hw
