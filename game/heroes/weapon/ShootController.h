#pragma once
// A hero's ranged weapon: shot requests paced by the fire interval, optional
// bursts, a magazine with a timed reload, a toggled aim mode that narrows the
// spread and the recoil, and for the charge variant (`isArcshot`) a shot
// charged while the fire button is held.
//
// A request plays the shooting animation; the clip's fire event (`CanShoot`)
// makes the shot. In a room the owner aims and sends `Shoot_RPC` to every
// client, and each client flies its own unnetworked copy of the projectile;
// alone the projectile is made here. The charged projectile exists only on the
// shooter's client.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "game/common/RemoteOperation.h"
#include "game/common/RewardEvents.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class Button;
class Camera;
class CameraController;
class MultiplierCrosshairController;
class NetworkView;
class LookEffect;
class ParticleSystem;
class PeaProjectile;
class Text;
struct NetworkMessageInfo;

class ShootController : public RemoteReceiver {
 public:
  /// The owner's shot: every client flies its own copy of the projectile.
  using ShootOp = RemoteOperation<"Shoot_RPC", RemoteSender::Owner, RpcTarget::All, Vector3, Vector3>;

  // ---- Projectile ----
  std::string bulletPrefab;            ///< Projectile template.
  Ref<Transform> firePoint;            ///< The muzzle.
  float bulletForce = 20.0f;           ///< Launch impulse, also the projectile's reference speed. [Limit: > 0]
  float projectileLifetime = 0.0f;     ///< Seconds; the projectile treats values below 1 as 5.
  float maxEffectiveDistance = 30.0f;  ///< [Limit: > 0]
  float minDamage = 0.0f;
  float maxDamage = 0.0f;
  Ref<Camera> playerCamera;            ///< Shots go where the centre of its view points.

  // ---- Fire control ----
  float fireRate = 0.5f;               ///< Seconds between accepted shot requests. [Limit: >= 0]
  std::string shootAnimName = "Shoot"; ///< Animator trigger of a shot.
  bool isHaveBusrtFire = false;
  int burstsCount = 3;                 ///< [Limit: >= 1]
  float timeToBurst = 0.15f;           ///< Seconds between burst shots. [Limit: >= 0]
  Ref<Animator> animator;              ///< The hero's animator; its shooting clip raises CanShoot.

  // ---- Magazine ----
  int magazineSize = 10;               ///< [Limit: >= 1]
  float timeToReload = 2.0f;           ///< [Limit: >= 0]
  Ref<Text> ammoText;
  Ref<Text> ammoStateText;
  std::string ammoStateString;         ///< Shown in ammoStateText while not reloading.
  Ref<Button> reloadButton;
  Ref<Button> aimButton;

  // ---- Aim and spread ----
  float bulletSpread = 0.1f;           ///< Current spread. [Limit: >= 0]
  float spreadAim = 0.01f;
  float spreadNoAim = 0.01f;
  Ref<CameraController> cameraController;
  Ref<MultiplierCrosshairController> crosshairController;
  float recoilCrosshairMultipiller = 1.0f;

  // ---- Recoil, degrees ----
  float recoilAngle = -25.0f;          ///< Current pitch kick.
  float recoilAngleY = -25.0f;         ///< Current yaw kick scale.
  float recoilAngleAim = 0.0f;
  float recoilAngleYAim = 0.0f;
  float recoilAngleNoAim = 0.0f;
  float recoilAngleNoYAim = 0.0f;
  float returnSpeed = 10.0f;
  float recoilSpeed = 20.0f;
  bool smoothReturn = true;
  AnimationCurve recoilCurve;          ///< Over 0..1; scales each kick when it has keys.
  Ref<Transform> recoilTransform;      ///< The object the kick turns.

