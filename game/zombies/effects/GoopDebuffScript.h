#pragma once
// Goop: each application starts a stack that lasts `goopDuration` seconds and
// deals `damagePerSecond` each second of it; while any stack runs the zombie
// moves at `goopSpeedModifer` of its speed and shows the goop. The master
// decides and tells every client; every client runs the stacks for the look
// and the slowdown, and the master (or the lone client) alone sends the damage
// ticks, so a stack hurts once however many clients watch it.
#include <vector>

#include "engine/core/Component.h"
#include "game/common/RemoteOperation.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "game/projectiles/ProjectileTargets.h"
#include "game/zombies/effects/DebuffState.h"

namespace hw {

class GameObject;
class LookEffect;
class MeshRenderer;
class ShambletZombie;
class VisualEffect;
class ZombieHealth;
struct NetworkMessageInfo;

class GoopDebuffScript : public RemoteReceiver, public GoopEffectEntry {
 public:
  using ApplyGoopEffectOp = RemoteOperation<"ApplyGoopEffect_RPC", RemoteSender::Master, RpcTarget::All, int>;
  using EndGoopOp = RemoteOperation<"EndGoop_RPC", RemoteSender::Master, RpcTarget::All>;
  using State = DebuffState;

  std::vector<Ref<GameObject>> goopEffectObjs;
  std::vector<Ref<MeshRenderer>> zombieRenderers;  ///< Tinted while gooped (the goop shader's offset stand-in).
  Color goopTint{0.45f, 0.85f, 0.2f};
  Ref<VisualEffect> goopParticles;                 ///< Takes "OnPlay" and "OnStop".
  Ref<LookEffect> look;                            ///< Tinted while gooped; the object's own when empty.
  float damagePerSecond = 5.0f;
  float goopDuration = 3.0f;
  bool isGooped = false;
  float goopSpeedModifer = 0.25f;
  int _activeGoopStacks = 0;
  State _currentState = State::Shamblet;
  Ref<ZombieHealth> zombieHealth;
  Ref<ShambletZombie> shambletZombie;

  void Awake() override;

  void ApplyGoopEffect(int damageDealerID) override;
  void ApplyGoopEffect_RPC(int damageDealerID);
  void ApplyGoopEffect_Offline(int damageDealerID);
  void EndGoop();
  void EndGoop_RPC();
  void EndGoop_Offline();

  using RemoteOperations = RemoteReceivers<ReceivedBy<ApplyGoopEffectOp, &GoopDebuffScript::ApplyGoopEffect_RPC>,
                                           ReceivedBy<EndGoopOp, &GoopDebuffScript::EndGoop_RPC>>;
  void SetSpeed();
  void SetSpeed_Def();

 private:
  Routine GoopProcess(int damageDealerID);
  void ShowGoop(bool on);

  Vector3 vector;
  std::vector<Color> plainColors_;
};

}  // namespace hw
