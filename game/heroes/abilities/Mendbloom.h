#pragma once
// The healing flower: while its plant lives it throws a volley of healing
// suns every `maxTime` seconds, spread evenly around it. Alone it throws them
// itself; in a room the master calls the volley for everybody
// (ThrowHealProjectiles_RPC). Only the master's suns heal, and the master
// tells every client the healed hero's health (Healed_RPC), so a heal counts
// once and every client shows the same health.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/common/RemoteOperation.h"

namespace hw {

class AudioClip;
class AudioSource;
class BulwixHealth;
class PlayerHealth;
class Transform;

class Mendbloom : public RemoteReceiver {
 public:
  using ThrowHealProjectilesOp = RemoteOperation<"ThrowHealProjectiles_RPC", RemoteSender::Master, RpcTarget::All>;
  using HealedOp = RemoteOperation<"Healed_RPC", RemoteSender::Master, RpcTarget::Others, int, float, float>;
  using RemoteOperations = RemoteOperationList<ThrowHealProjectilesOp, HealedOp>;

  float throwForce = 8.0f;
  float healRadius = 3.0f;
  std::string healProjectilePrefab;
  Ref<Transform> throwOrigin;
  float maxTime = 5.0f;          ///< Seconds between volleys. [Limit: > 0]
  float timer = 5.0f;
  int sunCount = 3;              ///< Suns per volley. [Limit: >= 0]
  std::vector<const AudioClip*> spawnSounds;
  const AudioClip* effectSound = nullptr;
  Ref<AudioSource> audioSource;
  Ref<AudioSource> effectsAudioSource;
  Ref<BulwixHealth> plantHealth; ///< The placed flower's own hit points.

  void ThrowHealProjectiles_RPC();
  /// The master healed hero view `heroViewID` by `amount` to `health`.
  void Healed_RPC(int heroViewID, float amount, float health);
  /// Called by this flower's suns when they heal `hero` on the client that decides heals:
  /// the master tells the others.
  void ReportHeal(PlayerHealth& hero, float amount);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void Volley();
  void ThrowLocally();
  bool PlantAlive() const;
};

}  // namespace hw
