#pragma once
// What a client saw of the potted plants in its match, for summaries such as
// `hedgewatch sim`'s: plantings made, plants that died, and the seeds its
// player has left per plant kind. Each World keeps its own.
#include <vector>

namespace hw {

class World;

struct PlantingTally {
  int plantings = 0;
  int plantDeaths = 0;
};

/// The seeds left per plant kind of `world`'s inventory (empty without one).
std::vector<int> SeedsLeft(const World& world);

}  // namespace hw
