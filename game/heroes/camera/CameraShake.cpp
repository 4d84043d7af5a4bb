/*
 * Shakes a camera by laying a small offset over its position, rotation and field of view.
 * AddTrauma feeds two strengths between 0 and 1: trauma drives a noisy shake, and the kick pushes
 * in one direction. Each LateUpdate takes back the offset it added last time, lets both strengths
 * decay, then adds and remembers a new one, so offsets do not pile up.
 */
#include "game/heroes/camera/CameraShake.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"

namespace hw {

namespace {
constexpr float kSeedRange = 1000.0f;
constexpr float kFastLayerSeedOffset = 50.0f;
// Compared after the exponents are applied: a kick below roughly 0.002 already counts as silent,
// since 0.002 to the power 1.5 is about 0.00009.
constexpr float kSilent = 0.0001f;
constexpr float kKickDepthFactor = 0.3f;
constexpr float kKickExponent = 1.5f;
constexpr float kKickReach = 1.5f;
constexpr float kKickRollShare = 0.5f;
}  // namespace

// Separate random seeds keep the axes from moving in step, and cameras from shaking alike.
void CameraShake::Awake() {
  Random& random = world().random();
  _seedX = random.Unit01Exclusive() * kSeedRange;
  _seedY = random.Unit01Exclusive() * kSeedRange;
  _seedZ = random.Unit01Exclusive() * kSeedRange;
  _seedRot = random.Unit01Exclusive() * kSeedRange;
  if (!targetCamera) targetCamera = GetComponent<Camera>();
  if (targetCamera) _baseFov = targetCamera->fieldOfView();
}

// Strengths add up but stop at 1, and the sign of `amount` is ignored. The kick's direction is
// replaced by the newest call's, not blended.
void CameraShake::AddTrauma(float amount, std::optional<Vector3> explosionWorldPos) {
  const float a = std::fabs(amount);
  _trauma = Mathf::Clamp01(_trauma + a);
  _kickAmount = Mathf::Clamp01(_kickAmount + a * kickStrength);
  if (explosionWorldPos) {
    Vector3 local = transform()->InverseTransformDirection((transform()->position() - *explosionWorldPos).normalized());
    // Shrinking the depth and normalizing again turns the kick sideways without weakening it:
    // (0.6, 0, 0.8) becomes about (0.93, 0, 0.37).
    local.z *= kKickDepthFactor;
    _kickDirection = local.normalized();
  } else {
    Random& random = world().random();
    const float x = random.Range(-1.0f, 1.0f);
    const float y = random.Range(-1.0f, 1.0f);
    _kickDirection = Vector3{x, y, 0.0f}.normalized();
  }
}

void CameraShake::StopShake() {
  _trauma = 0.0f;
  _kickAmount = 0.0f;
  _lastPositionOffset = Vector3::zero();
  _lastRotationOffset = Quaternion::identity();
  _lastFovOffset = 0.0f;
}

void CameraShake::LateUpdate() {
  UndoLastOffsets();
  Decay(world().time().deltaTime);
  // An exponent above 1 makes the shake fade softly: at 2, a trauma of 0.5 gives a strength of
  // 0.25.
  const float s = std::pow(_trauma, traumaExponent);
  const float k = std::pow(_kickAmount, kKickExponent);
  if (s <= kSilent && k <= kSilent) {
    // Applying zero offsets also records them, so the next frame has nothing to take back.
    ApplyOffsets(Vector3::zero(), Quaternion::identity(), 0.0f);
    return;
  }
  const float t1 = world().time().time * frequency;
  const float t2 = t1 * fastLayerFrequencyMultiplier;
  const float mx = Channel(_seedX, t1, t2), my = Channel(_seedY, t1, t2);
  const float mz = Channel(_seedZ, t1, t2), mRoll = Channel(_seedRot, t1, t2);
  const float p = maxPositionOffset, r = maxRotationOffset;
  const Vector3 kick = _kickDirection * (k * kKickReach * p);
  const Vector3 position{mx * p * s + kick.x, my * p * s + kick.y, mz * p * s * kKickDepthFactor + kick.z};
  const Quaternion roll = Quaternion::Euler(0.0f, 0.0f, mRoll * r * s + k * r * kKickRollShare);
  ApplyOffsets(position, roll, useFovPunch ? k * maxFovPunch : 0.0f);
}

// Blends slow and fast noise, then maps the usual 0 to 1 onto -1 to 1, so 0.75 becomes 0.5 and the
// shake swings both ways around rest.
float CameraShake::Channel(float seed, float t1, float t2) const {
  const float n = Mathf::Lerp(Mathf::PerlinNoise(seed, t1), Mathf::PerlinNoise(seed + kFastLayerSeedOffset, t2),
                              Mathf::Clamp01(fastLayerWeight));
  return 2.0f * n - 1.0f;
}

void CameraShake::UndoLastOffsets() {
  Transform* t = transform();
  t->SetLocalPosition(t->localPosition() - _lastPositionOffset);
  // The offset was multiplied on the right, so its inverse must also go on the right to cancel it.
  t->SetLocalRotation(t->localRotation() * Quaternion::Inverse(_lastRotationOffset));
  if (useFovPunch && targetCamera) targetCamera->SetFieldOfView(targetCamera->fieldOfView() - _lastFovOffset);
}

void CameraShake::Decay(float dt) {
  if (_trauma > 0.0f) _trauma = Mathf::Clamp01(_trauma - recoverySpeed * dt);
  if (_kickAmount > 0.0f) _kickAmount = Mathf::Clamp01(_kickAmount - kickDecaySpeed * dt);
}

// What is stored here must be exactly what was added, because UndoLastOffsets subtracts it next
// frame.
void CameraShake::ApplyOffsets(Vector3 position, Quaternion rotation, float fov) {
  Transform* t = transform();
  t->SetLocalPosition(t->localPosition() + position);
  t->SetLocalRotation(t->localRotation() * rotation);
  if (useFovPunch && targetCamera) targetCamera->SetFieldOfView(targetCamera->fieldOfView() + fov);
  _lastPositionOffset = position;
  _lastRotationOffset = rotation;
  _lastFovOffset = fov;
}

}  // namespace hw