  // ---- Charge shot ----
  bool isArcshot = false;
  std::string plasmaBulletPrefab;
  float maxPlasmaTime = 3.0f;          ///< Seconds to full charge. [Limit: > 0]
  float minDamagePlasma = 0.0f;
  float maxDamagePlasma = 0.0f;
  Ref<Transform> chargePlasmaEffect;   ///< Shown and grown while charging.
  float chargeEffectMinScale = 0.3f;
  float chargeEffectMaxScale = 1.5f;
  Ref<AudioSource> plasmaShootAudioSource;
  const AudioClip* plasmaEffectAudioClip = nullptr;  ///< Looped while charging.

  // ---- Sound and effects ----
  Ref<AudioSource> shotAudioSource;
  std::vector<const AudioClip*> shotAudioClip;
  Ref<AudioSource> shotAudioSourceDistant;
  std::vector<const AudioClip*> shotAudioClipDistant;
  Ref<ParticleSystem> shootEffect;
  Ref<LookEffect> muzzleFlash;          ///< The flash at the muzzle, pulsed with each shot.
  bool isHaveAimSource = false;
  std::vector<const AudioClip*> aimAudioClip;
  std::vector<const AudioClip*> unAimAudioClip;
  std::vector<const AudioClip*> reloadAudioClip;
  Ref<AudioSource> audioSource_VO;
  std::vector<const AudioClip*> reloadAudioClipVO;

  // ---- Run-time state ----
  int currentAmmo = 0;                 ///< [Limit: <= magazineSize] below 0 after a burst past the magazine
  float nextFireTime = 0.0f;           ///< Game time of the next accepted request.
  bool aim = false;
  bool isRecharging = false;
  bool isHolding = false;
  bool isChargingPlasma = false;
  float chargeTime = 0.0f;
  Vector3 currentRotation;
  Vector3 targetRotation;
  bool isPcControls = false;
  int damageDealerID = kNoDamageDealer;

  static constexpr const char* kReloadingText = "RELOADING";
  /// A charge released at or above this share of full also fires an ordinary shot.
  static constexpr float kFullChargeShare = 0.85f;

  void Awake() override;
  void Start() override;
  void Update() override;

  void Shoot();
  void CanShoot();
  void BurstFireVoid();
  void Down();
  void Up();
  void Reload();
  void onClickii();
  void OfflineShoot();
  void OfflinePlasmaShoot(float plasmaPercent);
  void Shoot_RPC(Vector3 position, Vector3 direction, const NetworkMessageInfo& info);
  /// The most shots a second the owner can keep up, magazine and reload included.
  float RemoteShotsPerSecond() const;

  /// Where a shot made now would fly: through the centre of the camera's view, spread.
  Vector3 AimDirection();
  /// Charge share of the running charge, 0..1.
  float ChargeShare() const;

 private:
  /// A copy's count of the owner's shots: false when the owner cannot have fired this one.
  bool TakeRemoteShot();
  float remoteShots_ = 0.0f;     ///< Shots the owner may still have fired, as this copy counts.
  double remoteShotsAt_ = -1.0;  ///< When it was counted last; below 0 before the first shot.
  int remoteShotsRefused_ = 0;
  Routine BurstRoutine();
  Routine ReloadRoutine();
  NetworkView* view() const;
  bool InRoom() const;
  bool IsLocalWeapon() const;
  void ReadDesktopInput();
  void GrowCharge(float dt);
  void ReturnRecoil(float dt);
  void RecoilKick();
  void ShowAmmo();
  void SpendRound();
  void ShowChargeEffect(bool on);
  void StopCharging();
  /// The first point the centre of the camera's view meets beyond the shooter's own body.
  Vector3 CentreOfView();
  PeaProjectile* MakeProjectile(const std::string& templateName, Vector3 position, Vector3 direction);
  void Launch(PeaProjectile& projectile, Vector3 direction);

 public:
  /// Every operation above with its receiver: registered in Awake, checked by the tests.
  using RemoteOperations = RemoteReceivers<ReceivedBy<ShootOp, &ShootController::Shoot_RPC>>;
};

}  // namespace hw
