#pragma once
// The area blast shared by the thrown bomb bean, the exploding small zombie
// and the blast mushroom. Explosion(isMyExplode) starts it: alone it blasts
// here; in a room the master sends Explosion_RPC to every client and each
// plays the blast (effect, sound, camera shake, push), while the damage is
// applied by the master's copy alone, each health in the sphere hit once per
// pass, so a blast hurts once however many clients watch it.
//
//   auto* blast = plant.AddComponent<ExplosionScript>();
//   blast->_explosionRadius = 7; blast->minDamage = 60; blast->maxDamage = 20;
//   blast->damageForZombies = true;
//   blast->Explosion(reward->isMyNPC);
//
// The object also hears the message "Explosion" (int parameter 1 for a unit
// placed by a player), which is how the small zombie sets its blast off.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "game/common/RemoteOperation.h"
#include "game/damage/BlastRules.h"

namespace hw {

class AudioClip;
class AudioSource;
class IsMinePottedPlantReward;

class ExplosionScript : public RemoteReceiver {
 public:
  /// Sent to the blast's own object on every client when the master's blast shows there.
  static constexpr const char* kExplodedMessage = "Exploded";
  using ExplosionOp = RemoteOperation<"Explosion_RPC", RemoteSender::Master, RpcTarget::All, bool>;
  using RemoteOperations = RemoteOperationList<ExplosionOp>;

  bool isPottedNPC = false;           ///< Belongs to a potted plant or a summoned zombie.
  float _explosionRadius = 5.0f;      ///< [Limit: > 0]
  float _explosionForce = 700.0f;
  float _upwardModifier = 100.0f;
  unsigned _affectedLayers = Layers::AllMask;
  std::string explosionEffect;        ///< Template made at the blast; empty for none.
  std::string soundObject;            ///< Template made at the blast; empty for none.
  unsigned layersForDamage = Layers::AllMask;
  unsigned layersForShake = Layers::AllMask;
  int maxDamage = 0;                  ///< At the rim.
  int minDamage = 0;                  ///< At the centre.
  Ref<AudioSource> audioSource;
  Ref<AudioSource> audioSourceDistant;
  std::vector<const AudioClip*> explosionSounds;
  std::vector<const AudioClip*> explosionSoundsDistant;
  bool damageForPlants = false;
  bool damageForZombies = false;
  bool damageForPlantsPlayers = false;
  bool damageForZombiesPlayers = false;
  bool damageForProps = false;
  Ref<IsMinePottedPlantReward> isMinePottedPlantReward;
  Vector3 vector;                     ///< Hit point handed to the zombies.
  float shakePower = 2.0f;

  void Awake() override;

  void Explosion(bool isMyExplode);
  void Explosion_RPC(bool isMyExplode);
  /// The blast on this client; with `applyDamage` it also hurts what it reaches.
  void Blast(bool isMyExplode, bool applyDamage);

  BlastTargets targets() const;
  /// How many healths the last blast on this client reached (the master's copy hurt them).
  int lastHits() const { return lastHits_; }

 private:
  void DamagePasses(bool isMyExplode, bool applyDamage);
  void Shake(Vector3 centre);
  void Push(Vector3 centre);
  int dealerId() const;

  int lastHits_ = 0;
};

/// Damage hits of an explosion at `centre`: the receiver's `SetState` and `TakeDamage` in one.
DamageHit BlastHit(float amount, Vector3 point, int dealerId, bool isPottedNPC, bool isMyExplode);

}  // namespace hw
