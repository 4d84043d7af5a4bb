#pragma once
// The garden's hit points. The master client (or the lone client) applies all
// damage and mirrors it to everyone; the health and the perfect-wave flag also
// live in the room's properties so that a client joining later starts from
// the room's values. A dead garden turns into a tombstone and stops being a
// zombie target; the match goes on.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/common/DamageReceiver.h"
#include "game/common/RemoteOperation.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class Image;
class Animator;
class ParticleSystem;
class Room;

class GardenHealth : public RemoteReceiver, public DamageReceiver, public RelayCallbacks {
 public:
  using TakeDamageOp = RemoteOperation<"TakeDamage_Rpc", RemoteSender::Master, RpcTarget::All, float>;
  /// Buffered: a later joiner's garden is dead too.
  using DieOp = RemoteOperation<"Die_RPC", RemoteSender::Master, RpcTarget::AllBuffered>;
  using DieAnimOp = RemoteOperation<"DieAnim_RPC", RemoteSender::Master, RpcTarget::All>;

  float maxHealth = 1000.0f;   ///< [Limit: > 0]
  bool isDie = false;
  Ref<Image> hpImage;          ///< The bar's fill image, found by the name "GardenHealthIBar".
  Ref<Animator> animator;      ///< Bool "IsDie".
  Ref<ParticleSystem> particleSystem;
  Ref<GameObject> scareScrowObj;  ///< The living garden's decoration.
  Ref<GameObject> tombstoneObj;   ///< The dead garden's look.
  bool isPerfectWave = true;   ///< Cleared for the rest of the match by the first damage.
  int coinsReward = 10;
  std::string killNotification;

  /// Room properties written by the master.
  static constexpr const char* kHealthKey = "GardenHP";
  static constexpr const char* kPerfectWaveKey = "sPerfectWaveKey";

  float health() const { return health_; }
  /// The master, before its garden is made: the garden's room properties
  /// become the master's alone, cleared of whatever another client wrote
  /// before, so neither a mirror's garden nor a later master starts from a
  /// forged value.
  static void ClaimRoomState(Room& room);

  void Awake() override;
  void Start() override;

  /// The garden's only damage entry.
  void TakeDamage(float damage);
  void TakeDamage_Rpc(float damage);
  void TakeDamage_Offline(float damage);
  void Die();
  void Die_RPC();
  void Die_Offline();
  void DieAnim();
  void DieAnim_RPC();
  /// Called by the wave director at the start of every countdown after a wave.
  void EventEndWave();
  void OnRoomPropertiesUpdate(const Properties& propertiesThatChanged) override;

  void ReceiveDamage(const DamageHit& hit) override { TakeDamage(hit.amount); }
  const char* DamageKind() const override { return "garden"; }
  /// The heroes' blasts spare the garden they defend.
  bool TakesAreaDamage() const override { return false; }

 private:
  void UpdateBar();
  void FindHealthBar();
  void PublishToRoom();
  void AdoptRoomState(const Properties& properties);

  float health_ = 0.0f;

 public:
  /// Every operation above with its receiver: registered in Awake, checked by the tests.
  using RemoteOperations = RemoteReceivers<ReceivedBy<TakeDamageOp, &GardenHealth::TakeDamage_Rpc>,
                                           ReceivedBy<DieOp, &GardenHealth::Die_RPC>,
                                           ReceivedBy<DieAnimOp, &GardenHealth::DieAnim_RPC>>;
};

}  // namespace hw
