#pragma once
// What every client does when a potted plant has been planted: the plant's
// copy learns its kind, its pot and its planter (in a room they travel as the
// networked plant's instantiation data: kind, pot index, dealer id), the
// planting fact is raised and the trace line written.
#include <string>
#include <vector>

#include "net/client/NetValue.h"

namespace hw {

class GameObject;

inline constexpr int kPlantingCoins = 10;

struct PlantingInfo {
  int kind = -1;
  int pot = -1;
  int dealer = -1;
};

/// The instantiation data of a networked plant.
std::vector<NetValue> PlantingData(const PlantingInfo& info);
/// Reads it back; false for data of another shape.
bool ReadPlantingData(const std::vector<NetValue>& data, PlantingInfo& out);

/// Sets the planter as the plant's dealer, raises the planting fact and
/// records "plant_planted". `notice` is the planting's reward text.
void AnnouncePlanting(GameObject& plant, const PlantingInfo& info, const std::string& notice);

}  // namespace hw
