/*
 * Packs a planting's kind, pot and dealer for the network, reads them back and reports a finished
 * planting. PlantingData fixes the order of the three values, and ReadPlantingData relies on that
 * same order. AnnouncePlanting sets the dealer on the plant, raises the Planted fact, counts the
 * planting in this World's tally and records the trace line.
 */
#include "game/plants/PlantingRecord.h"

#include "engine/core/World.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/MatchEvents.h"
#include "game/common/ViewIdOf.h"
#include "game/plants/PlantingTally.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"

namespace hw {

std::vector<NetValue> PlantingData(const PlantingInfo& info) {
  return {ToNetValue(info.kind), ToNetValue(info.pot), ToNetValue(info.dealer)};
}

bool ReadPlantingData(const std::vector<NetValue>& data, PlantingInfo& out) {
  if (data.size() != 3) return false;
  for (const NetValue& v : data) {
    // The types are all checked before any value is converted, so a failed read leaves `out` as it
    // was.
    if (!NetArg<int>::Is(v)) return false;
  }
  out = {NetArg<int>::From(data[0]), NetArg<int>::From(data[1]), NetArg<int>::From(data[2])};
  return true;
}

void AnnouncePlanting(GameObject& plant, const PlantingInfo& info, const std::string& notice) {
  World& w = plant.world();
  // Every copy credits the planter, so a new master's copy still pays them.
  if (auto* owner = plant.GetComponent<IsMinePottedPlantReward>()) owner->idDealer = info.dealer;
  const NetworkView* v = plant.GetComponent<NetworkView>();
  // The fact's kind is this template name, not the numeric kind. The object's own name stands in
  // when there is no view or its template name is empty.
  const std::string templateName = v && !v->templateName().empty() ? v->templateName() : plant.name();
  w.Local<MatchEvents>().Planted.Invoke(
      {.kind = templateName, .coins = kPlantingCoins, .notice = notice, .dealerId = info.dealer, .viewId = ViewIdOf(&plant), .place = info.pot});
  ++w.Local<PlantingTally>().plantings;
  w.Local<MatchTrace>().Record("plant_planted", {{"pot", info.pot},
                                                 {"kind", info.kind},
                                                 {"template", templateName},
                                                 {"view", ViewIdOf(&plant)},
                                                 {"dealer", info.dealer},
                                                 {"coins", kPlantingCoins},
                                                 {"notice", notice}});
}

}  // namespace hw
