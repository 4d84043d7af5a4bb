/*
 * Builds the matrices, clear settings and viewport a picture is drawn with, from a given pose,
 * from the bounds of a draw list or from a World's cameras. Framing chooses an eye position and
 * leaves the matrices to Looking. ForWorld gathers the cameras for ForCameras, which sorts them,
 * drops those that would be painted over and converts the rest with FromCamera. WorldToScreenPoint
 * takes a point through the finished matrices to pixels.
 */
#include "render/CameraView.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"

namespace hw::render {

namespace {
constexpr float kFallbackFov = 60.0f;
}

CameraView CameraView::Looking(Vector3 eye, Quaternion rotation, float verticalFov, float aspect, float near,
                               float far) {
  CameraView v;
  v.position = eye;
  // The engine looks along +z; GL cameras look down -z, so flip z after the inverse pose.
  v.view = Matrix4x4::Scale({1, 1, -1}) * Matrix4x4::TRS(eye, rotation, Vector3::one()).inverse();
  v.projection = Matrix4x4::Perspective(verticalFov, aspect, near, far);
  return v;
}

CameraView CameraView::Framing(const DrawList& drawn, float aspect) {
  hw::Bounds b{{0, 0, 0}, {5, 5, 5}};
  drawn.Bounds(b);
  // The floor of 1 keeps the eye away from the centre when the bounds are tiny.
  const float radius = std::max(b.extents.magnitude(), 1.0f);
  const Vector3 direction = Vector3{0.0f, 0.6f, -1.0f}.normalized();
  // A sphere of this radius just fits the vertical field of view at radius / sin(30°); the 1.05
  // adds a margin. Radius 1 gives a distance of 2.1.
  const float distance = radius / std::sin(kFallbackFov * 0.5f * Mathf::Deg2Rad) * 1.05f;
  const Vector3 eye = b.center + direction * distance;
  // The clip planes lie 1.5 radii before and behind the centre, so radius 1 gives near 0.6 and far
  // 3.6.
  return Looking(eye, Quaternion::LookRotation(b.center - eye), kFallbackFov, aspect,
                 std::max(distance - radius * 1.5f, 0.05f), distance + radius * 1.5f);
}

Vector3 CameraView::WorldToScreenPoint(Vector3 p, int width, int height) const {
  const Vector3 eye = view.MultiplyPoint3x4(p);
  const Vector4 clip = projection * Vector4{eye.x, eye.y, eye.z, 1.0f};
  const float w = std::fabs(clip.w) > 1e-6f ? clip.w : 1e-6f;
  // Maps -1..1 to pixels counted from the lower left: x / w = 0.5 on a width of 800 gives 600. The
  // returned z is the distance ahead of the camera, negative for a point behind it.
  return {(clip.x / w * 0.5f + 0.5f) * static_cast<float>(width), (clip.y / w * 0.5f + 0.5f) * static_cast<float>(height),
          -eye.z};
}

CameraView CameraView::FromCamera(const Camera& camera) {
  CameraView out;
  out.view = camera.worldToCameraMatrix();
  out.projection = camera.projectionMatrix();
  out.position = camera.transform()->position();
  out.cullingMask = camera.cullingMask;
  out.farClip = camera.farClipPlane;
  switch (camera.clearFlags) {
    case CameraClearFlags::Skybox: out.sky = true; break;
    case CameraClearFlags::SolidColor: out.background = camera.backgroundColor; break;
    case CameraClearFlags::Depth: out.clear = ClearMode::DepthOnly; break;
    case CameraClearFlags::Nothing: out.clear = ClearMode::Nothing; break;
  }
  const Rect px = camera.pixelRect();
  out.viewportX = static_cast<int>(px.x);
  out.viewportY = static_cast<int>(px.y);
  out.viewportWidth = static_cast<int>(px.width);
  out.viewportHeight = static_cast<int>(px.height);
  return out;
}

std::vector<CameraView> CameraView::ForWorld(World& world) { return ForCameras(world.FindObjectsOfType<Camera>()); }

std::vector<CameraView> CameraView::ForCameras(const std::vector<Camera*>& found) {
  const std::vector<Camera*> cameras = Camera::InDrawingOrder(found);
  // A camera that clears the whole screen hides everything drawn before it.
  size_t first = 0;
  for (size_t i = 0; i < cameras.size(); ++i) {
    const Camera& c = *cameras[i];
    const bool clearsColour = c.clearFlags == CameraClearFlags::Skybox || c.clearFlags == CameraClearFlags::SolidColor;
    const bool fullScreen = c.rect.x <= 0.0f && c.rect.y <= 0.0f && c.rect.x + c.rect.width >= 1.0f && c.rect.y + c.rect.height >= 1.0f;
    // The last match wins: if cameras 1 and 2 of 0..3 both clear the full screen, drawing starts
    // at 2. Cameras that clear only depth, or only part of the screen, do not count because
    // earlier pixels stay visible; with no match, drawing starts at 0.
    if (clearsColour && fullScreen) first = i;
  }
  std::vector<CameraView> views;
  for (size_t i = first; i < cameras.size(); ++i) views.push_back(FromCamera(*cameras[i]));
  return views;
}

}  // namespace hw::render
