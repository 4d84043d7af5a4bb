#pragma once
// Where the frame is seen from: the scene's main camera, or a view that frames
// the whole scene when there is no camera yet (a scene built in code, a tool).
#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "render/DrawList.h"

namespace hw::render {

struct CameraView {
  Matrix4x4 view;        ///< World to camera space (camera looks down -z).
  Matrix4x4 projection;  ///< Camera to clip space.
  Vector3 position;
  Color background{0.53f, 0.72f, 0.90f, 1.0f};
  unsigned cullingMask = Layers::AllMask;
  /// The pixels drawn to, from the lower left; zero size: the whole target.
  int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;

  Matrix4x4 viewProjection() const { return projection * view; }
  /// Pixel position of a world point in a `width` x `height` view, origin at the
  /// bottom left; z is the distance in front of the camera (negative: behind).
  Vector3 WorldToScreenPoint(Vector3 p, int width, int height) const;

  /// Looks from `eye` along `rotation`'s forward with a perspective lens.
  static CameraView Looking(Vector3 eye, Quaternion rotation, float verticalFov, float aspect, float near, float far);
  /// From above and behind (-z), far enough to hold all of `drawn`.
  static CameraView Framing(const DrawList& drawn, float aspect);
  /// The view of `world`'s main camera (enabled, on an active object tagged
  /// "MainCamera"); false when the scene has none.
  static bool FromMainCamera(World& world, CameraView& out);
};

inline float Aspect(int width, int height) {
  return static_cast<float>(width > 0 ? width : 1) / static_cast<float>(height > 0 ? height : 1);
}

}  // namespace hw::render
