/*
 * Matches a zombie's behaviour and agent to this client's role. The frame check and the
 * master-switch callback both go through Apply, which acts only on a difference and so logs once
 * per change. With no room the frame check leaves both components as they are.
 */
#include "game/zombies/ZombieActivator.h"

#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/common/MasterSwitchHook.h"
#include "game/common/NetRole.h"
#include "game/zombies/ShambletZombie.h"
#include "game/zombies/ZombieHealth.h"

namespace hw {

ZombieActivator::ZombieActivator() = default;
ZombieActivator::~ZombieActivator() = default;

void ZombieActivator::Awake() {
  // Links already set are kept; only empty ones are looked up.
  if (!zombieScript) zombieScript = GetComponent<ShambletZombie>();
  if (!agent) agent = GetComponent<NavMeshAgent>();
  if (!zombieHealth) zombieHealth = GetComponent<ZombieHealth>();
  masterSwitch_ = std::make_unique<MasterSwitchHook>(world(), [this] { OnMasterSwitched(); });
}

void ZombieActivator::OnDestroy() { masterSwitch_.reset(); }

void ZombieActivator::Update() {
  const NetRole role = RoleOf(world());
  if (role == NetRole::Alone) return;
  Apply(role == NetRole::Master);
}

void ZombieActivator::Apply(bool isMaster) {
  const std::string prefix = "[" + name() + "] ";
  // A dying zombie keeps still for its death pose; switching it on again would
  // walk the corpse.
  const bool wanted = isMaster && !(zombieHealth && zombieHealth->isDying());
  if (zombieScript && zombieScript->enabled() != wanted) {
    zombieScript->SetEnabled(wanted);
    log().Info(prefix + (wanted ? "ZombieScript включен" : "ZombieScript выключен"));
  }
  if (agent && agent->enabled() != wanted) {
    agent->SetEnabled(wanted);
    // An earlier StopAgent may have left the agent halted, and enabling it does not express a wish
    // to walk.
    if (wanted && agent->isOnNavMesh()) agent->isStopped = false;
    log().Info(prefix + (wanted ? "NavMeshAgent включен" : "NavMeshAgent выключен"));
  }
}

void ZombieActivator::OnMasterSwitched() {
  const bool isMaster = RoleOf(world()) == NetRole::Master;
  log().Info("[" + name() + "] Смена мастера! IsMaster: " + (isMaster ? "True" : "False"));
  Apply(isMaster);
  // Comes after Apply, so recovery starts with the role's switches already made.
  if (isMaster && zombieScript) zombieScript->StartRecovery();
}

}  // namespace hw
