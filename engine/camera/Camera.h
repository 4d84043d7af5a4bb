#pragma once
// A view into the World: perspective (or orthographic) projection from its
// object's pose, onto the pixel rectangle it covers of the World's Screen.
// Screen points are in pixels from the lower-left corner; a screen or viewport
// point's z is the distance in front of the camera along its forward axis
// (negative behind it).
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"

namespace hw {

class World;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
 public:
  static constexpr float kMinFieldOfView = 0.00001f;
  static constexpr float kMaxFieldOfView = 179.0f;
  static constexpr float kMinNearClip = 0.0001f;

  float nearClipPlane = 0.3f;   ///< [Limit: >= kMinNearClip] smaller values are raised when used.
  float farClipPlane = 1000.0f; ///< [Limit: > nearClipPlane] nearer values are pushed past it when used.
  float depth = 0.0f;           ///< Draw order: higher depth draws later, on top.
  bool orthographic = false;
  float orthographicSize = 5.0f;  ///< Half the view's height in world units, when orthographic.
  Rect rect{0.0f, 0.0f, 1.0f, 1.0f};  ///< The part of the screen it draws to, in viewport units.
  unsigned cullingMask = 0xFFFFFFFFu;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};

  /// Vertical field of view in degrees.
  float fieldOfView() const { return fieldOfView_; }
  /// [Limit: kMinFieldOfView..kMaxFieldOfView] clamped.
  void SetFieldOfView(float degrees);
  /// Width over height: the pixel rectangle's unless set.
  float aspect() const;
  void SetAspect(float a);
  void ResetAspect() { aspectOverride_ = 0.0f; }

  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }
  Matrix4x4 projectionMatrix() const;

  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  /// The camera's pose and projection as they stand, for projecting many points in one go: found
  /// once, it projects each as the camera's own calls do while nothing about the camera changes.
  struct ScreenProjection {
    Quaternion toLocal;
    Vector3 origin;
    bool orthographic = false;
    float orthographicSize = 0.0f;
    float aspect = 1.0f;
    float tanHalfFov = 0.0f;
    Rect pixels;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
  };
  ScreenProjection Projection() const;
  /// `viewport.z` is the distance in front of the camera.
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  /// From the near plane through the point; its direction is unit length.
  Ray ViewportPointToRay(Vector3 viewport) const;
  Ray ScreenPointToRay(Vector3 screen) const;
  Ray ScreenPointToRay(Vector2 screen) const { return ScreenPointToRay(Vector3{screen.x, screen.y, 0.0f}); }
  /// The ray through the centre of the view, as a crosshair aims.
  Ray CenterRay() const { return ViewportPointToRay({0.5f, 0.5f, 0.0f}); }

  /// The first enabled camera on an active object tagged "MainCamera", in scene order; null when none.
  static Camera* main(World& world);
  /// Every enabled camera on an active object, by depth and then scene order.
  static std::vector<Camera*> allCameras(World& world);
  /// The active and enabled ones of `cameras`, by depth (as allCameras orders them).
  static std::vector<Camera*> InDrawingOrder(const std::vector<Camera*>& cameras);

 private:
  float NearPlane() const;
  float FarPlane() const;
  float TanHalfFov() const;

  float fieldOfView_ = 60.0f;
  float aspectOverride_ = 0.0f;  ///< 0: follow the pixel rectangle.
};

}  // namespace hw
