#pragma once
// The freezing blast of the freezing mushroom: chill for every frost effect in
// its sphere (more at the rim), the chill amount as damage to heroes under the
// hero switches, and ordinary damage to plants and zombies. Started like
// ExplosionScript: alone here, in a room by the master's Explosion_RPC to all;
// every client shows it, the master's copy alone chills and hurts.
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

class IceExplosionScript : public RemoteReceiver {
 public:
  using ExplosionOp = RemoteOperation<"Explosion_RPC", RemoteSender::Master, RpcTarget::All, bool>;
  using RemoteOperations = RemoteOperationList<ExplosionOp>;

  bool isPottedNPC = false;
  float _explosionRadius = 12.0f;     ///< [Limit: > 0]
  std::string explosionEffect;        ///< Template made at the blast; empty for none.
  unsigned layersForDamage = Layers::AllMask;
  int maxDamageIce = 0;               ///< Chill at the rim.
  int minDamageIce = 0;               ///< Chill at the centre.
  int maxDamage = 0;
  int minDamage = 0;
  Ref<AudioSource> audioSource;
  std::vector<const AudioClip*> explosionSounds;
  bool damageForPlants = false;
  bool damageForZombies = false;
  bool damageForPlantsPlayers = false;
  bool damageForZombiesPlayers = false;
  Ref<IsMinePottedPlantReward> isMinePottedPlantReward;
  Vector3 vector;

  void Awake() override;

  void Explosion(bool isMyExplode);
  void Explosion_RPC(bool isMyExplode);
  void Blast(bool isMyExplode, bool applyDamage);

  int lastHits() const { return lastHits_; }

 private:
  int Chill(const std::vector<BlastVictim>& victims, bool isMyExplode, bool apply);
  int dealerId() const;
  int lastHits_ = 0;
};

}  // namespace hw
