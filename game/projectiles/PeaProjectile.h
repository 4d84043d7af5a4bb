#pragma once
// The physical projectile of every shooter, heroes and potted plants alike: a
// rigid body that faces its flight, loses damage with distance and speed, and
// on its first impact hands the damage to the damage receiver of what it
// struck, if the struck object's tag lets this side hit it (zombies, shields,
// props, potted plants, heroes), optionally to everything around the impact
// too. With `isFumeDamage` it is the damage carrier of a
// particle weapon instead.
//
// In a room every client flies its own copy of a shot. All copies show the
// impact and break shields (each client's shield is its own), but only one
// copy asks for damage, so a hit counts once however many clients watch it:
// the firing client's copy of a hero's shot, the master's copy of a potted
// plant's shot. Alone the only copy asks.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "game/common/DamageReceiver.h"
#include "game/common/RewardEvents.h"

namespace hw {

class AudioClip;
class GameObject;
class Rigidbody;
struct Collision;

class PeaProjectile : public Component {
 public:
  // ---- Kind ----
  bool isZombieBullet = false;   ///< Fired by the zombie side: it hurts plants and plant heroes instead.
  bool isPlayablePlant = false;  ///< Fired by a hero (true) or a potted plant (false).
  bool isFumeDamage = false;     ///< A particle weapon's carrier: lives as long as its owner, never turned.

  // ---- Impact look ----
  std::string hitEffect;         ///< Template made at the impact, unrotated; empty for none.
  std::string dopEffect;         ///< A second impact template; empty for none.
  const AudioClip* impactSound = nullptr;
  Ref<Transform> trail;          ///< Detached on impact so it fades where it was.
  Ref<GameObject> trailObj;      ///< Removed 5 s after the impact.
  bool isHaveTrailParent = false;
  std::string decal;             ///< Impact mark template; empty for none.
  unsigned decalSurfaces = 0xFFFFFFFFu;  ///< Layers that take the mark.
  float decalOffset = 0.01f;

  // ---- Area damage ----
  bool isSphereDamage = false;
  float minSphereDamage = 5.0f;
  float maxSphereDamage = 10.0f;
  float sphereRadius = 3.0f;     ///< [Limit: >= 0]
  unsigned zombieLayer = 0;      ///< Layers searched around the impact.

  // ---- Damage, set by the shooter through SetParameters ----
  float minDamage = 0.0f;
  float maxDamage = 0.0f;
  float maxEffectiveDistance = 0.0f;  ///< Beyond it the distance bonus is gone. [Limit: > 0]
  float initialSpeed = 0.0f;          ///< Speed that earns the whole speed bonus. [Limit: > 0]
  float lifetime = 0.0f;              ///< Seconds; below 1 counts as 5.
  float damage = 0.0f;                ///< Fixed damage of a particle hit.
  int damageDealerID = kNoDamageDealer;

  // ---- Variants ----
  bool isChillshot = false;
  float snowPercentPerDamage = 0.0f;
  bool isEmbershot = false;
  float embershotFireTime = 0.0f;
  bool isGoop = false;

  // ---- Run-time state ----
  bool isMine = false;           ///< This copy belongs to the client that fired (hero shots in a room).
  bool isArmour = false;         ///< The hit being handled struck a shield.
  bool hasHit = false;           ///< The first collision has been handled.
  Vector3 spawnPosition;

  static constexpr float kShortLifetime = 1.0f;     ///< Lifetimes below this...
  static constexpr float kDefaultLifetime = 5.0f;   ///< ...become this.
  static constexpr float kTrailLinger = 5.0f;

  void SetParameters(float minDmg, float maxDmg, float maxDist, float speed, float life, bool isPlayerBullet);
  /// Damage of a hit `distance` from the start at `speed`.
  float DamageAt(float distance, float speed) const;
  /// Whether this copy asks for the damage of its hits (see the top of this file).
  bool SpeaksForHits() const;
  /// The damage number's colours for this projectile's variant.
  Color DamageTextColor() const;
  Color DamageOutlineColor() const;

  /// A particle of the particle weapon that carries this component touched `other`.
  void OnParticleCollision(GameObject* other);

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  /// The receiver struck directly, if the tag let this shot hit it.
  DamageReceiver* DispatchByTag(GameObject& struck, float amount, Vector3 contact);
  DamageHit HitOf(float amount, Vector3 point, DamageSource source) const;
  void ApplyZombieEffects(GameObject& struck);
  void AreaDamage(const DamageReceiver* struckDirectly);
  void LogAreaHit(const DamageReceiver& target, const GameObject& struck, float amount);
  void PlaceDecal(const Collision& collision, GameObject& struck);
  void PlayImpact();
  void Remove();
  void RecordHit(const char* kind, float amount);
  int attackerState() const { return isPlayablePlant ? 0 : 1; }

  Ref<Rigidbody> body_;
};

}  // namespace hw
