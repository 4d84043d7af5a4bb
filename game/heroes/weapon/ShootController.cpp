/*
 * Runs a hero's weapon from the trigger to the flying projectile. A held trigger calls Shoot,
 * which only starts an animation; the animation's event calls CanShoot, and there the shot is
 * made, through Shoot_RPC in a room or OfflineShoot alone. A charge weapon goes through Down,
 * GrowCharge and Up instead, and its release makes the charged projectile directly. Rounds are
 * spent when a shot is made, not when it is requested, so currentAmmo can lag behind the requests.
 * Recoil gathers in targetRotation with each shot and is eased out every frame by Update.
 */
#include "game/heroes/weapon/ShootController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/fx/LookEffect.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/math/Finite.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/common/NetRole.h"
#include "game/common/Presentation.h"
#include "game/heroes/camera/CameraController.h"
#include "game/heroes/camera/MultiplierCrosshairController.h"
#include "game/heroes/movement/IsPCControls.h"
#include "game/projectiles/PeaProjectile.h"
#include "game/trace/MatchTrace.h"
#include "net/client/Player.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

constexpr float kAimRayFallback = 1000.0f;  ///< Aim point when the centre ray hits nothing.
constexpr float kAimSensitivity = 0.5f;     ///< Look sensitivities while aiming.
constexpr float kAimZoom = 0.7f;            ///< The field of view while aiming, as a share of the unaimed one.
constexpr float kMinDirection = 1e-5f;

