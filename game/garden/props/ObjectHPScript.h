#pragma once
// A breakable thing of the map (tag "ObjectForDamage"): a prop, a crate, a
// tombstone. Shots, blasts and bites reach it through its damage entry; the
// master holds its hit points, and its destruction is replayed on every
// client and for players who join later: an `isAble` prop stays with its
// broken look, any other is removed (a networked one) or hidden (one that
// belongs to the scene).
//
// A later joiner learns of a destruction from the buffered call, and also from
// the room property "BrokenProp<view id>" that the master sets, which stays
// when the master who broke it has left the room (the room drops a leaver's
// buffered calls). The master claims that key for itself as soon as its copy
// of the prop starts, so no other client can mark a prop broken (or whole
// again) for those who join later.
//
// An `isTombston` object counts as one zombie of the wave it was made in: it
// holds that wave open until it is destroyed. Once a later wave has started
// the count it added is gone (every wave start clears the count), so its
// destruction then takes nothing off: it must not end a wave that still has
// zombies standing.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/common/DamageReceiver.h"
#include "game/common/RemoteOperation.h"

namespace hw {

class GameObject;
class ShambletZombieSpawn;
class Transform;

class ObjectHPScript : public RemoteReceiver, public DamageReceiver {
 public:
  using TakeDamageOp = RemoteOperation<"TakeDamage_RPC", RemoteSender::Anyone, RpcTarget::MasterClient, float>;
  using SyncHealthOp = RemoteOperation<"SyncHealthRPC", RemoteSender::Master, RpcTarget::Others, float>;
  using DieObjectOp = RemoteOperation<"DieObjectRPC", RemoteSender::Master, RpcTarget::AllBuffered>;
  using HideSceneObjectOp = RemoteOperation<"HideSceneObjectRPC", RemoteSender::Master, RpcTarget::AllBuffered>;
  using RemoteOperations = RemoteOperationList<TakeDamageOp, SyncHealthOp, DieObjectOp, HideSceneObjectOp>;

  float maxObjectHP = 100.0f;          ///< [Limit: > 0]
  float currentObjectHP = 0.0f;
  bool isDieObject = false;
  std::string particlesObject;         ///< Effect template; empty for none.
  Ref<Transform> particleSpawnPos;
  std::string clusterObject;           ///< Debris template, removed 6 s after; empty for none.
  bool isCanBroken = false;
  std::vector<Ref<GameObject>> brokenObj;
  bool isTombston = false;
  bool isAble = false;
  Ref<GameObject> AbleStandart;
  Ref<GameObject> AbleBroken;
  std::string kindName = "prop";       ///< What the match trace calls it.

  static constexpr float kDebrisLifetime = 6.0f;
  static constexpr const char* kBrokenKeyPrefix = "BrokenProp";

  void TakeDamage(float damage);
  /// The master's: a hit another client asks for is held against what its hero can deal (no dealer is named).
  void TakeDamage_RPC(float damage, const NetworkMessageInfo& info);
  void TakeDamage_Offline(float damage);
  void SyncHealthRPC(float actualHealth);
  void DieObjectRPC();
  void HideSceneObjectRPC();

  void ReceiveDamage(const DamageHit& hit) override { TakeDamage(hit.amount); }
  const char* DamageKind() const override { return "prop"; }

  /// The room property that marks the object with `viewId` as broken.
  static std::string BrokenKey(int viewId);
  /// The wave whose count this tombstone is part of; -1 when it counts in none.
  int countedInWave() const { return countedInWave_; }

  void Awake() override;
  void Start() override;

 private:
  void Subtract(float damage);
  void Die();
  void Remove();
  void ShowBroken();
  void TakeOffWaveCount();
  bool BrokenByRoom() const;
  void ClaimBrokenKey();
  ShambletZombieSpawn* Director() const;

  int countedInWave_ = -1;
  bool diedHere_ = false;  ///< The destruction has played on this client (a second call changes nothing).
};

}  // namespace hw
