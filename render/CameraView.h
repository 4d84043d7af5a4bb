#pragma once
// Where the frame is seen from: the scene's cameras, lowest depth first, or a
// view that frames the whole scene when it has no camera (a scene built in
// code, a tool).
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "render/DrawList.h"

namespace hw {
class Camera;
}

namespace hw::render {

/// What a camera wipes before it draws.
enum class ClearMode { ColorAndDepth, DepthOnly, Nothing };

struct CameraView {
  Matrix4x4 view;        ///< World to camera space (camera looks down -z).
  Matrix4x4 projection;  ///< Camera to clip space.
  Vector3 position;
  Color background{0.53f, 0.72f, 0.90f, 1.0f};  ///< The sky, for cameras that clear to a skybox.
  ClearMode clear = ClearMode::ColorAndDepth;
  bool sky = false;  ///< Clears to the sky's gradient (a skybox camera) rather than `background`.
  float farClip = 1000.0f;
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
  /// What `camera` sees, on the pixel rectangle of the World's Screen it covers.
  static CameraView FromCamera(const Camera& camera);
  /// The views of `world`'s enabled cameras in drawing order (by depth), leaving
  /// out those a later full-screen camera paints over entirely. Empty without cameras.
  static std::vector<CameraView> ForWorld(World& world);
  /// The same from the cameras a frame's walk of the World found.
  static std::vector<CameraView> ForCameras(const std::vector<Camera*>& found);
};

inline float Aspect(int width, int height) {
  return static_cast<float>(width > 0 ? width : 1) / static_cast<float>(height > 0 ? height : 1);
}

}  // namespace hw::render