void PlayOneShotRandom(AudioSource* source, const std::vector<const AudioClip*>& clips, Random& random) {
  if (!source || clips.empty()) return;
  source->PlayOneShot(clips[static_cast<size_t>(random.Index(static_cast<int>(clips.size())))]);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

NetworkView* ShootController::view() const { return GetComponentInParent<NetworkView>(true); }

// A view whose ID is still zero counts as not in a room, so such a weapon takes the offline path
// and is treated as local.
bool ShootController::InRoom() const {
  const NetworkView* v = view();
  return RoleOf(world()) != NetRole::Alone && v && v->ViewID();
}

bool ShootController::IsLocalWeapon() const { return !InRoom() || view()->IsMine(); }

void ShootController::Awake() {
  RemoteOperations::ReceiveAll(view(), this);
  // Remote copies play the shooting clip too (the animator is streamed); their
  // fire event does nothing there, since only the owner shoots.
  RegisterAnimationEvent("CanShoot", [this] { CanShoot(); });
  // Lets an animation start a burst by itself, without the fire interval, reload and magazine
  // tests that Shoot makes.
  RegisterAnimationEvent("BurstFireVoid", [this] { BurstFireVoid(); });
}

void ShootController::Start() {
  damageDealerID = InRoom() ? view()->ViewID() : kNoDamageDealer;
  isPcControls = IsPCControls::ReadFrom(world());
  SetLabel(ammoStateText.get(), ammoStateString);
  currentAmmo = magazineSize;
  ShowAmmo();
  // The listeners hold a Ref and test it on each click, so a button that outlasts the weapon does
  // not call into a destroyed object.
  Ref<ShootController> self(this);
  if (reloadButton) reloadButton->onClick.AddListener([self] { if (self) self->Reload(); });
  if (aimButton) aimButton->onClick.AddListener([self] { if (self) self->onClickii(); });
  ShowChargeEffect(false);
}

void ShootController::Update() {
  if (!IsLocalWeapon()) return;
  const float dt = world().time().deltaTime;
  if (isPcControls) ReadDesktopInput();
  if (isHolding) {
    // Called every frame while the trigger is held; Shoot itself keeps the fire interval.
    if (!isArcshot) Shoot();
    else if (isChargingPlasma) GrowCharge(dt);
  }
  ReturnRecoil(dt);
}

void ShootController::ReadDesktopInput() {
  const Input& input = world().input();
  if (input.GetKeyDown(KeyCode::R)) Reload();
  // A press counts only with the cursor locked, so clicks on a free cursor do not fire. Releases
  // are accepted either way, otherwise the weapon could stay firing.
  const bool locked = input.cursorLockState == CursorLockMode::Locked;
  if (isArcshot) {
    // The charge shot charges while the button is held and fires on release, as the touch button does.
    if (input.GetMouseButtonDown(0) && locked && !isChargingPlasma) Down();
    if (input.GetMouseButtonUp(0) && isChargingPlasma) Up();
  } else {
    if (input.GetMouseButton(0) && locked) isHolding = true;
    if (input.GetMouseButtonUp(0)) isHolding = false;
  }
  if (input.GetMouseButtonDown(1)) onClickii();
}

// ---------------------------------------------------------------- requests

void ShootController::Shoot() {
  const float now = world().time().time;
  if (now < nextFireTime || isRecharging) return;
  if (currentAmmo <= 0) Reload();
  else if (isHaveBusrtFire) StartCoroutine(BurstRoutine());
  else SetAnimatorTrigger(animator.get(), shootAnimName);
  // fireRate is an interval in seconds. The wait is also set when the request led to a reload
  // instead of a shot.
  nextFireTime = now + fireRate;
}

void ShootController::BurstFireVoid() { StartCoroutine(BurstRoutine()); }

Routine ShootController::BurstRoutine() {
  // The magazine is looked at once, by the request: a burst started with fewer
  // rounds left than it fires runs the count below zero, and the request
  // after it reloads.
  for (int i = 0; i < burstsCount; ++i) {
    SetAnimatorTrigger(animator.get(), "Shoot");
    co_await WaitForSeconds(timeToBurst);
  }
}

void ShootController::CanShoot() {
  // No test of the magazine here: the request that started the animation
  // made it, and a burst's later shots fire past an empty magazine.
  if (!firePoint) return;
  if (InRoom()) {
    NetworkView* v = view();
    if (!v->IsMine()) return;
    // The spread is rolled here, once, and sent with the shot, so every receiver flies the
    // projectile along the same line.
    ShootOp::Send(*v, firePoint->position(), AimDirection());
    return;
  }
  // Alone, a charge weapon's projectile has already been made by Up; firing here as well would
  // double it.
  if (!isArcshot) OfflineShoot();
}

void ShootController::Reload() {
  if (currentAmmo >= magazineSize || isRecharging) return;
  StartCoroutine(ReloadRoutine());
}

Routine ShootController::ReloadRoutine() {
  Random& random = world().random();
  PlayOneShotRandom(audioSource_VO.get(), reloadAudioClipVO, random);
  if (isHaveAimSource) PlayOneShotRandom(shotAudioSource.get(), reloadAudioClip, random);
  SetLabel(ammoStateText.get(), kReloadingText);
  // Blocks Shoot, a second Reload and the release of a charge until the wait is over.
  isRecharging = true;
  SetAnimatorTrigger(animator.get(), "Recharge");
  co_await WaitForSeconds(timeToReload);
  if (animator) animator->SetInteger("Idle", 0);
  // Sets the count rather than adding to it, so a magazine that a burst took to -2 still comes
  // back full.
  currentAmmo = magazineSize;
  SetLabel(ammoStateText.get(), ammoStateString);
  ShowAmmo();
  isRecharging = false;
}

void ShootController::onClickii() {
  aim = !aim;
  if (crosshairController) crosshairController->isAiming = aim;
  if (isHaveAimSource) PlayOneShotRandom(shotAudioSource.get(), aim ? aimAudioClip : unAimAudioClip, world().random());
  bulletSpread = aim ? spreadAim : spreadNoAim;
  SetAnimatorBool(animator.get(), "IsAim", aim);
  recoilAngle = aim ? recoilAngleAim : recoilAngleNoAim;
  recoilAngleY = aim ? recoilAngleYAim : recoilAngleNoYAim;
  if (cameraController) {
    // Multiplying and later dividing, instead of restoring a saved value, keeps a sensitivity
    // changed while aiming: 2 becomes 1 and then 2 again. The view below works alike, 60 degrees
    // to 42 and back. Each call must therefore flip aim exactly once.
    const float factor = aim ? kAimSensitivity : 1.0f / kAimSensitivity;
    cameraController->horizontalSensitivity *= factor;
    cameraController->verticalSensitivity *= factor;
  }
  if (playerCamera) {
    const float zoom = aim ? kAimZoom : 1.0f / kAimZoom;
    playerCamera->SetFieldOfView(playerCamera->fieldOfView() * zoom);
  }
}

// ---------------------------------------------------------------- charge shot

float ShootController::ChargeShare() const {
  // Without a positive charge time every release counts as a full charge, which also avoids
  // dividing by zero.
  return maxPlasmaTime > 0.0f ? Mathf::Clamp01(chargeTime / maxPlasmaTime) : 1.0f;
}

// Press of the fire button. An ordinary weapon only notes the hold and Update does the firing; a
// charge weapon starts from zero here. The magazine is not looked at until Up.
void ShootController::Down() {
  isHolding = true;
  if (!isArcshot) return;
  isChargingPlasma = true;
  chargeTime = 0.0f;
  ShowChargeEffect(true);
  if (plasmaShootAudioSource && plasmaEffectAudioClip) {
    plasmaShootAudioSource->clip = plasmaEffectAudioClip;
    plasmaShootAudioSource->loop = true;
    plasmaShootAudioSource->Play();
  }
}

void ShootController::GrowCharge(float dt) {
  // The inner maximum keeps the clamp's range valid when maxPlasmaTime is negative.
  chargeTime = Mathf::Clamp(chargeTime + dt, 0.0f, std::max(maxPlasmaTime, 0.0f));
  if (chargePlasmaEffect) {
    const float scale = chargeEffectMinScale + ChargeShare() * (chargeEffectMaxScale - chargeEffectMinScale);
    chargePlasmaEffect->SetLocalScale(Vector3::one() * scale);
  }
}

void ShootController::Up() {
  isHolding = false;
  if (!isChargingPlasma) return;
  if (currentAmmo > 0 && !isRecharging) {
    const float p = ChargeShare();
    // A full charge also requests the ordinary shot. This must come before the charged shot, which
    // spends a round: with one round left, Shoot would otherwise find the magazine empty and
    // reload.
    if (p >= kFullChargeShare) Shoot();
    OfflinePlasmaShoot(p);
    StopAudio(plasmaShootAudioSource.get());
  }
  // Comes last because it zeroes chargeTime, from which the share above is taken. It also runs
  // when nothing could be fired, so the charge never carries over.
  StopCharging();
}

void ShootController::StopCharging() {
  ShowChargeEffect(false);
  isChargingPlasma = false;
  chargeTime = 0.0f;
}

void ShootController::ShowChargeEffect(bool on) {
  if (!chargePlasmaEffect) return;
  // The size is reset both on showing and on hiding, so a new charge does not begin at the last
  // one's size.
  chargePlasmaEffect->SetLocalScale(Vector3::one() * chargeEffectMinScale);
  chargePlasmaEffect->gameObject()->SetActive(on);
}

// ---------------------------------------------------------------- shots

Vector3 ShootController::CentreOfView() {
  // The camera is used without a test; AimDirection calls this only when there is one.
  const Ray ray = playerCamera->CenterRay();
  const NetworkView* v = view();
  const Transform* shooter = v ? v->transform() : transform()->root();
  // The shooter's own body can lie across the view from behind its shoulder;
  // aiming at it would send the shot backwards into the hero.
  for (const RaycastHit& hit : Physics::RaycastAll(world(), ray.origin, ray.direction, Physics::kInfinity, Layers::AllMask)) {
    // Takes the first hit outside the shooter's hierarchy in the order the list gives them, so the
    // aim point depends on that order.
    if (!hit.collider->transform()->IsChildOf(shooter)) return hit.point;
  }
  return ray.GetPoint(kAimRayFallback);
}

Vector3 ShootController::AimDirection() {
  const Vector3 muzzle = firePoint ? firePoint->position() : transform()->position();
  const Transform* frame = firePoint ? firePoint.get() : transform();
  Vector3 aimPoint = muzzle + frame->forward() * kAimRayFallback;
  if (playerCamera) aimPoint = CentreOfView();
  // Runs from the muzzle to the aim point rather than along the camera's ray, so the shot meets
  // the crosshair although the muzzle sits beside the view.
  Vector3 dir = aimPoint - muzzle;
  dir = dir.magnitude() > kMinDirection ? dir.normalized() : frame->forward();
  Random& random = world().random();
  // The offsets are sideways shares of a unit direction: a bulletSpread of 0.1 moves the shot by
  // up to about 10 units each way at a distance of 100.
  const float a = random.Range(-bulletSpread, bulletSpread);
  const float b = random.Range(-bulletSpread, bulletSpread);
  return (dir + frame->right() * a + frame->up() * b).normalized();
}

void ShootController::Shoot_RPC(Vector3 position, Vector3 direction, const NetworkMessageInfo& info) {
  NetworkView* v = view();
  // Only the hero's owner fires its weapon (the declaration refuses anyone
  // else); a shot that names no usable place or way is not made either.
  if (!v) return;
  if (!Finite(position) || !Finite(direction) || direction.magnitude() < kMinDirection) {
    log().Warning("Shoot_RPC refused: the position or direction is not usable");
    return;
  }
  const bool mine = info.Sender->IsLocal();
  // The owner's own shots skip the allowance, which meters only shots arriving from another
  // client.
  if (!mine && !TakeRemoteShot()) {
    // Only the first refusal is logged, so a stream of refused shots cannot flood the log; the
    // counter goes on counting.
    if (!remoteShotsRefused_++) log().Warning("Shoot_RPC refused: more shots than the weapon's magazine and fire interval allow");
    return;
  }
  direction = direction.normalized();
  Random& random = world().random();
  PlayOneShotRandom(shotAudioSource.get(), shotAudioClip, random);
  PlayParticles(shootEffect.get());
  PulseLook(muzzleFlash.get());
  PlayAudio(shotAudioSource.get());
  PeaProjectile* pea = MakeProjectile(bulletPrefab, position, direction);
  // Recoil and ammunition belong to the shooter's machine alone. The round is spent before the
  // projectile is tested, so a missing template still costs one.
  if (mine) {
    RecoilKick();
    SpendRound();
  }
  if (!pea) return;
  pea->SetParameters(minDamage, maxDamage, maxEffectiveDistance, bulletForce, projectileLifetime, true);
  pea->damageDealerID = v->ViewID();
  // Marks the copy that asks for damage, so one hit is not requested again by every client that
  // shows the shot.
  pea->isMine = mine;
  Launch(*pea, direction);
}

float ShootController::RemoteShotsPerSecond() const {
  // The fastest the owner can keep firing: a magazine at the fire interval (a
  // burst's shots at the burst spacing), then a reload.
  const float shotInterval = isHaveBusrtFire
      ? std::max(fireRate, static_cast<float>(burstsCount) * timeToBurst) / static_cast<float>(std::max(1, burstsCount))
      : fireRate;
  // For example, 30 rounds at 0.1 s and a reload of 2 s make a cycle of 5 s, or 6 shots per second
  // on average.
  const float cycle = static_cast<float>(magazineSize) * shotInterval + timeToReload;
  return cycle > 0.0f ? static_cast<float>(magazineSize) / cycle : std::numeric_limits<float>::infinity();
}

// Keeps an allowance that refills with time and loses one per accepted shot. At 30 rounds without
// bursts it holds 31; at 6 shots per second, half a second of quiet gives back 3, and a long pause
// never lifts it above 31.
bool ShootController::TakeRemoteShot() {
  // A whole magazine may arrive at once (messages bunch up on the way), plus
  // a burst that runs past its end and the shot a full charge adds.
  const float capacity = static_cast<float>(magazineSize + (isHaveBusrtFire ? burstsCount : 0) + 1);
  const double now = world().time().timeAsDouble;
  // A negative time means no remote shot has come yet, so the allowance starts full.
  if (remoteShotsAt_ < 0.0) remoteShots_ = capacity;
  else remoteShots_ = std::min(capacity, remoteShots_ + static_cast<float>(now - remoteShotsAt_) * RemoteShotsPerSecond());
  // Moves on for refused shots too, because the time up to now has already been credited and must
  // not count twice.
  remoteShotsAt_ = now;
  if (remoteShots_ < 1.0f) return false;
  remoteShots_ -= 1.0f;
  return true;
}

// The lone player's counterpart of Shoot_RPC: it aims by itself and needs no sender checks, and
// the projectile gets no dealer ID.
void ShootController::OfflineShoot() {
  if (!firePoint) return;
  Random& random = world().random();
  PlayOneShotRandom(shotAudioSource.get(), shotAudioClip, random);
  if (shotAudioSourceDistant && !shotAudioClipDistant.empty()) {
    PlayOneShotRandom(shotAudioSourceDistant.get(), shotAudioClipDistant, random);
  }
  PlayParticles(shootEffect.get());
  PulseLook(muzzleFlash.get());
  PlayAudio(shotAudioSource.get());
  const Vector3 dir = AimDirection();
  PeaProjectile* pea = MakeProjectile(bulletPrefab, firePoint->position(), dir);
  RecoilKick();
  if (crosshairController) crosshairController->AddShootingPenalty(recoilCrosshairMultipiller);
  if (pea) {
    pea->SetParameters(minDamage, maxDamage, maxEffectiveDistance, bulletForce, projectileLifetime, true);
    Launch(*pea, dir);
  }
  SpendRound();
}

// Makes the charged shot in a room as well as alone, since Up calls it in both cases.
void ShootController::OfflinePlasmaShoot(float plasmaPercent) {
  if (!firePoint) return;
  const float p = Mathf::Clamp01(plasmaPercent);
  PlayParticles(shootEffect.get());
  PulseLook(muzzleFlash.get());
  PlayOneShotRandom(shotAudioSource.get(), shotAudioClip, world().random());
  PlayAudio(shotAudioSource.get());
  const Vector3 dir = AimDirection();
  PeaProjectile* pea = MakeProjectile(plasmaBulletPrefab, firePoint->position(), dir);
  RecoilKick();
  if (pea) {
    // The damage range rises with the charge. With limits 20 and 100, no charge gives 20 to 30,
    // half gives 50 to 65 and a full one 80 to 100.
    const float low = minDamagePlasma + p * (0.8f * maxDamagePlasma - minDamagePlasma);
    const float high = 1.5f * minDamagePlasma + p * (maxDamagePlasma - 1.5f * minDamagePlasma);
    pea->SetParameters(low, high, maxEffectiveDistance, bulletForce, projectileLifetime, true);
    if (InRoom()) {
      pea->damageDealerID = damageDealerID;
      // The charged projectile flies only here, so this copy asks for its damage.
      pea->isMine = true;
    }
    Launch(*pea, dir);
  }
  SpendRound();
}

// Returns null for an unknown template or one without a PeaProjectile, so callers must test the
// result; they still spend the round.
PeaProjectile* ShootController::MakeProjectile(const std::string& templateName, Vector3 position, Vector3 direction) {
  if (templateName.empty() || !world().HasTemplate(templateName)) {
    log().Warning("ShootController: no projectile template \"" + templateName + "\"");
    return nullptr;
  }
  GameObject* g = world().Instantiate(templateName, position, Quaternion::LookRotation(direction));
  return g ? g->GetComponent<PeaProjectile>() : nullptr;
}

void ShootController::Launch(PeaProjectile& projectile, Vector3 direction) {
  auto* body = projectile.GetComponent<Rigidbody>();
  if (!body) {
    log().Error("У снаряда " + projectile.gameObject()->name() + " нет Rigidbody: он остаётся на месте");
    return;
  }
  // As an impulse, the starting speed is bulletForce divided by the body's mass, whatever the
  // length of the direction passed in.
  body->AddForce(direction.normalized() * bulletForce, ForceMode::Impulse);
}

void ShootController::SpendRound() {
  // May go below zero during a burst; Shoot treats zero and less alike and reloads.
  currentAmmo -= 1;
  ShowAmmo();
  const NetworkView* v = view();
  world().Local<MatchTrace>().Record("shot", {{"view", v ? v->ViewID() : 0}});
}

void ShootController::ShowAmmo() { SetLabel(ammoText.get(), std::to_string(currentAmmo)); }

// ---------------------------------------------------------------- recoil

void ShootController::RecoilKick() {
  Random& random = world().random();
  const int a = random.Range(-4, -2);
  const int b = random.Range(2, 4);
  // The lower factor is negative and the upper positive, so the kick goes to either side: with
  // recoilAngleY 0.5 and factors -3 and 3, yaw falls between -1.5 and 1.5.
  float yaw = random.Range(recoilAngleY * static_cast<float>(a), recoilAngleY * static_cast<float>(b));
  float pitch = recoilAngle;
  if (recoilCurve.length() > 0) {
    // One curve sample scales yaw and pitch together, changing the strength of the kick but not
    // its direction.
    const float k = recoilCurve.Evaluate(random.value());
    yaw *= k;
    pitch *= k;
  }
  targetRotation += Vector3{pitch, yaw, 0.0f};
}

void ShootController::ReturnRecoil(float dt) {
  // The target fades to rest while the shown rotation chases it, which softens each kick. At
  // returnSpeed 5 and a 0.02 s frame a tenth goes, 10 degrees to 9; the clamp stops a long frame
  // from overshooting rest.
  targetRotation = Vector3::Lerp(targetRotation, Vector3::zero(), Mathf::Clamp01(returnSpeed * dt));
  currentRotation = smoothReturn ? Vector3::Slerp(currentRotation, targetRotation, recoilSpeed * dt) : targetRotation;
  if (recoilTransform) recoilTransform->SetLocalRotation(Quaternion::Euler(currentRotation));
}

}  // namespace hw
