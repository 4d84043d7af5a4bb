#pragma once
// Hands each frame to the plant's one attack, chosen by `attackType`, while
// the plant lives, holds a valid target and this client decides (alone or the
// master).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/plants/PlantAttackType.h"

namespace hw {

class Dreadcap;
class Glintsprout;
class Pipwick;
class PlantBehaviour;
class RimecapScript;
class ThwackleafMelee;
class VaporcapShootScript;

class PlantAttackController : public Component {
 public:
  PlantAttackType attackType = PlantAttackType::Pea;
  Ref<PlantBehaviour> behaviour;
  Ref<Pipwick> pipwick;
  Ref<ThwackleafMelee> thwackleafMelee;
  Ref<RimecapScript> rimecapScript;
  Ref<Dreadcap> dreadcap;
  Ref<Glintsprout> glintsprout;
  Ref<VaporcapShootScript> vaporcapShootScript;

  void Awake() override;
  void Update() override;

  /// The attack that `attackType` names, or null when the plant has none.
  PlantAttack* CurrentAttack() const;
};

}  // namespace hw
