/*
 * Stores the plant counts as one length key plus one key per index, and reads them back into the
 * list that already exists.
 */
#include "game/accounts/PlantDatafirst.h"

#include <algorithm>

#include "engine/core/World.h"

namespace hw {

void PlantDatafirst::Save() {
  PreferenceStore& prefs = world().prefs();
  prefs.SetInt(kLengthKey, static_cast<int>(plantCounts.size()));
  for (size_t i = 0; i < plantCounts.size(); ++i) prefs.SetInt(kCountKeyPrefix + std::to_string(i), plantCounts[i]);
  prefs.Save();
}

void PlantDatafirst::Load() {
  const PreferenceStore& prefs = world().prefs();
  if (!prefs.HasKey(kLengthKey)) return;
  const int stored = std::max(prefs.GetInt(kLengthKey), 0);
  // The list is never resized: with 8 stored counts and 5 entries, only indexes 0 to 4 are read.
  const size_t n = std::min(static_cast<size_t>(stored), plantCounts.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string key = kCountKeyPrefix + std::to_string(i);
    if (prefs.HasKey(key)) plantCounts[i] = prefs.GetInt(key);
  }
}

}  // namespace hw
