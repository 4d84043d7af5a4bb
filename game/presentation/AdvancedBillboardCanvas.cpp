/*
 * Carries one damage number from setup to its end. SetupDamageText resets position, age and
 * colours, so a reused number keeps none of these from its last showing; Update then raises, fades
 * and finally releases it, while LateUpdate turns and scales it to the camera. The start colours
 * are stored apart from the text's own, so each frame's alpha is worked out from the original and
 * does not compound.
 */
#include "game/presentation/AdvancedBillboardCanvas.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/presentation/DamageTextManager.h"

namespace hw {

namespace {

/// A frame's worth of float sums may leave the life a hair short of its end.
constexpr float kLifeTolerance = 1e-5f;

// Rounds to the nearest of 256 levels: 0.5 becomes 127.5, then 128, and returns as about 0.502.
// NaN and infinities become 0.
float ByteChannel(float v) {
  const float clamped = std::isfinite(v) ? Mathf::Clamp(v, 0.0f, 1.0f) : 0.0f;
  return std::round(clamped * 255.0f) / 255.0f;
}

}  // namespace

// The main camera is one of allCameras, so with none of those there is no main one either.
Camera* PlayerViewCamera(World& world) {
  // Taking the last entry relies on allCameras listing the cameras in drawing order.
  const std::vector<Camera*> cameras = Camera::allCameras(world);
  return cameras.empty() ? nullptr : cameras.back();
}

std::string AdvancedBillboardCanvas::DamageLabel(float damage) {
  if (!std::isfinite(damage)) return "0";
  constexpr double kLimit = 9.0e18;  // Inside the range of long long.
  // Floor, not truncation: 12.9 shows as 12 and -0.5 as -1. The clamp comes before the cast
  // because converting a value outside the range of long long is undefined.
  const double whole = std::clamp(std::floor(static_cast<double>(damage)), -kLimit, kLimit);
  return std::to_string(static_cast<long long>(whole));
}

Color AdvancedBillboardCanvas::ToTextColor(Color c) {
  return Color(ByteChannel(c.r), ByteChannel(c.g), ByteChannel(c.b), ByteChannel(c.a));
}

float AdvancedBillboardCanvas::ScaleFor(float distance, float fieldOfView, float base, float multiplier) {
  // At 60 degrees the ratio of tangents is 1, so distance 10 with base 0.01 and multiplier 1 gives
  // 0.1; at 90 degrees it is about 1.73, giving 0.173.
  const float halfFov = fieldOfView * 0.5f * Mathf::Deg2Rad;
  return std::tan(halfFov) / kTanThirty * distance * base * multiplier;
}

void AdvancedBillboardCanvas::SetupDamageText(Vector3 spawnPosition, Color color, Color outlineColor, float damage,
                                              DamageTextManager* owner) {
  // A reused number still holds its former camera, which may since have been destroyed or switched
  // off.
  if (!mainCamera || !mainCamera->isActiveAndEnabled()) mainCamera = PlayerViewCamera(world());
  transform()->SetPosition(spawnPosition);
  pool = owner;
  lifeTime = 0.0f;
  startColor = ToTextColor(color);
  outlineStartColor = ToTextColor(outlineColor);
  if (auto* canvas = GetComponent<Canvas>()) canvas->worldCamera = mainCamera.get();
  if (text) {
    text->SetText(DamageLabel(damage));
    text->outlineWidth = kOutlineWidth;
    text->ForceMeshUpdate();
  }
  // Colours, rotation and scale are set here as well, so the number does not appear with stale
  // ones before its own updates run.
  ApplyColors(1.0f);
  FaceCamera();
}

void AdvancedBillboardCanvas::ApplyColors(float alpha) {
  if (!text) return;
  text->color = Color(startColor.r, startColor.g, startColor.b, startColor.a * alpha);
  text->outlineColor = Color(outlineStartColor.r, outlineStartColor.g, outlineStartColor.b, outlineStartColor.a * alpha);
}

void AdvancedBillboardCanvas::Update() {
  const float dt = world().time().deltaTime;
  transform()->SetPosition(transform()->position() + Vector3::up() * (speedUp * dt));
  // A duration of zero or less becomes a tiny positive one, which avoids dividing by zero below.
  const float life = fadeDuration > 0.0f ? fadeDuration : kLifeTolerance;
  // Uses the age at the end of this frame: with a duration of 0.3 and steps of 0.1, alpha goes
  // 0.67, 0.33, 0.
  ApplyColors(Mathf::Clamp(1.0f - (lifeTime + dt) / life, 0.0f, 1.0f));
  lifeTime += dt;
  if (lifeTime + kLifeTolerance < life) return;
  // Must stay the last step, since Release deactivates or destroys this object.
  if (pool) pool->Release(this);
  else world().Destroy(gameObject());
}

void AdvancedBillboardCanvas::LateUpdate() { FaceCamera(); }

void AdvancedBillboardCanvas::FaceCamera() {
  if (!mainCamera || !mainCamera->isActiveAndEnabled()) mainCamera = PlayerViewCamera(world());
  const Camera* cam = mainCamera.get();
  if (!cam) return;
  const Transform* eye = cam->transform();
  // Copies the camera's own axes instead of aiming at its position, so numbers at the screen's
  // edge stay parallel to the view and are not tilted.
  transform()->SetRotation(Quaternion::LookRotation(eye->forward(), eye->up()));
  const float distance = Vector3::Distance(transform()->position(), eye->position());
  transform()->SetLocalScale(Vector3::one() * ScaleFor(distance, cam->fieldOfView(), baseScale, sizeMultiplier));
  if (auto* canvas = GetComponent<Canvas>()) canvas->worldCamera = mainCamera.get();
}

}  // namespace hw
