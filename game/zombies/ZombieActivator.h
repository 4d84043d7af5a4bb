#pragma once
// Keeps a zombie's behaviour and agent running only on the master client:
// every frame in a room, and at a master hand-over, where the new master also
// recovers the zombie. A dying zombie is never switched on again.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace hw {

class MasterSwitchHook;
class NavMeshAgent;
class ShambletZombie;
class ZombieHealth;

class ZombieActivator : public Component {
 public:
  ZombieActivator();
  ~ZombieActivator() override;

  Ref<ShambletZombie> zombieScript;
  Ref<NavMeshAgent> agent;
  Ref<ZombieHealth> zombieHealth;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void Apply(bool isMaster);
  void OnMasterSwitched();
  std::unique_ptr<MasterSwitchHook> masterSwitch_;
};

}  // namespace hw
