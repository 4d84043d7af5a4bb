/*
 * Converts points between the world, the viewport (0..1 across the view) and screen pixels, and
 * builds the matching matrices and rays. World points pass through a ScreenProjection; the reverse
 * calls undo it with the z that the forward calls return, the depth along the camera's forward
 * axis. Clip planes and the rectangle are limited when read, not when their public fields are
 * written. Nothing is cached, so each single call derives the pose and rectangle afresh, which
 * Projection() spares a batch of points.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Screen.h"
#include "engine/core/World.h"

namespace hw {

void Camera::SetFieldOfView(float degrees) {
  if (!std::isfinite(degrees)) return;
  fieldOfView_ = Mathf::Clamp(degrees, kMinFieldOfView, kMaxFieldOfView);
}

void Camera::SetAspect(float a) {
  // Zero stands for no override, so zero and negative values are turned away here; ResetAspect is
  // the way back to the pixel rectangle's ratio.
  if (std::isfinite(a) && a > 0.0f) aspectOverride_ = a;
}

float Camera::aspect() const {
  if (aspectOverride_ > 0.0f) return aspectOverride_;
  const Rect r = pixelRect();
  return r.height > 0.0f ? r.width / r.height : 1.0f;
}

Rect Camera::pixelRect() const {
  const Screen& s = world().Local<Screen>();
  const float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
  // The far edges are clamped, not the size: on a screen 800 wide, x 0.75 with width 0.5 covers
  // pixels 600 to 800.
  const float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  // At least one pixel, so that projections never divide by zero.
  return {x0 * w, y0 * h, std::max(1.0f, (x1 - x0) * w), std::max(1.0f, (y1 - y0) * h)};
}

// The cast drops the fraction, so a width of 640.9 pixels reads as 640.
int Camera::pixelWidth() const { return static_cast<int>(pixelRect().width); }
int Camera::pixelHeight() const { return static_cast<int>(pixelRect().height); }

float Camera::NearPlane() const { return std::max(nearClipPlane, kMinNearClip); }
float Camera::FarPlane() const { return std::max(farClipPlane, NearPlane() + 0.001f); }
float Camera::TanHalfFov() const { return std::tan(fieldOfView_ * Mathf::Deg2Rad * 0.5f); }

Matrix4x4 Camera::worldToCameraMatrix() const {
  // Camera space looks down -z, as projection matrices expect; the object looks down +z.
  const Matrix4x4 pose = Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one());
  // The pose is built with unit scale, so a scaled object does not stretch the view. After the
  // flip a point 5 units ahead has z -5.
  return Matrix4x4::Scale({1.0f, 1.0f, -1.0f}) * pose.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  if (!orthographic) return Matrix4x4::Perspective(fieldOfView_, aspect(), NearPlane(), FarPlane());
  // Size 5 with aspect 2 shows 20 units across and 10 units up.
  const float h = orthographicSize, w = orthographicSize * aspect();
  return Matrix4x4::Ortho(-w, w, -h, h, NearPlane(), FarPlane());
}

Camera::ScreenProjection Camera::Projection() const {
  // The values are matched to ScreenProjection's fields by position, so this list has to change
  // together with the order of the struct.
  return {Quaternion::Inverse(transform()->rotation()), transform()->position(), orthographic, orthographicSize, aspect(),
          TanHalfFov(), pixelRect()};
}

Vector3 Camera::ScreenProjection::WorldToViewportPoint(Vector3 p) const {
  const Vector3 local = toLocal * (p - origin);
  if (orthographic) {
    const float h = 2.0f * orthographicSize;
    return {0.5f + local.x / (h * aspect), 0.5f + local.y / h, local.z};
  }
  // Dividing by the depth mirrors points behind the camera, as a projection does; keep it off zero.
  float w = local.z;
  constexpr float kTiny = 1e-7f;
  // The nudge keeps the sign, and signbit also tells -0 from +0. The z returned below is still the
  // true depth.
  if (std::fabs(w) < kTiny) w = std::signbit(w) ? -kTiny : kTiny;
  const float t = tanHalfFov;
  // With a 90 degree view tanHalfFov is 1, so at aspect 1 a local point (1, 0, 2) lands at x 0.5 +
  // 0.5 * 1 / 2 = 0.75.
  return {0.5f + 0.5f * local.x / (w * t * aspect), 0.5f + 0.5f * local.y / (w * t), local.z};
}

Vector3 Camera::ScreenProjection::WorldToScreenPoint(Vector3 p) const {
  const Vector3 v = WorldToViewportPoint(p);
  return {pixels.x + v.x * pixels.width, pixels.y + v.y * pixels.height, v.z};
}

Vector3 Camera::WorldToViewportPoint(Vector3 p) const { return Projection().WorldToViewportPoint(p); }

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  const Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  const Rect r = pixelRect();
  // Both divisors are at least 1, because pixelRect never returns a smaller size.
  return {(s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  const float dx = (v.x - 0.5f) * 2.0f, dy = (v.y - 0.5f) * 2.0f;
  Vector3 local;
  if (orthographic) {
    local = {dx * orthographicSize * aspect(), dy * orthographicSize, v.z};
  } else {
    const float t = TanHalfFov();
    // Undoes the perspective divide: viewport x 0.75 gives dx 0.5, which at depth 2 in a 90 degree
    // view of aspect 1 is local x 1. At depth 0 every viewport point falls on the camera's own
    // position.
    local = {dx * v.z * t * aspect(), dy * v.z * t, v.z};
  }
  return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(Vector3 v) const {
  // The caller's z is ignored in favour of the near plane's depth; at depth 0 a perspective ray
  // would start at the camera itself and have no direction.
  const Vector3 origin = ViewportToWorldPoint({v.x, v.y, NearPlane()});
  // Orthographic rays are parallel, so only their origins differ across the view.
  if (orthographic) return Ray(origin, transform()->forward());
  return Ray(origin, origin - transform()->position());
}

Ray Camera::ScreenPointToRay(Vector3 s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

Camera* Camera::main(World& world) {
  for (GameObject* g : world.FindGameObjectsWithTag("MainCamera")) {
    for (Camera* c : g->GetComponents<Camera>()) {
      if (c->isActiveAndEnabled()) return c;
    }
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras(World& world) { return InDrawingOrder(world.FindObjectsOfType<Camera>()); }

std::vector<Camera*> Camera::InDrawingOrder(const std::vector<Camera*>& cameras) {
  std::vector<Camera*> out;
  for (Camera* c : cameras) {
    if (c->isActiveAndEnabled()) out.push_back(c);
  }
  // A stable sort leaves cameras of equal depth in the order they came in, which is how allCameras
  // keeps scene order among them.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

}  // namespace hw
