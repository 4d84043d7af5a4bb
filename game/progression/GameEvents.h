#pragma once
// The scene's hub for the deeds quests count: a planting and a zombie kill by
// this client (alone every one; in a room those credited to this client's
// hero or its placed units). It hears the World's match facts, so every place
// that plants or kills reports here without knowing of quests. The garden's
// own planting is no plant planted and does not count.
//
// One per scene, reached as GameEvents::Instance(world).
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace hw {

class GameEvents : public Component {
 public:
  Event<> OnZombieKilled;
  Event<> OnGrowAPlant;

  static GameEvents* Instance(const World& world);

  void Awake() override;
  void OnDestroy() override;

  void ZombieKilled();
  void GrowAPlant();

 private:
  int plantedSubscription_ = 0;
  int diedSubscription_ = 0;
  bool subscribed_ = false;
};

}  // namespace hw
